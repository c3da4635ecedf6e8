#pragma once

#include <QtGlobal>

class QString;

// Writes a data file of the given shape. Each layer is one run of limited length, as real
// series are, with peaks spread over two orders of magnitude; the same arguments always
// give the same bytes.
bool writeBenchDataFile(const QString &fileName, int layers, int timePoints, quint32 seed);
