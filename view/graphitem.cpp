#include "view/graphitem.h"

#include "raster/devicepath.h"
#include "view/rasterlayer.h"

#include <QPen>

#include <cmath>

GraphItem::GraphItem(const QPainterPath &path)
    : QGraphicsPathItem(path)
{ }

QRectF GraphItem::boundingRect() const
{
    const QPen outlinePen = pen();
    // The stroke lies within half the pen's width of the outline, except at a square cap, whose
    // corners reach half the width diagonally.
    const qreal reach = outlinePen.style() == Qt::NoPen ? 0.0 : outlinePen.widthF() * 0.5 * M_SQRT2;
    return path().controlPointRect().adjusted(-reach, -reach, reach, reach);
}

QPainterPath GraphItem::shape() const
{
    // What the stroked shape covers beyond the fill lies within the pen's reach of the outline;
    // everywhere else the base class's shape, a winding fill, holds the same points as this.
    QPainterPath hitShape = path();
    hitShape.setFillRule(Qt::WindingFill);
    return hitShape;
}

// Painted like a path item that is never selected: no selection frame.
void GraphItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    paintLayer(painter, path(), pen(), brush());
}

void GraphItem::keepOutlineShape(std::shared_ptr<const OutlineShape> outline) const
{
    preparedOutline = std::move(outline);
}
