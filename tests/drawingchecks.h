#pragma once

#include "model/dataset.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QString>

#include <cmath>

inline bool isFinitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

inline bool isFiniteRect(const QRectF &r)
{
    return isFinitePoint(r.topLeft()) && isFinitePoint(r.bottomRight());
}

// The first coordinate of a drawing that is infinite or not a number, described; empty when
// there is none. Covers the outlines and label anchors of the data set as drawn, every item's
// position and extent, and the scene rectangle.
inline QString nonFiniteCoordinate(const QGraphicsScene &scene, const DataSet &drawn)
{
    for (const Layer &layer : drawn.layers) {
        for (int i = 0; i < layer.path.elementCount(); ++i) {
            if (!isFinitePoint(layer.path.elementAt(i)))
                return QStringLiteral("outline of %1").arg(layer.name.left(40));
        }
        if (!isFinitePoint(layer.labelPos))
            return QStringLiteral("label anchor of %1").arg(layer.name.left(40));
    }
    for (const QGraphicsItem *item : scene.items()) {
        if (!isFinitePoint(item->pos()) || !isFiniteRect(item->boundingRect()))
            return QStringLiteral("an item of type %1").arg(item->type());
    }
    if (!isFiniteRect(scene.sceneRect()))
        return QStringLiteral("the scene rectangle");
    return QString();
}

inline int opaquePixelCount(const QImage &image)
{
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return opaque;
}
