/*
 * Sorts the layer pointers in place by start index or volatility, then passes the data set to the
 * virtual arrange(), which sees the pre-sorted order.
 */
#include "strategies/graphsorter.h"

#include "model/dataset.h"

#include <algorithm>

GraphSorter::GraphSorter(QObject *parent)
    : QObject(parent)
{ }

void GraphSorter::sort(DataSet &data, int attribute)
{
    // Attributes 0 and 2 sort ascending, 1 and 3 descending; std::sort is not stable, so layers
    // with equal keys may change places.
    auto &order = data.drawOrder;
    switch (attribute) {
    case 0:
        std::sort(order.begin(), order.end(),
                  [](const Layer *a, const Layer *b) { return a->firstIndex < b->firstIndex; });
        break;
    case 1:
        std::sort(order.begin(), order.end(),
                  [](const Layer *a, const Layer *b) { return a->firstIndex > b->firstIndex; });
        break;
    case 2:
        std::sort(order.begin(), order.end(),
                  [](const Layer *a, const Layer *b) { return a->volatility < b->volatility; });
        break;
    case 3:
        std::sort(order.begin(), order.end(),
                  [](const Layer *a, const Layer *b) { return a->volatility > b->volatility; });
        break;
    default:
        // Another attribute keeps the current order, and arrange() still runs.
        break;
    }
    arrange(data);
}
