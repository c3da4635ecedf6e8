#include "view/sceneimage.h"

#include "raster/devicepath.h"
#include "raster/stackrasterizer.h"
#include "view/graphitem.h"
#include "view/graphscene.h"
#include "view/sharedoutlines.h"

#include <QColor>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtConcurrent>

#include <vector>

namespace {

bool plainItem(const QGraphicsItem *item)
{
    constexpr QGraphicsItem::GraphicsItemFlags clipping
            = QGraphicsItem::ItemClipsToShape | QGraphicsItem::ItemClipsChildrenToShape;
    return !item->parentItem() && item->childItems().isEmpty() && !item->graphicsEffect()
            && item->opacity() == 1.0 && !(item->flags() & clipping) && !item->hasFocus();
}

} // namespace

bool renderInStrips(const QGraphicsScene &scene, QImage &image, const QRectF &source,
                    const QTransform &sceneToImage, SharedLines sharedLines)
{
    if (scene.backgroundBrush().style() != Qt::NoBrush
        || scene.foregroundBrush().style() != Qt::NoBrush || !sceneToImage.isInvertible())
        return false;

    const bool once = sharedLines == SharedLines::Once;
    // A band covers what its layers do only where vertical lines stay vertical.
    const bool bands = once && sceneToImage.m12() == 0.0 && sceneToImage.m21() == 0.0;
    // An edge is stroked by one layer only while every layer has the same pen.
    bool onePen = true;
    // Layers go to the rasteriser, labels are painted by Qt over all of them. Each layer's
    // outline shape is kept by its item, or by its band.
    QVector<StackLayer> layers;
    QVector<const GraphItem *> layerItems;
    QVector<const PenBand *> layerBands;
    const PenBand *lastBand = nullptr;
    QVector<QGraphicsSimpleTextItem *> labels;
    const QList<QGraphicsItem *> items
            = scene.items(source, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        if (!item->isVisible())
            continue;
        if (!plainItem(item))
            return false;
        if (auto *layer = dynamic_cast<GraphItem *>(item)) {
            // One transform takes every layer to the image.
            if (!layer->sceneTransform().isIdentity())
                return false;
            const PenBand *band = layer->band().get();
            if (bands && band && band->pen == layer->pen()) {
                // Its layers follow one another in the stacking order, so it is added once.
                if (band != lastBand) {
                    layers.append({band->outline, band->pen.brush(), band->pen, band->shape, qInf(),
                                   band->upperEdgeDrawnAbove && once ? 1 : 0});
                    layerItems.append(nullptr);
                    layerBands.append(band);
                    lastBand = band;
                }
                continue;
            }
            layers.append({layer->path(), layer->brush(), layer->pen(), layer->outlineShape(),
                           layer->thickness(), layer->upperEdgeDrawnAbove() && once ? 1 : 0,
                           layer->thickFrom(), layer->thickTo()});
            onePen = onePen && layer->pen() == layers.first().pen;
            layerItems.append(layer);
            layerBands.append(nullptr);
        } else if (auto *label = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item)) {
            if (label->isSelected())
                return false;
            labels.append(label);
        } else {
            return false;
        }
    }
    if (!onePen) {
        for (StackLayer &layer : layers)
            layer.unstrokedSubpaths = 0;
    }
    // Shapes are made on all cores the first time and kept by the items and bands.
    std::vector<int> unshaped;
    for (int i = 0; i < layers.size(); ++i) {
        if (!layers.at(i).shape)
            unshaped.push_back(i);
    }
    StackLayer *layerData = layers.data();
    QtConcurrent::blockingMap(unshaped, [&](int i) {
        layerData[i].shape = std::make_shared<const OutlineShape>(layerData[i].outline);
    });
    for (const int i : unshaped) {
        if (layerBands.at(i))
            layerBands.at(i)->shape = layerData[i].shape;
        else
            layerItems.at(i)->keepOutlineShape(layerData[i].shape);
    }

    if (!StackRasterizer::paint(image, layers, sceneToImage))
        return false;
    if (labels.isEmpty())
        return true;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (QGraphicsSimpleTextItem *label : qAsConst(labels)) {
        QStyleOptionGraphicsItem option;
        option.exposedRect = label->boundingRect();
        painter.setTransform(label->sceneTransform() * sceneToImage);
        label->paint(&painter, &option, nullptr);
    }
    return true;
}

QImage GraphScene::renderToImage(int width, int height, bool keepAspect)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // Too large to allocate: the null image tells the caller, and there is nothing to paint on.
    if (image.isNull())
        return image;
    image.fill(QColor(0, 0, 0, 0));

    // Placed as QGraphicsScene::render places the source in the target.
    const QRectF source = sceneRect();
    double xScale = width / source.width();
    double yScale = height / source.height();
    if (keepAspect)
        xScale = yScale = qMin(xScale, yScale);
    const QTransform sceneToImage = QTransform::fromTranslate(-source.left(), -source.top())
            * QTransform::fromScale(xScale, yScale);
    if (renderInStrips(*this, image, source, sceneToImage))
        return image;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    render(&painter, QRectF(0, 0, width, height), source,
           keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    painter.end();
    return image;
}
