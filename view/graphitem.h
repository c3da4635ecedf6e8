#pragma once

#include <QGraphicsPathItem>

#include <memory>

class OutlineShape;
struct PenBand;

// The item of one drawn layer. A selected layer is shown by its lighter fill only, so the
// selection frame is never painted.
class GraphItem : public QGraphicsPathItem
{
public:
    // Item data key under which the layer's position in the data set's layers is stored.
    static constexpr int LayerIndexKey = 0;

    explicit GraphItem(const QPainterPath &path);

    // Both come from the outline itself: stroking a long outline with the pen, as the base class
    // does for either, costs more than the rest of a redraw.
    QRectF boundingRect() const override;
    QPainterPath shape() const override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

    // What the rasteriser reads of the outline besides its points, kept from the first paint
    // for all later ones.
    const std::shared_ptr<const OutlineShape> &outlineShape() const { return preparedOutline; }
    void keepOutlineShape(std::shared_ptr<const OutlineShape> outline) const;

    // No vertical line through the fill is longer than this (infinite until set).
    double thickness() const { return thickest; }
    void setThickness(double thickness) { thickest = thickness; }
    // Nor longer than the pen is wide beyond the scene x from thickFrom to thickTo (the whole
    // line until set; thickFrom above thickTo where it is nowhere longer).
    double thickFrom() const { return thickStart; }
    double thickTo() const { return thickEnd; }
    void setThickRange(double from, double to)
    {
        thickStart = from;
        thickEnd = to;
    }

    // The band this layer is drawn with, together with its neighbours (null when drawn alone).
    const std::shared_ptr<const PenBand> &band() const { return joinedBand; }
    void setBand(std::shared_ptr<const PenBand> band) { joinedBand = std::move(band); }
    // Whether the layers above stroke all of the upper edge (the outline's first subpath) with
    // the same pen, later.
    bool upperEdgeDrawnAbove() const { return upperEdgeAbove; }
    void setUpperEdgeDrawnAbove(bool drawn) { upperEdgeAbove = drawn; }

private:
    std::shared_ptr<const PenBand> joinedBand;
    bool upperEdgeAbove = false;
    mutable std::shared_ptr<const OutlineShape> preparedOutline;
    double thickest = qInf();
    double thickStart = -qInf();
    double thickEnd = qInf();
};
