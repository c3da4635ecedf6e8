#pragma once

#include "raster/devicepath.h"

#include <vector>

class CoverageColumns;
class QTransform;

// The outline of a pen of a width given in the path's own units, drawn through a transform:
// offset in the path's units and then mapped, so that under unequal scales its section is
// an ellipse's, as Qt's non-cosmetic pens are. Square caps, bevel joins. Each run becomes one
// polygon, its left side forwards and its right side back, that winds the same way
// everywhere: where its parts overlap the winding only grows, and the coverage is clamped.
class StrokeOutline
{
public:
    void setPen(const QTransform &toDevice, double width);
    // How far, in device sub-pixels, the outline can reach from the path.
    double reach() const { return reachDistance; }
    // The polygon of a run of points, added to the coverage.
    void addRun(const DevicePoint *points, const PointRun &run, CoverageColumns &coverage);
    // Whether inner sides that cross near a join end where they cross (the default), or are
    // led through the vertex, as plainly as they can: the coverage is the same, the first
    // takes two lines a join fewer.
    void setInnerCornersCut(bool cut) { cutInnerCorners = cut; }

private:
    struct Piece
    {
        DevicePoint a;
        DevicePoint b;
        // From a to b.
        DevicePoint d;
        // The unit direction in the path's units.
        double ux;
        double uy;
        // The half pen across the piece, in device sub-pixels.
        DevicePoint across;
    };
    // The half pen across a unit direction of the path's units, and along a piece.
    DevicePoint across(double ux, double uy) const
    {
        return {(m11 * -uy + m21 * ux) * halfWidth, (m12 * -uy + m22 * ux) * halfWidth};
    }
    DevicePoint along(const Piece &p) const;
    bool makePiece(const DevicePoint &a, const DevicePoint &b, Piece &p) const;
    std::size_t join(const Piece &in, const Piece &out, std::size_t inSides, std::size_t count);

    double m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0;
    double i11 = 1.0, i12 = 0.0, i21 = 0.0, i22 = 1.0;
    double halfWidth = 0.0;
    double reachDistance = 0.0;
    bool cutInnerCorners = true;
    // A block of a run's pieces, and its lines' ends, two a line, in the order the lines are
    // added.
    std::vector<Piece> pieces;
    std::vector<DevicePoint> ends;
};
