#pragma once

#include <QPainterPath>
#include <QRectF>

// Answers QPainterPath::contains(const QRectF &) on a large outline for many boxes within one
// small region. A box with a point outside the outline cannot lie inside it, so most misses are
// settled by tests of points just inside its corners against a copy of the outline cut down to
// the elements that can count for a point of the region; only the remaining boxes are tested
// against the full outline, and every answer equals that of the full test.
class NearbyOutline
{
public:
    NearbyOutline(const QPainterPath &outline, const QRectF &region);

    bool contains(const QRectF &box) const;
    // Where the cut-down copy answers; boxes beyond it are left to the full outline.
    const QRectF &region() const { return nearRegion; }

private:
    QPainterPath outline;
    QRectF reach;
    QRectF nearRegion;
    QPainterPath nearby;
};
