#include "view/sceneimage.h"

#include "view/graphitem.h"
#include "view/graphscene.h"
#include "view/rasterlayer.h"

#include <QColor>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtConcurrent>

#include <memory>
#include <vector>

namespace {

// One item of the drawing, taken from the scene on the GUI thread so that the workers never
// touch the scene. A layer is prepared for the raster device; a label keeps what is needed to
// build a label of its own in each worker, because fonts must not be shared between threads.
struct Piece
{
    const QGraphicsPathItem *layerItem = nullptr;
    std::unique_ptr<RasterLayer> layer;
    QString text;
    QString family;
    int pointSize = 0;
    QBrush brush;
    QPen pen;
    QTransform toImage;
    QRectF imageBounds;
};

bool plainItem(const QGraphicsItem *item)
{
    constexpr QGraphicsItem::GraphicsItemFlags clipping
            = QGraphicsItem::ItemClipsToShape | QGraphicsItem::ItemClipsChildrenToShape;
    return !item->parentItem() && item->childItems().isEmpty() && !item->graphicsEffect()
            && item->opacity() == 1.0 && !(item->flags() & clipping) && !item->hasFocus();
}

// A label's font as a new font built in another thread would be: the same request and the
// same set of explicitly chosen attributes.
bool rebuildableFont(const QFont &font)
{
    const QFont rebuilt(font.family(), font.pointSize());
    return rebuilt == font && rebuilt.resolve() == font.resolve();
}

// Null when some item is drawn in a way the strips do not reproduce; the caller then renders
// the scene as it is.
std::unique_ptr<std::vector<Piece>> capture(const QGraphicsScene &scene, const QRectF &source,
                                            const QTransform &sceneToImage)
{
    auto pieces = std::make_unique<std::vector<Piece>>();
    const QList<QGraphicsItem *> items
            = scene.items(source, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        if (!item->isVisible())
            continue;
        if (!plainItem(item))
            return nullptr;
        Piece piece;
        piece.toImage = item->sceneTransform() * sceneToImage;
        if (auto *layer = dynamic_cast<GraphItem *>(item)) {
            piece.layerItem = layer;
        } else if (auto *label = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item)) {
            if (!rebuildableFont(label->font()) || label->isSelected())
                return nullptr;
            piece.text = label->text();
            piece.family = label->font().family();
            piece.pointSize = label->font().pointSize();
            piece.brush = label->brush();
            piece.pen = label->pen();
            // Glyphs may reach beyond the text box; a box height of room on every side is ample.
            const QRectF box = label->boundingRect();
            piece.imageBounds = piece.toImage.mapRect(
                    box.adjusted(-box.height(), -box.height(), box.height(), box.height()));
        } else {
            return nullptr;
        }
        pieces->push_back(std::move(piece));
    }
    return pieces;
}

void paintLabel(QPainter &painter, const Piece &piece, int left)
{
    QGraphicsSimpleTextItem label(piece.text);
    label.setFont(QFont(piece.family, piece.pointSize));
    label.setBrush(piece.brush);
    label.setPen(piece.pen);
    QStyleOptionGraphicsItem option;
    option.exposedRect = label.boundingRect();
    painter.save();
    painter.setTransform(piece.toImage * QTransform::fromTranslate(-left, 0));
    label.paint(&painter, &option, nullptr);
    painter.restore();
}

// Paints every piece that reaches the image columns left to left + width, in stacking order,
// on an image that shares the target's pixels of those columns.
void paintStrip(QImage &image, const std::vector<Piece> &pieces, int left, int width)
{
    QImage strip(image.bits() + left * 4, width, image.height(), image.bytesPerLine(),
                 image.format());
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Piece &piece : pieces) {
        if (piece.layer) {
            painter.setTransform(piece.toImage * QTransform::fromTranslate(-left, 0));
            piece.layer->paintStrip(&painter, left, width);
        } else if (piece.imageBounds.right() >= left && piece.imageBounds.left() <= left + width) {
            paintLabel(painter, piece, left);
        }
    }
}

} // namespace

bool renderInStrips(const QGraphicsScene &scene, QImage &image, const QRectF &source,
                    const QTransform &sceneToImage)
{
    if (scene.backgroundBrush().style() != Qt::NoBrush
        || scene.foregroundBrush().style() != Qt::NoBrush || !sceneToImage.isInvertible())
        return false;
    const std::unique_ptr<std::vector<Piece>> pieces = capture(scene, source, sceneToImage);
    if (!pieces)
        return false;

    QtConcurrent::blockingMap(*pieces, [&](Piece &piece) {
        if (piece.layerItem)
            piece.layer
                    = std::make_unique<RasterLayer>(piece.layerItem->path(), piece.layerItem->pen(),
                                                    piece.layerItem->brush(), piece.toImage);
    });

    std::vector<int> lefts;
    for (int left = 0; left < image.width(); left += RasterLayer::StripWidth)
        lefts.push_back(left);
    QtConcurrent::blockingMap(lefts, [&](int left) {
        paintStrip(image, *pieces, left, std::min(RasterLayer::StripWidth, image.width() - left));
    });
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
