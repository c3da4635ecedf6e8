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
    auto &order = data.drawOrder;
    const int n = order.size();
    // Position i is always the next layer of the pre-sorted order still to be placed.
    int i = 0;
    for (int j = 0; j < n; ++j) {
        if (j % 2 == 0)
            order.move(i++, 0);
        else
            order.move(i, n - 1);
    }
}
