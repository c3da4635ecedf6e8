#include "raster/strokeoutline.h"

#include "raster/coveragecolumns.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Below this sine of the angle between two pieces, a join is a flattened curve's.
constexpr double gentleTurn = 0.1;
// The pieces of a run taken at a time.
constexpr std::size_t piecesPerBlock = 256;

DevicePoint plus(const DevicePoint &p, const DevicePoint &v)
{
    return {p.x + v.x, p.y + v.y};
}

DevicePoint minus(const DevicePoint &p, const DevicePoint &v)
{
    return {p.x - v.x, p.y - v.y};
}

// Where the inner sides of two pieces, along d from from and along e from to, cross within
// the halves of the pieces next to their vertex, they end there: to becomes the corner.
// Leading them through the vertex would wind once more around a part of the pieces' overlap,
// which a cell covered in part would count twice. Only the two pieces decide, so a strip's
// run gives the join what its whole outline gives it; and a piece is cut by no more than half
// from either end, so its side never turns back.
bool cutInnerCorner(const DevicePoint &d, const DevicePoint &e, const DevicePoint &from,
                    DevicePoint &to)
{
    // from + s * d == to + t * e
    const double cross = d.x * e.y - d.y * e.x;
    if (cross == 0.0)
        return false;
    const double rx = to.x - from.x;
    const double ry = to.y - from.y;
    const double perCross = 1.0 / cross;
    const double s = (rx * e.y - ry * e.x) * perCross;
    const double t = (rx * d.y - ry * d.x) * perCross;
    if (!(s >= -0.5 && s <= 0.0 && t >= 0.0 && t <= 0.5))
        return false;
    to = {from.x + s * d.x, from.y + s * d.y};
    return true;
}

} // namespace

void StrokeOutline::setPen(const QTransform &toDevice, double width)
{
    m11 = toDevice.m11();
    m12 = toDevice.m12();
    m21 = toDevice.m21();
    m22 = toDevice.m22();
    const double determinant = m11 * m22 - m21 * m12;
    i11 = m22 / determinant;
    i21 = -m21 / determinant;
    i12 = -m12 / determinant;
    i22 = m11 / determinant;
    halfWidth = width * 0.5;
    // Every point of the outline lies within the half width across plus the half width along
    // (a cap's corner) of the path, each stretched by at most the transform's norm.
    reachDistance = halfWidth * M_SQRT2 * std::sqrt(m11 * m11 + m12 * m12 + m21 * m21 + m22 * m22);
}

DevicePoint StrokeOutline::along(const Piece &p) const
{
    return {(m11 * p.ux + m21 * p.uy) * halfWidth, (m12 * p.ux + m22 * p.uy) * halfWidth};
}

// A piece from a to b; false for one of no length, or not finite, which has no direction.
bool StrokeOutline::makePiece(const DevicePoint &a, const DevicePoint &b, Piece &p) const
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Back in the path's units, where the pen is round.
    const double sx = i11 * dx + i21 * dy;
    const double sy = i12 * dx + i22 * dy;
    const double length = std::sqrt(sx * sx + sy * sy);
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    p.a = a;
    p.b = b;
    p.d = {dx, dy};
    p.ux = sx / length;
    p.uy = sy / length;
    p.across = across(p.ux, p.uy);
    return true;
}

// The caps first, then for each piece its left side forwards, its right side back and the
// join before it. Each pass does one kind of work: the pieces' directions, whose square roots
// and divisions take long, are all found before the joins decide on them, and the joins' lines
// are all placed before any is added. A long run goes through these passes a block of pieces
// at a time, so that the buffers stay small however many points a strip holds.
void StrokeOutline::addRun(const DevicePoint *points, const PointRun &run,
                           CoverageColumns &coverage)
{
    const int stop = run.first + run.count;
    Piece first;
    int k = run.first;
    while (k + 1 < stop && !makePiece(points[k], points[k + 1], first))
        ++k;
    if (k + 1 >= stop)
        return;
    // The last piece's cap comes before every side.
    Piece last;
    for (int j = stop - 2; !makePiece(points[j], points[j + 1], last);)
        --j;
    // A join places at most ten ends; a block starts with at most ten more: the caps and the
    // first piece's sides, or the sides of the piece carried over and its join.
    pieces.resize(piecesPerBlock + 1);
    ends.resize(10 * piecesPerBlock + 10);

    DevicePoint *const p = ends.data();
    std::size_t count = 0;
    DevicePoint start = first.a;
    if (run.startsSubpath) {
        start = minus(start, along(first));
        p[count++] = minus(start, first.across);
        p[count++] = plus(start, first.across);
    }
    DevicePoint end = last.b;
    if (run.endsSubpath) {
        end = plus(end, along(last));
        p[count++] = plus(end, last.across);
        p[count++] = minus(end, last.across);
    }
    const auto addLines = [&](std::size_t until) {
        for (std::size_t i = 0; i < until; i += 2)
            coverage.addLine(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
    };
    // A piece's sides are its left one, start and end, then its right one, end and start.
    std::size_t inSides = count;
    p[inSides] = plus(start, first.across);
    p[inSides + 3] = minus(start, first.across);
    count += 4;
    pieces[0] = first;
    for (++k;;) {
        std::size_t held = 1;
        for (; held <= piecesPerBlock && k + 1 < stop; ++k) {
            if (makePiece(points[k], points[k + 1], pieces[held]))
                ++held;
        }
        for (std::size_t n = 1; n < held; ++n) {
            const std::size_t outSides = count;
            count = join(pieces[n - 1], pieces[n], inSides, count);
            inSides = outSides;
        }
        if (k + 1 >= stop)
            break;
        // All before the last piece's sides is placed; the next join ends those sides, and the
        // lines of the join before them follow them.
        addLines(inSides);
        std::copy(p + inSides, p + count, p);
        count -= inSides;
        inSides = 0;
        pieces[0] = pieces[held - 1];
    }
    p[inSides + 1] = plus(end, last.across);
    p[inSides + 2] = minus(end, last.across);
    addLines(count);
}

// Ends the sides of in, whose ends begin at inSides, begins those of out at count and adds
// the lines of their join after them; gives the count of ends then.
//
// Where a flattened curve bends a little, both sides pass at the half width along the
// bisecting normal, as the pen's sides follow a curve; elsewhere each piece keeps its own and
// the join is drawn. The side the pieces turn away from gets the bevel; the inner side, unless
// its corner is cut, is led through the vertex, so that the overlap of the two pieces winds
// the same way as the rest.
std::size_t StrokeOutline::join(const Piece &in, const Piece &out, std::size_t inSides,
                                std::size_t count)
{
    DevicePoint *const p = ends.data();
    const DevicePoint &v = out.a;
    const double turn = in.ux * out.uy - in.uy * out.ux;
    const double dot = in.ux * out.ux + in.uy * out.uy;
    if (dot > 0.0 && std::abs(turn) <= gentleTurn) {
        const double bx = in.ux + out.ux;
        const double by = in.uy + out.uy;
        const double length = std::sqrt(bx * bx + by * by);
        const DevicePoint bisector = across(bx / length, by / length);
        p[inSides + 1] = plus(in.b, bisector);
        p[inSides + 2] = minus(in.b, bisector);
        p[count] = plus(v, bisector);
        p[count + 3] = minus(v, bisector);
        return count + 4;
    }
    // In the path's units the left side is the one the unit normal points to. The inner side
    // is as often the one as the other, so it picks places, not code: the half pens turned to
    // it are the left or the right ones exactly, negation being exact.
    const std::size_t innerOnLeft = turn > 0.0;
    static constexpr double toInner[2] = {-1.0, 1.0};
    const double inward = toInner[innerOnLeft];
    const DevicePoint inAcross = {inward * in.across.x, inward * in.across.y};
    const DevicePoint outAcross = {inward * out.across.x, inward * out.across.y};
    const DevicePoint innerIn = plus(v, inAcross);
    const DevicePoint outerIn = minus(v, inAcross);
    DevicePoint innerOut = plus(v, outAcross);
    const DevicePoint outerOut = minus(v, outAcross);
    const bool cut = cutInnerCorners && cutInnerCorner(in.d, out.d, innerIn, innerOut);
    p[inSides + 2 - innerOnLeft] = cut ? innerOut : plus(in.b, inAcross);
    p[inSides + 1 + innerOnLeft] = minus(in.b, inAcross);
    p[count + 3 - 3 * innerOnLeft] = innerOut;
    p[count + 3 * innerOnLeft] = outerOut;
    count += 4;
    if (cut) {
        // The bevel only, from the first piece to the second on the left side, back on the
        // right.
        p[count + innerOnLeft] = outerIn;
        p[count + 1 - innerOnLeft] = outerOut;
        return count + 2;
    }
    const DevicePoint inner[6] = {innerIn, v, v, innerOut, outerOut, outerIn};
    const DevicePoint outer[6] = {outerIn, outerOut, innerOut, v, v, innerIn};
    std::copy(innerOnLeft ? inner : outer, (innerOnLeft ? inner : outer) + 6, p + count);
    return count + 6;
}
