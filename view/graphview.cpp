#include "view/graphview.h"

#include "view/sceneimage.h"

#include <QDebug>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// Single-precision constants, so a step in and a step out do not restore the scale exactly.
constexpr float ZoomInFactor = 1.2f;
constexpr float ZoomOutFactor = 1.0f / 1.2f;

// Beyond these the raster engine and the scroll bars meet numbers they cannot handle: a stroke
// of astronomical size that takes forever to fill, or an infinite scale.
constexpr double MaxPixelsPerUnit = 10000.0;
constexpr double MinDrawingPixels = 4.0;

// Exposed regions of more rectangles than this are painted as their bounding rect.
constexpr int MostSeparateAreas = 8;

} // namespace

GraphView::GraphView(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
{
    setBackgroundBrush(QBrush(Qt::white));
    setDragMode(QGraphicsView::ScrollHandDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHint(QPainter::Antialiasing);

    // Qt hands an item's update straight to a view only where QGraphicsView's own painting has
    // recorded the item as shown, which this view's painting never does: a layer selected after
    // the first paint would stay as it was. A receiver of changed() makes the scene send every
    // update through it instead.
    if (scene)
        connect(scene, &QGraphicsScene::changed, this, &QGraphicsView::updateScene);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &GraphView::scrolled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &GraphView::scrolled);
}

void GraphView::fitScene()
{
    fitWithinLimits(scene()->sceneRect());
    updateVisibleRect();
}

double GraphView::maximumScale()
{
    return MaxPixelsPerUnit;
}

double GraphView::minimumScale() const
{
    const QRectF drawing = sceneRect();
    const double longerSide = qMax(drawing.width(), drawing.height());
    // Without a drawing there is nothing to keep visible; the bound mirrors the upper one.
    if (!(longerSide > 0.0))
        return 1.0 / MaxPixelsPerUnit;
    return qMin(MinDrawingPixels / longerSide, MaxPixelsPerUnit);
}

bool GraphView::scaleWithinLimits(double scale) const
{
    return scale >= minimumScale() && scale <= maximumScale();
}

void GraphView::fitWithinLimits(const QRectF &area)
{
    // The scroll-bar moves of the fit would otherwise record its intermediate states.
    trackVisibleRect = false;
    fitInView(area, Qt::KeepAspectRatio);
    const double scale = transform().m11();
    if (!scaleWithinLimits(scale)) {
        const double bounded = qBound(minimumScale(), scale, maximumScale());
        setTransform(QTransform::fromScale(bounded, bounded));
        centerOn(area.center());
    }
    trackVisibleRect = true;
}

void GraphView::updateVisibleRect()
{
    const QPointF topLeft = mapToScene(QPoint(0, 0));
    const QPointF bottomRight = mapToScene(QPoint(viewport()->width(), viewport()->height()));
    visibleRect
            = QRectF(topLeft, QSizeF(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

void GraphView::scrolled(int val)
{
    Q_UNUSED(val)
    if (trackVisibleRect)
        updateVisibleRect();
}

void GraphView::mousePressEvent(QMouseEvent *event)
{
    qDebug().nospace() << "Scene pos: " << mapToScene(event->pos());
    QGraphicsView::mousePressEvent(event);
}

void GraphView::wheelEvent(QWheelEvent *event)
{
    // Whole notches only; a remainder is not carried over to the next event.
    const int steps = int(float(event->angleDelta().y()) / 120.0f);
    const double factor = steps > 0 ? ZoomInFactor : ZoomOutFactor;
    for (int i = 0; i < std::abs(steps); ++i) {
        // A step beyond a limit is not taken, so the zoom stops short of it.
        if (!scaleWithinLimits(transform().m11() * factor))
            break;
        scale(factor, factor);
    }
    updateVisibleRect();
    // Not passed on: the wheel zooms and never scrolls.
    event->accept();
}

void GraphView::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
    // Always the area recorded last, not the one after the previous resize, so a series of
    // resizes does not drift. Nothing recorded yet means there is nothing to fit.
    if (visibleRect.isNull())
        return;
    fitWithinLimits(visibleRect);
}

QImage GraphView::renderArea(const QRect &area)
{
    // An opaque background makes every pixel what painting the items here one by one would
    // make it.
    const QBrush background = backgroundBrush();
    if (!scene() || viewport()->devicePixelRatioF() != 1.0 || background.style() != Qt::SolidPattern
        || !background.isOpaque())
        return QImage();
    // One buffer of the viewport's size kept between paints, each area painted into its own
    // part of it: a new image each time would have its memory faulted in afresh.
    if (frameBuffer.size() != viewport()->size())
        frameBuffer = QImage(viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QRect part = area & frameBuffer.rect();
    if (frameBuffer.isNull() || part != area)
        return QImage();
    QImage frame(frameBuffer.bits() + part.top() * frameBuffer.bytesPerLine() + part.left() * 4,
                 part.width(), part.height(), frameBuffer.bytesPerLine(),
                 QImage::Format_ARGB32_Premultiplied);
    frame.fill(background.color());
    const QTransform toFrame
            = viewportTransform() * QTransform::fromTranslate(-area.left(), -area.top());
    if (!renderInStrips(*scene(), frame, mapToScene(area).boundingRect(), toFrame))
        return QImage();
    return frame;
}

void GraphView::paintEvent(QPaintEvent *event)
{
    // The exposed rectangles one by one: a diagonal pan exposes an L whose bounding rect is the
    // whole viewport. Every rectangle takes the layers' outlines afresh, so a region of many
    // small ones is cheaper painted whole.
    const QRegion &exposed = event->region();
    const QVector<QRect> areas = exposed.rectCount() <= MostSeparateAreas
            ? QVector<QRect>(exposed.begin(), exposed.end())
            : QVector<QRect> {exposed.boundingRect()};
    QVector<QImage> frames;
    frames.reserve(areas.size());
    for (const QRect &area : areas) {
        frames.append(renderArea(area));
        if (frames.last().isNull()) {
            QGraphicsView::paintEvent(event);
            return;
        }
    }
    QPainter painter(viewport());
    for (int i = 0; i < areas.size(); ++i)
        painter.drawImage(areas.at(i).topLeft(), frames.at(i));
}
