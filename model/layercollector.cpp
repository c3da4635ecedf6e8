#include "model/layercollector.h"

#include "model/layervalues.h"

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
        float *values = layer.values.data();
        for (int j = 0; j < count; ++j) {
            if (it->present.at(j))
                addLayerValue(layer, values, j, it->values.at(j));
        }
        result.append(layer);
    }
    return result;
}
