#include "strategies/minwigglegraphlayouter.h"

#include "model/dataset.h"

MinWiggleGraphLayouter::MinWiggleGraphLayouter(QObject *parent)
    : GraphLayouter(parent)
{ }

QString MinWiggleGraphLayouter::name() const
{
    return QStringLiteral("MinWiggle");
}

void MinWiggleGraphLayouter::computeBaseline(DataSet &data, QVector<double> &baseline)
{
    baseline.fill(0.0, data.count);
    const double n = data.layers.size();
    // The weights fall from n / (n + 1) for the bottom layer to 1 / (n + 1) for the top one.
    for (int k = 0; k < data.drawOrder.size(); ++k) {
        const Layer *layer = data.drawOrder.at(k);
        for (int t = 0; t < baseline.size(); ++t)
            baseline[t] -= (double(layer->values.value(t)) * (n - k)) / (n + 1.0);
    }
}
