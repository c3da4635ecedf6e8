#include "model/layercollector.h"

#include "model/layervalues.h"
#include "model/nameorder.h"

#include <QStringList>

#include <algorithm>
#include <numeric>

QList<Layer> LayerCollector::layers(const QStringList &names, int count,
                                    const std::vector<Cell> &cells)
{
    // The cells grouped by layer, each group in the order the cells came: a counting sort.
    std::vector<std::size_t> groupEnd(std::size_t(names.size()) + 1, 0);
    for (const Cell &cell : cells)
        ++groupEnd[std::size_t(cell.layer) + 1];
    std::partial_sum(groupEnd.begin(), groupEnd.end(), groupEnd.begin());
    std::vector<std::size_t> next(groupEnd.begin(), groupEnd.end() - 1);
    std::vector<const Cell *> grouped(cells.size());
    for (const Cell &cell : cells)
        grouped[next[std::size_t(cell.layer)]++] = &cell;

    const std::vector<int> order
            = orderByName(names.size(), [&names](int layer) { return unitsOf(names[layer]); });
    std::vector<float> sums(static_cast<std::size_t>(count));
    std::vector<char> present(static_cast<std::size_t>(count));
    QList<Layer> result;
    result.reserve(names.size());
    for (const int index : order) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        std::fill(present.begin(), present.end(), 0);
        for (std::size_t k = groupEnd[std::size_t(index)]; k < groupEnd[std::size_t(index) + 1];
             ++k) {
            sums[std::size_t(grouped[k]->timePoint)] += grouped[k]->value;
            present[std::size_t(grouped[k]->timePoint)] = 1;
        }
        // Built in its node, without a copy of the record.
        result.append(Layer());
        Layer &layer = result.last();
        layer.name = names.at(index);
        layer.values = QVector<float>(count);
        layer.lastIndex = count - 1;
        // A layer without any cell starts, as far as anyone can tell, at the last time point.
        const auto first = std::find(present.begin(), present.end(), 1);
        layer.firstIndex = first == present.end() ? count - 1 : int(first - present.begin());
        // Time point by time point, as the file loader reads its lines.
        float *values = layer.values.data();
        for (int j = layer.firstIndex; j < count; ++j) {
            if (present[std::size_t(j)])
                addLayerValue(layer, values, j, sums[std::size_t(j)]);
        }
    }
    return result;
}
