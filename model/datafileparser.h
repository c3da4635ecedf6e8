#pragma once

#include <QtGlobal>

struct DataSet;
struct LoadReport;

// Reads the bytes of a data file into the count, the layers and the attribute ranges of data,
// and counts in report the values that could not be read. False, with data untouched, when the
// text does not start with the header line, or, with the reason in report.error, when its layers
// would take more than memory bytes.
bool parseDataFile(const char *bytes, qint64 size, qint64 memory, DataSet &data,
                   LoadReport &report);
