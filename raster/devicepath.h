#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <vector>

// A point in device sub-pixel units.
struct DevicePoint
{
    double x;
    double y;
};

// Consecutive flattened points of one subpath; the pieces between them are the outline.
struct PointRun
{
    int first = 0;
    int count = 0;
    // Whether the run begins at the subpath's first point or ends at its last: there the pen
    // puts its caps, elsewhere a run stops beyond the range asked for.
    bool startsSubpath = false;
    bool endsSubpath = false;
};

// The shape of a path that does not depend on where it is drawn: its subpaths, whether each
// runs in one direction along x, and which implicit closing lines cancel.
class OutlineShape
{
public:
    explicit OutlineShape(const QPainterPath &path);

    struct Subpath
    {
        int begin;
        int end;
        // +1 when no element's x is smaller than the one before, -1 when none is larger, else 0.
        int direction;
        // The line that closes it for filling is cancelled by another subpath's closing line.
        bool closingCancelled;
    };

    const QPainterPath &path() const { return outline; }
    const std::vector<Subpath> &subpaths() const { return parts; }

private:
    QPainterPath outline;
    std::vector<Subpath> parts;
};

// Flattens an outline through a transform to device sub-pixels, but only where it can reach a
// range of device x: curves are cut into pieces at parameters fixed by the whole curve, so the
// same points come out whatever the range, and every range sees the same outline.
class OutlineFlattener
{
public:
    // The largest distance between a curve and its pieces, across and down, in device units.
    OutlineFlattener(const OutlineShape &shape, const QTransform &toDevice, double toleranceX,
                     double toleranceY);

    // Appends the runs of the subpath's points whose pieces may reach lo <= x <= hi; each run
    // starts and ends with two pieces beyond the range unless it starts or ends the subpath, so
    // that the pieces reaching it are drawn as in the whole outline.
    void flatten(const OutlineShape::Subpath &subpath, double lo, double hi,
                 std::vector<DevicePoint> &points, std::vector<PointRun> &runs) const;

    DevicePoint map(int element) const { return map(path.elementAt(element)); }
    DevicePoint map(const QPainterPath::Element &e) const
    {
        return {m11 * e.x + m21 * e.y + dx, m12 * e.x + m22 * e.y + dy};
    }

private:
    void flattenMonotone(const OutlineShape::Subpath &subpath, double lo, double hi,
                         std::vector<DevicePoint> &points, std::vector<PointRun> &runs) const;
    void flattenAll(const OutlineShape::Subpath &subpath, double lo, double hi,
                    std::vector<DevicePoint> &points, std::vector<PointRun> &runs) const;
    bool nearlyStraight(const DevicePoint (&c)[4]) const;
    int pieceCount(const DevicePoint (&c)[4]) const;

    const QPainterPath &path;
    // The transform's terms, read once rather than for every point.
    double m11, m12, m21, m22, dx, dy;
    // Device x grows with scene x (+1), falls (-1), or depends on y too (0).
    int xDirection;
    // Multiplied by rather than divided: exactly the same for the rasteriser's tolerances,
    // powers of two, and only ever a function of the curve for any other.
    double perToleranceX;
    double perToleranceY;
};
