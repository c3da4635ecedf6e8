#pragma once

#include <QtGlobal>

class QString;

// The shape of a synthetic data set: each layer is one run of at most longestRun time points
// (0: up to 80 % of the axis), as real series are, with peaks spread over two orders of
// magnitude.
struct BenchShape
{
    int layers;
    int timePoints;
    int longestRun;
};

// Writes the data set as a data file, and as a long and a wide table (the file names that
// benchTableName gives); the same arguments always give the same bytes.
bool writeBenchData(const QString &dataFileName, const BenchShape &shape, quint32 seed);

// The file of a form of the data set written by writeBenchData: "long" or "wide".
QString benchTableName(const QString &dataFileName, const QString &form);
