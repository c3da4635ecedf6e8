#include "model/layercollector.h"

#include "model/layervalues.h"
#include "model/nameorder.h"

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <utility>

QVector<Layer> LayerCollector::layers(QStringList names, int count, const std::vector<Cell> &cells,
                                      bool inOrder)
{
    // The cells grouped by layer, each group in the order the cells came: a counting sort.
    std::vector<std::size_t> groupEnd(std::size_t(names.size()) + 1, 0);
    for (const Cell &cell : cells)
        ++groupEnd[std::size_t(cell.layer) + 1];
    std::partial_sum(groupEnd.begin(), groupEnd.end(), groupEnd.begin());
    std::vector<std::size_t> next(groupEnd.begin(), groupEnd.end() - 1);
    // Copies rather than pointers, read in order below instead of all over the cells.
    struct Point
    {
        int timePoint;
        float value;
    };
    std::vector<Point> grouped(cells.size());
    for (const Cell &cell : cells)
        grouped[next[std::size_t(cell.layer)]++] = Point {cell.timePoint, cell.value};

    std::vector<int> order;
    if (inOrder) {
        order.resize(std::size_t(names.size()));
        std::iota(order.begin(), order.end(), 0);
    } else {
        order = orderByName(names.size(), [&names](int layer) { return unitsOf(names.at(layer)); });
    }
    // Made blank in one go and filled in place.
    QVector<Layer> result(names.size());
    Layer *layer = result.data();
    const auto earlier = [](const Point &a, const Point &b) { return a.timePoint < b.timePoint; };
    for (const int index : order) {
        const auto begin = grouped.begin() + long(groupEnd[std::size_t(index)]);
        const auto end = grouped.begin() + long(groupEnd[std::size_t(index) + 1]);
        // Tables mostly list their time points in order; cells at one time point keep theirs.
        if (!std::is_sorted(begin, end, earlier))
            std::stable_sort(begin, end, earlier);
        layer->name = std::move(names[index]);
        layer->values = QVector<float>(count);
        layer->lastIndex = count - 1;
        // A layer without any cell starts, as far as anyone can tell, at the last time point.
        layer->firstIndex = begin == end ? count - 1 : begin->timePoint;
        // Time point by time point, as the file loader reads its lines.
        float *values = layer->values.data();
        for (auto cell = begin; cell != end;) {
            const int j = cell->timePoint;
            float sum = 0.0f;
            for (; cell != end && cell->timePoint == j; ++cell)
                sum += cell->value;
            addLayerValue(*layer, values, j, sum);
        }
        ++layer;
    }
    return result;
}
