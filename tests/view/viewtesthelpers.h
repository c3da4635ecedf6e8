#pragma once

#include "model/dataset.h"
#include "model/fileloader.h"
#include "view/graphitem.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPair>
#include <QVector>

#include <cmath>

using Series = QPair<QString, QVector<float>>;

// A data set in the given master order, each layer first named at its first non-zero value,
// with the attributes the loader derives from such a file.
inline DataSet makeDataSet(const QVector<Series> &series)
{
    DataSet data;
    data.source = QStringLiteral("<test data>");
    data.count = series.isEmpty() ? 0 : series.first().second.size();
    for (const Series &s : series) {
        Layer layer;
        layer.name = s.first;
        layer.values = s.second;
        layer.lastIndex = data.count - 1;
        while (layer.firstIndex < data.count - 1 && layer.values.at(layer.firstIndex) == 0.0f)
            ++layer.firstIndex;
        for (int j = layer.firstIndex; j < data.count; ++j) {
            const float v = layer.values.at(j);
            if (v > layer.maxValue) {
                layer.maxValue = v;
                layer.maxIndex = j;
            }
            if (v > 0.0f)
                layer.lastIndex = j;
            layer.sum += v;
            if (j > 0)
                layer.volatility = std::max(layer.volatility, std::abs(v - layer.values.at(j - 1)));
        }
        data.layers.append(layer);
    }
    data.computeStatistics();
    return data;
}

// Several random generations in one data set: more layers than one generation gives, so many
// thin ones.
inline DataSet randomLayers(int generations)
{
    DataLoader loader;
    DataSet merged;
    for (int g = 0; g < generations; ++g) {
        DataSet data;
        loader.GenerateRandomData(data);
        merged.count = data.count;
        merged.layers.append(data.layers);
    }
    merged.computeStatistics();
    return merged;
}

// Three thick layers over a year, with different onsets so that every colour differs.
inline DataSet threeLayers()
{
    return makeDataSet({
            {QStringLiteral("Alpha"), {40, 60, 80, 90, 100, 90, 80, 70, 60, 50, 40, 30}},
            {QStringLiteral("Beta"), {0, 30, 50, 70, 90, 110, 130, 110, 90, 70, 50, 30}},
            {QStringLiteral("Gamma"), {0, 0, 20, 40, 60, 80, 100, 120, 140, 120, 100, 80}},
    });
}

// The layer items from the bottom of the stack to the top, labels left out.
inline QList<GraphItem *> layerItemsBottomUp(const QGraphicsScene &scene)
{
    QList<GraphItem *> layers;
    for (QGraphicsItem *item : scene.items(Qt::AscendingOrder)) {
        if (auto *layer = dynamic_cast<GraphItem *>(item))
            layers.append(layer);
    }
    return layers;
}

inline int layerIndexOf(const QGraphicsItem *item)
{
    return item->data(GraphItem::LayerIndexKey).toInt();
}

// A left press delivered to the scene as the view delivers it; returns whether it was accepted.
inline bool pressOnScene(QGraphicsScene &scene, const QPointF &scenePos,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(scenePos);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setModifiers(modifiers);
    QApplication::sendEvent(&scene, &press);
    const bool accepted = press.isAccepted();

    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setScenePos(scenePos);
    release.setButton(Qt::LeftButton);
    release.setModifiers(modifiers);
    QApplication::sendEvent(&scene, &release);
    return accepted;
}
