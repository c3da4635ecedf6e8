#pragma once

struct DataSet;

// The data set with only its `limit` layers of the largest sums, ties going to the name that
// sorts first, and all the others added, time point by time point in single precision and in
// master order, into one layer "Other" ("Other (rest)", "Other (rest 2)" and so on when the data
// holds such a name already). That layer is derived like a loaded layer present from the first
// onset of those it stands for, and takes its place among the kept layers by name. A data set of
// at most `limit` layers, or a limit of 0, gives the data set unchanged.
DataSet largestLayers(const DataSet &data, int limit);
