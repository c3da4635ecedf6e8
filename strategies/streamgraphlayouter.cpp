#include "strategies/streamgraphlayouter.h"

#include "model/dataset.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A change in single precision, as the data is stored; only where that overflows (two values
// near the float maximum of opposite signs) in double, so the baseline stays finite.
double change(float from, float to)
{
    const float difference = to - from;
    return std::isfinite(difference) ? double(difference) : double(to) - double(from);
}

} // namespace

StreamGraphLayouter::StreamGraphLayouter(QObject *parent)
    : GraphLayouter(parent)
{ }

QString StreamGraphLayouter::name() const
{
    return QStringLiteral("Stream");
}

void StreamGraphLayouter::computeBaseline(DataSet &data, QVector<double> &baseline)
{
    const int count = data.count;
    // Plain arrays: these loops run over every layer and time point, and a QVector's non-const
    // index checks for sharing at every step.
    std::vector<double> totals(std::size_t(std::max(count, 0)), 0.0);
    for (const Layer *layer : qAsConst(data.drawOrder)) {
        for (int t = 0; t < count; ++t)
            totals[std::size_t(t)] += layer->values.value(t);
    }

    std::vector<double> slopes(totals.size(), 0.0);
    // The changes of the layers below, carried upwards so the work stays linear in the layers.
    std::vector<double> changeBelow(totals.size(), 0.0);
    for (const Layer *layer : qAsConst(data.drawOrder)) {
        const QVector<float> &values = layer->values;
        for (int t = 1; t < count; ++t) {
            const std::size_t i = std::size_t(t);
            const double own = change(values.value(t - 1), values.value(t));
            // An empty column has no layer to keep still; 0 / 0 would poison every later entry.
            if (totals[i] != 0.0)
                slopes[i] -= (values.value(t) / totals[i]) * (own * 0.5 + changeBelow[i]);
            changeBelow[i] += own;
        }
    }

    baseline.fill(0.0, count);
    double sum = 0.0;
    for (int t = 0; t < count; ++t) {
        sum += slopes[std::size_t(t)];
        baseline[t] = sum;
    }
}
