#include "model/layercollector.h"

#include <cmath>

LayerCollector::LayerCollector(int count)
    : count(count)
{ }

LayerCollector::Cells &LayerCollector::cellsOf(const QString &name)
{
    auto it = cells.find(name);
    if (it == cells.end())
        it = cells.insert(name, Cells {QVector<float>(count, 0.0f), QVector<bool>(count, false)});
    return *it;
}

void LayerCollector::addLayer(const QString &name)
{
    cellsOf(name);
}

void LayerCollector::addCell(const QString &name, int timePoint, float value)
{
    Cells &layer = cellsOf(name);
    layer.values[timePoint] += value;
    layer.present[timePoint] = true;
}

QList<Layer> LayerCollector::layers() const
{
    QList<Layer> result;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        Layer layer;
        layer.name = it.key();
        layer.values.fill(0.0f, count);
        layer.lastIndex = count - 1;
        // A layer without any cell starts, as far as anyone can tell, at the last time point.
        layer.firstIndex = it->present.indexOf(true);
        if (layer.firstIndex < 0)
            layer.firstIndex = count - 1;
        // Time point by time point, as the file loader reads its lines.
        for (int j = 0; j < count; ++j) {
            if (!it->present.at(j))
                continue;
            const float v = it->values.at(j);
            if (v > layer.maxValue) {
                layer.maxValue = v;
                layer.maxIndex = j;
            }
            if (v > 0.0f)
                layer.lastIndex = j;
            layer.values[j] = v;
            layer.sum += v;
            if (j > 0) {
                const float d = std::abs(v - layer.values.at(j - 1));
                if (!(d < layer.volatility))
                    layer.volatility = d;
            }
        }
        result.append(layer);
    }
    return result;
}
