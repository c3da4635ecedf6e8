#pragma once

#include "model/layer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cfloat>
#include <climits>

// Time series over a common time axis. drawOrder points into layers, which hold the records side
// by side: the addresses stay valid until layers grows beyond its capacity, is assigned or is
// detached, and whatever does so resets the draw order before it is used again.
struct DataSet
{
    int count = 0;
    QString source;
    // What a table called its time points and its time column; empty for data files and random
    // data, whose time points are months.
    QStringList timeLabels;
    QString timeHeader;
    // What a long table called its value column; empty for every other source.
    QString valueHeader;
    QVector<Layer> layers;
    QList<Layer *> drawOrder;
    QVector<float> totals;
    int minFirstIndex = INT_MAX;
    int maxFirstIndex = INT_MIN;
    float minVolatility = FLT_MAX;
    float maxVolatility = FLT_MIN;
    float minSum = FLT_MAX;
    float maxSum = FLT_MIN;

    void resetDrawOrder();
    void computeTotals(double &xStep, double &yScale);
    void computeStatistics();
};
