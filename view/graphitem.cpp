#include "view/graphitem.h"

#include <QStyle>
#include <QStyleOptionGraphicsItem>

GraphItem::GraphItem(const QPainterPath &path)
    : QGraphicsPathItem(path)
{ }

void GraphItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    QStyleOptionGraphicsItem unselected(*option);
    unselected.state &= ~QStyle::State_Selected;
    QGraphicsPathItem::paint(painter, &unselected, widget);
}
