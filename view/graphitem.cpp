#include "view/graphitem.h"

#include "view/rasterlayer.h"

GraphItem::GraphItem(const QPainterPath &path)
    : QGraphicsPathItem(path)
{ }

// Painted like a path item that is never selected: no selection frame.
void GraphItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    paintLayer(painter, path(), pen(), brush());
}
