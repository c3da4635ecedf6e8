#pragma once

#include <QGraphicsPathItem>

// The item of one drawn layer. A selected layer is shown by its lighter fill only, so the
// selection frame is never painted.
class GraphItem : public QGraphicsPathItem
{
public:
    explicit GraphItem(const QPainterPath &path);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;
};
