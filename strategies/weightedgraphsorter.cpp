#include "strategies/weightedgraphsorter.h"

#include "model/dataset.h"

#include <cmath>
#include <limits>

namespace {

// Adds in single precision and truncates, as the weights always have; the 64-bit weight and
// the saturation keep large sums of money from overflowing.
qint64 addWeight(qint64 weight, float sum)
{
    const float total = float(weight) + sum;
    if (std::isnan(total))
        return weight;
    if (total >= 0x1p63f)
        return std::numeric_limits<qint64>::max();
    if (total <= -0x1p63f)
        return std::numeric_limits<qint64>::min();
    return qint64(total);
}

} // namespace

WeightedGraphSorter::WeightedGraphSorter(QObject *parent)
    : GraphSorter(parent)
{ }

QString WeightedGraphSorter::name() const
{
    return QStringLiteral("Weighted");
}

void WeightedGraphSorter::arrange(DataSet &data)
{
    QList<Layer *> upper;
    QList<Layer *> lower;
    qint64 upperWeight = 0;
    qint64 lowerWeight = 0;
    for (Layer *layer : qAsConst(data.drawOrder)) {
        if (lowerWeight < upperWeight) {
            lower.append(layer);
            lowerWeight = addWeight(lowerWeight, layer->sum);
        } else {
            upper.append(layer);
            upperWeight = addWeight(upperWeight, layer->sum);
        }
    }

    data.drawOrder.clear();
    for (Layer *layer : qAsConst(lower))
        data.drawOrder.prepend(layer);
    data.drawOrder.append(upper);
}
