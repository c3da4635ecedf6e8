#pragma once

#include <QPainterPath>
#include <QRectF>

#include <array>
#include <vector>

// Answers QPainterPath::contains(const QRectF &) on a large outline for many boxes within one
// small region. A box with a corner clearly outside the outline cannot lie inside it, so most
// misses are settled by counting where the outline crosses a ray from each corner, on a copy of
// the outline cut down to the segments that can count for a point of the region. A corner that
// lies on the outline or too close to it to tell decides nothing; the remaining boxes are tested
// against the full outline, and every answer equals that of the full test.
class NearbyOutline
{
public:
    NearbyOutline(const QPainterPath &outline, const QRectF &region);

    bool contains(const QRectF &box) const;
    // True only for a point of the region that lies outside the outline, and not within a
    // hundredth of a unit of it; false whenever that cannot be told.
    bool clearlyOutside(const QPointF &point) const;
    // Where the cut-down copy answers; boxes beyond it are left to the full outline.
    const QRectF &region() const { return nearRegion; }

    // Control points of a cubic; a straight line has its control points at its ends.
    using Segment = std::array<QPointF, 4>;
    // A segment of the outline, or a part of one cut off by this many halvings.
    struct Piece
    {
        Segment segment;
        int depth;
    };

private:
    QPainterPath outline;
    QRectF reach;
    QRectF nearRegion;
    // The cut-down segments sorted into horizontal bands of the region, each segment into every
    // band its height overlaps, so that a point meets only those that can cross its ray.
    double bandTop = 0.0;
    double bandHeight = 1.0;
    static constexpr int bandCount = 32;
    struct BandEntry
    {
        Piece piece;
        QRectF bounds;
    };
    // Band b holds entries bandStart[b] to bandStart[b + 1] - 1.
    std::vector<BandEntry> entries;
    std::array<int, bandCount + 1> bandStart {};
};
