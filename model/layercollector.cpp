#include "model/layercollector.h"

#include "model/layervalues.h"

#include <QStringList>

#include <algorithm>
#include <numeric>

LayerCollector::LayerCollector(int count, int layerCount)
    : count(count)
    , values(std::size_t(count) * std::size_t(layerCount), 0.0f)
    , present(values.size(), false)
{ }

void LayerCollector::addCell(int layer, int timePoint, float value)
{
    const std::size_t at = std::size_t(layer) * std::size_t(count) + std::size_t(timePoint);
    values[at] += value;
    present[at] = true;
}

QList<Layer> LayerCollector::layers(const QStringList &names) const
{
    std::vector<int> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return names[a] < names[b]; });
    QList<Layer> result;
    result.reserve(names.size());
    for (const int index : order) {
        const std::size_t row = std::size_t(index) * std::size_t(count);
        Layer layer;
        layer.name = names.at(index);
        layer.values.fill(0.0f, count);
        layer.lastIndex = count - 1;
        // A layer without any cell starts, as far as anyone can tell, at the last time point.
        layer.firstIndex = count - 1;
        for (int j = 0; j < count; ++j) {
            if (present[row + std::size_t(j)]) {
                layer.firstIndex = j;
                break;
            }
        }
        // Time point by time point, as the file loader reads its lines.
        float *layerValues = layer.values.data();
        for (int j = 0; j < count; ++j) {
            if (present[row + std::size_t(j)])
                addLayerValue(layer, layerValues, j, values[row + std::size_t(j)]);
        }
        result.append(layer);
    }
    return result;
}
