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
    double right;
    double top;
    double bottom;
};

Extent extentOf(std::initializer_list<QPointF> points)
{
    const QPointF &first = *points.begin();
    Extent extent {first.x(), first.x(), first.y(), first.y()};
    for (const QPointF &p : points) {
        extent.left = std::min(extent.left, p.x());
        extent.right = std::max(extent.right, p.x());
        extent.top = std::min(extent.top, p.y());
        extent.bottom = std::max(extent.bottom, p.y());
    }
    return extent;
}

// The point test casts its ray to the left and counts each element whose vertical extent spans
// the point's y, by the side on which it passes. Two kinds of runs of elements are replaced, which
// keeps every remaining element and every implicit closing line exactly as it was:
// - elements entirely above, below or to the right of the region count for none of its points; a
//   run of them becomes a detour of two horizontal lines (never counted) and a vertical line right
//   of everything (never left of a point);
// - elements entirely to the left of the region pass left of each of its points, so a run of them
//   counts for a point exactly as a straight line from the run's start to its end does, a line
//   that lies left of the region too.
QPainterPath cutDown(const QPainterPath &outline, const QRectF &reach, const QRectF &region)
{
    const double left = region.left() - margin;
    const double top = region.top() - margin;
    const double bottom = region.bottom() + margin;
    const double right = region.right() + margin;
    const double detourX = std::max(reach.right(), region.right()) + 2 * margin;
    enum class Run { None, Beyond, Left };
    const auto runOf = [&](const Extent &e) {
        if (e.right < left)
            return Run::Left;
        if (e.bottom < top || e.top > bottom || e.left > right)
            return Run::Beyond;
        return Run::None;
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
    Run run = Run::None;
    QPointF runStart;
    const auto endRun = [&] {
        if (run == Run::Beyond) {
            nearby.lineTo(detourX, runStart.y());
            nearby.lineTo(detourX, current.y());
        }
        if (run != Run::None)
            nearby.lineTo(current);
        run = Run::None;
    };
    // Whether the element starting at the current point is kept; otherwise it joins a run.
    const auto keep = [&](const Extent &e) {
        const Run kind = runOf(e);
        if (kind != run) {
            endRun();
            run = kind;
            runStart = current;
        }
        return kind == Run::None;
    };

    for (int k = 0; k < outline.elementCount(); ++k) {
        const QPainterPath::Element e = outline.elementAt(k);
        if (e.isMoveTo()) {
            endRun();
            current = e;
            nearby.moveTo(current);
        } else if (e.isLineTo()) {
            const QPointF end = e;
            if (keep(extentOf({current, end})))
                nearby.lineTo(end);
            current = end;
        } else {
            const QPointF c1 = e;
            const QPointF c2 = outline.elementAt(++k);
            const QPointF end = outline.elementAt(++k);
            if (keep(extentOf({current, c1, c2, end})))
                nearby.cubicTo(c1, c2, end);
            current = end;
        }
    }
    endRun();
    return nearby;
}

} // namespace

NearbyOutline::NearbyOutline(const QPainterPath &outline, const QRectF &region)
    : outline(outline)
    , reach(outline.controlPointRect())
    , nearRegion(region)
    , nearby(cutDown(outline, reach, region))
{ }

bool NearbyOutline::contains(const QRectF &box) const
{
    if (!reach.contains(box))
        return false;
    if (nearRegion.contains(box)) {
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
