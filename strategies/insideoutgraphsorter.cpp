#include "strategies/insideoutgraphsorter.h"

#include "model/dataset.h"

InsideOutGraphSorter::InsideOutGraphSorter(QObject *parent)
    : GraphSorter(parent)
{ }

QString InsideOutGraphSorter::name() const
{
    return QStringLiteral("InsideOut");
}

void InsideOutGraphSorter::arrange(DataSet &data)
{
    // Bottom to top: the layers at even positions from the last to the first, then those at odd
    // positions from the first to the last; built at once, as moving one layer at a time costs
    // time quadratic in the layers.
    const QList<Layer *> &order = data.drawOrder;
    const int n = order.size();
    QList<Layer *> arranged;
    arranged.reserve(n);
    for (int k = n % 2 == 0 ? n - 2 : n - 1; k >= 0; k -= 2)
        arranged.append(order.at(k));
    for (int k = 1; k < n; k += 2)
        arranged.append(order.at(k));
    data.drawOrder = arranged;
}
