#include "model/dataset.h"

#include <algorithm>
#include <cmath>

void DataSet::resetDrawOrder()
{
    drawOrder.clear();
    drawOrder.reserve(layers.size());
    // Non-const iteration detaches a list still shared with a kept copy, so the pointers
    // address this record's own layers.
    for (Layer &layer : layers)
        drawOrder.append(&layer);
}

void DataSet::computeTotals(double &xStep, double &yScale)
{
    totals.fill(0.0f, count);
    double largest = DBL_MIN;
    double largestMagnitude = 0.0;
    const auto reach = [&](double running) {
        largest = std::max(largest, running);
        largestMagnitude = std::max(largestMagnitude, std::abs(running));
    };
    for (Layer &layer : layers) {
        const QVector<float> &values = layer.values;
        for (int i = 0; i < values.size(); ++i) {
            totals[i] += values.at(i);
            // A column that overflows is summed again below.
            if (std::isfinite(totals.at(i)))
                reach(totals.at(i));
        }
    }

    // Only where single precision overflows: the same running totals in double, which hold any
    // sum of floats, so the drawing keeps a finite scale. Every other column is untouched.
    for (int i = 0; i < count; ++i) {
        if (std::isfinite(totals.at(i)))
            continue;
        double running = 0.0;
        for (const Layer &layer : qAsConst(layers)) {
            running += layer.values.value(i);
            reach(running);
        }
    }

    // A single time point still gets a finite step: it is drawn at x = 0, one step wide.
    xStep = count > 1 ? 1024.0 / (double(count) - 1.0) : 1024.0;

    if (largest > DBL_MIN)
        yScale = 512.0 / largest;
    else if (largestMagnitude > 0.0)
        yScale = 512.0 / largestMagnitude; // only negative totals: fit them into the frame
    else
        yScale = 1.0; // nothing but zeros: a flat graph
}

void DataSet::computeStatistics()
{
    minFirstIndex = INT_MAX;
    maxFirstIndex = INT_MIN;
    minVolatility = FLT_MAX;
    maxVolatility = FLT_MIN;
    minSum = FLT_MAX;
    maxSum = FLT_MIN;

    int k = 0;
    for (Layer &layer : layers) {
        minFirstIndex = std::min(minFirstIndex, layer.firstIndex);
        maxFirstIndex = std::max(maxFirstIndex, layer.firstIndex);
        if (minVolatility > layer.volatility)
            minVolatility = layer.volatility;
        if (layer.volatility > maxVolatility)
            maxVolatility = layer.volatility;
        if (minSum > layer.sum)
            minSum = layer.sum;
        if (layer.sum > maxSum)
            maxSum = layer.sum;
        layer.index = k++;
    }
}
