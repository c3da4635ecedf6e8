#include "view/graphview.h"

#include <QDebug>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// Single-precision constants, so a step in and a step out do not restore the scale exactly.
constexpr float ZoomInFactor = 1.2f;
constexpr float ZoomOutFactor = 1.0f / 1.2f;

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

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &GraphView::scrolled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &GraphView::scrolled);
}

void GraphView::fitScene()
{
    // The scroll-bar moves of the fit would otherwise record its intermediate states.
    trackVisibleRect = false;
    fitInView(scene()->sceneRect(), Qt::KeepAspectRatio);
    trackVisibleRect = true;
    updateVisibleRect();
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
    for (int i = 0; i < std::abs(steps); ++i)
        scale(factor, factor);
    updateVisibleRect();
    // Not passed on: the wheel zooms and never scrolls.
    event->accept();
}

void GraphView::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
    // Always the area recorded last, not the one after the previous resize, so a series of
    // resizes does not drift. Nothing recorded yet means a null rectangle, which fitInView skips.
    trackVisibleRect = false;
    fitInView(visibleRect, Qt::KeepAspectRatio);
    trackVisibleRect = true;
}
