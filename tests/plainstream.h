#pragma once

#include "model/dataset.h"

#include <QVector>

// The weighted-wiggle baseline in its plain form: every change in single precision, the changes
// of the layers below summed afresh for each layer. A column without a total adds no slope.
inline QVector<double> plainStreamBaseline(const DataSet &data)
{
    const int count = data.count;
    QVector<double> totals(count, 0.0);
    for (const Layer *layer : qAsConst(data.drawOrder)) {
        for (int t = 0; t < count; ++t)
            totals[t] += layer->values.at(t);
    }
    QVector<double> slopes(count, 0.0);
    for (int k = 0; k < data.drawOrder.size(); ++k) {
        const QVector<float> &values = data.drawOrder.at(k)->values;
        for (int t = 1; t < count; ++t) {
            const double own = values.at(t) - values.at(t - 1);
            double below = 0.0;
            for (int j = 0; j < k; ++j) {
                const QVector<float> &lower = data.drawOrder.at(j)->values;
                below += lower.at(t) - lower.at(t - 1);
            }
            if (totals.at(t) != 0.0)
                slopes[t] -= (values.at(t) / totals.at(t)) * (own * 0.5 + below);
        }
    }
    QVector<double> baseline(count);
    double sum = 0.0;
    for (int t = 0; t < count; ++t) {
        sum += slopes.at(t);
        baseline[t] = sum;
    }
    return baseline;
}
