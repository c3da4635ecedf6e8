#include "strategies/weightedgraphsorter.h"

#include "model/dataset.h"

#include <cmath>
#include <limits>

namespace {

// Adds the sum in single precision and truncates toward zero. Weights are 64 bits wide and
// saturate, because sums of money over many layers pass 2^31; a sum that is not a number weighs
// nothing.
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
