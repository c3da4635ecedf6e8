#include "view/nearbyoutline.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Far wider than any rounding error of the point tests, so that an element dropped for lying
// beyond the region can never count for a point inside it.
constexpr double margin = 1.0;

// How far, as a share of the box's size, the corner tests stay inside the box: far above the
// rounding of scene coordinates, far below anything visible.
constexpr double inset = 1e-6;

struct Extent
{
    double left;
    double top;
    double bottom;
};

Extent extentOf(std::initializer_list<QPointF> points)
{
    Extent extent {points.begin()->x(), points.begin()->y(), points.begin()->y()};
    for (const QPointF &p : points) {
        extent.left = std::min(extent.left, p.x());
        extent.top = std::min(extent.top, p.y());
        extent.bottom = std::max(extent.bottom, p.y());
    }
    return extent;
}

// The point test casts its ray to the left and counts each element whose vertical extent spans
// the point's y. Elements entirely above, below or to the right of the region therefore count
// for none of its points; each run of them is replaced by a detour of two horizontal lines
// (never counted) and a vertical line right of everything (never left of a point), which keeps
// every remaining element and every implicit closing line exactly as it was.
QPainterPath cutDown(const QPainterPath &outline, const QRectF &reach, const QRectF &region)
{
    const double top = region.top() - margin;
    const double bottom = region.bottom() + margin;
    const double right = region.right() + margin;
    const double detourX = std::max(reach.right(), region.right()) + 2 * margin;
    const auto counts = [&](const Extent &e) {
        return e.bottom >= top && e.top <= bottom && e.left <= right;
    };

    QPainterPath nearby;
    nearby.setFillRule(outline.fillRule());
    // The point test rejects anything outside the path's control point rectangle first, so the
    // copy keeps the full outline's one with two horizontal lines.
    nearby.moveTo(reach.topLeft());
    nearby.lineTo(reach.topRight());
    nearby.moveTo(reach.bottomLeft());
    nearby.lineTo(reach.bottomRight());

    QPointF current;
    bool detouring = false;
    QPointF detourStart;
    const auto rejoin = [&] {
        if (!detouring)
            return;
        nearby.lineTo(detourX, detourStart.y());
        nearby.lineTo(detourX, current.y());
        nearby.lineTo(current);
        detouring = false;
    };
    const auto skip = [&] {
        if (!detouring) {
            detouring = true;
            detourStart = current;
        }
    };

    for (int k = 0; k < outline.elementCount(); ++k) {
        const QPainterPath::Element e = outline.elementAt(k);
        if (e.isMoveTo()) {
            rejoin();
            current = e;
            nearby.moveTo(current);
        } else if (e.isLineTo()) {
            const QPointF end = e;
            if (counts(extentOf({current, end}))) {
                rejoin();
                nearby.lineTo(end);
            } else {
                skip();
            }
            current = end;
        } else {
            const QPointF c1 = e;
            const QPointF c2 = outline.elementAt(++k);
            const QPointF end = outline.elementAt(++k);
            if (counts(extentOf({current, c1, c2, end}))) {
                rejoin();
                nearby.cubicTo(c1, c2, end);
            } else {
                skip();
            }
            current = end;
        }
    }
    rejoin();
    return nearby;
}

} // namespace

NearbyOutline::NearbyOutline(const QPainterPath &outline, const QRectF &region)
    : outline(outline)
    , reach(outline.controlPointRect())
    , region(region)
    , nearby(cutDown(outline, reach, region))
{ }

bool NearbyOutline::contains(const QRectF &box) const
{
    if (!reach.contains(box))
        return false;
    if (region.contains(box)) {
        // Points just inside the corners: a box may touch the outline at a corner and still be
        // contained, but a point strictly inside it that lies outside the outline rules it out.
        const QRectF inner = box.adjusted(box.width() * inset, box.height() * inset,
                                          -box.width() * inset, -box.height() * inset);
        for (const QPointF &corner :
             {inner.bottomLeft(), inner.bottomRight(), inner.topLeft(), inner.topRight()}) {
            if (!nearby.contains(corner))
                return false;
        }
    }
    return outline.contains(box);
}
