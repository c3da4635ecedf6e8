#pragma once

#include <QtGlobal>

struct DataSet;
struct LoadReport;

// Reads the bytes of a data file into the count, the layers and the attribute ranges of data,
// and counts in report the values that could not be read. False, with data untouched, when the
// text does not start with the header line.
bool parseDataFile(const char *bytes, qint64 size, DataSet &data, LoadReport &report);
