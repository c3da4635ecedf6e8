#pragma once

#include "model/dataset.h"

#include <QStringList>

// Builds a layer with the attributes that the loader derives from its values: onset and end at
// the first and last positive value, the first peak, the sum in time order and the largest step.
inline Layer layerFromValues(const QString &name, const QVector<float> &values)
{
    Layer layer;
    layer.name = name;
    layer.values = values;
    bool seenPositive = false;
    for (int i = 0; i < values.size(); ++i) {
        const float v = values.at(i);
        if (v > 0.0f) {
            if (!seenPositive)
                layer.firstIndex = i;
            seenPositive = true;
            layer.lastIndex = i;
        }
        if (v > layer.maxValue) {
            layer.maxValue = v;
            layer.maxIndex = i;
        }
        if (i > 0)
            layer.volatility = qMax(layer.volatility, qAbs(v - values.at(i - 1)));
        layer.sum += v;
    }
    return layer;
}

// Gives data the layers with their ranges, in master drawing order.
inline void fillDataSet(DataSet &data, const QVector<Layer> &layers)
{
    data.layers = layers;
    data.count = layers.isEmpty() ? 0 : layers.first().values.size();
    data.computeStatistics();
    data.resetDrawOrder();
}

inline QStringList namesInDrawOrder(const DataSet &data)
{
    QStringList names;
    for (const Layer *layer : data.drawOrder)
        names.append(layer->name);
    return names;
}
