#include "raster/strokeoutline.h"

#include "raster/coveragecolumns.h"

#include <QTransform>

#include <cmath>

namespace {

// Below this sine of the angle between two pieces, a join is a flattened curve's.
constexpr double gentleTurn = 0.1;

void line(CoverageColumns &coverage, const DevicePoint &a, const DevicePoint &b)
{
    coverage.addLine(a.x, a.y, b.x, b.y);
}

DevicePoint plus(const DevicePoint &p, const DevicePoint &v)
{
    return {p.x + v.x, p.y + v.y};
}

DevicePoint minus(const DevicePoint &p, const DevicePoint &v)
{
    return {p.x - v.x, p.y - v.y};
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

void StrokeOutline::addRun(const DevicePoint *points, const PointRun &run,
                           CoverageColumns &coverage)
{
    pieces.clear();
    for (int k = run.first; k + 1 < run.first + run.count; ++k) {
        const DevicePoint &a = points[k];
        const DevicePoint &b = points[k + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        // Back in the path's units, where the pen is round.
        const double sx = i11 * dx + i21 * dy;
        const double sy = i12 * dx + i22 * dy;
        const double length = std::sqrt(sx * sx + sy * sy);
        if (!(length > 0.0) || !std::isfinite(length))
            continue;
        Piece p {};
        p.a = a;
        p.b = b;
        p.ux = sx / length;
        p.uy = sy / length;
        p.across = across(p.ux, p.uy);
        p.along = {(m11 * p.ux + m21 * p.uy) * halfWidth, (m12 * p.ux + m22 * p.uy) * halfWidth};
        pieces.push_back(p);
    }
    if (pieces.empty())
        return;

    // Where a flattened curve bends a little, both sides pass at the half width along the
    // bisecting normal, as the pen's sides follow a curve; elsewhere each piece keeps its own
    // and the join is drawn.
    pieces.front().startAcross = pieces.front().across;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        Piece &in = pieces[k - 1];
        Piece &out = pieces[k];
        const double cross = in.ux * out.uy - in.uy * out.ux;
        const double dot = in.ux * out.ux + in.uy * out.uy;
        out.smoothStart = dot > 0.0 && std::abs(cross) <= gentleTurn;
        if (out.smoothStart) {
            const double bx = in.ux + out.ux;
            const double by = in.uy + out.uy;
            const double length = std::sqrt(bx * bx + by * by);
            out.startAcross = across(bx / length, by / length);
            in.endAcross = out.startAcross;
        } else {
            out.startAcross = out.across;
            in.endAcross = in.across;
            // In the path's units the left side is the one the unit normal points to.
            out.innerOnLeft = cross > 0.0;
            out.innerCornerCut = cutInnerCorners && cutInnerCorner(in, out);
        }
    }
    pieces.back().endAcross = pieces.back().across;

    Piece &first = pieces.front();
    if (run.startsSubpath) {
        first.a = minus(first.a, first.along);
        line(coverage, minus(first.a, first.across), plus(first.a, first.across));
    }
    Piece &last = pieces.back();
    if (run.endsSubpath) {
        last.b = plus(last.b, last.along);
        line(coverage, plus(last.b, last.across), minus(last.b, last.across));
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Piece &p = pieces[k];
        DevicePoint leftA = plus(p.a, p.startAcross);
        DevicePoint rightA = minus(p.a, p.startAcross);
        DevicePoint leftB = plus(p.b, p.endAcross);
        DevicePoint rightB = minus(p.b, p.endAcross);
        if (p.innerCornerCut)
            (p.innerOnLeft ? leftA : rightA) = p.corner;
        if (k + 1 < pieces.size() && pieces[k + 1].innerCornerCut)
            (pieces[k + 1].innerOnLeft ? leftB : rightB) = pieces[k + 1].corner;
        line(coverage, leftA, leftB);
        line(coverage, rightB, rightA);
        if (k > 0 && !p.smoothStart)
            addJoin(pieces[k - 1], p, coverage);
    }
}

// Where the inner sides of two pieces cross within the halves of the pieces next to their
// vertex, they end there. Leading them through the vertex would wind once more around a part
// of the pieces' overlap, which a cell covered in part would count twice. Only the two pieces
// decide, so a strip's run gives the join what its whole outline gives it; and a piece is cut
// by no more than half from either end, so its side never turns back.
bool StrokeOutline::cutInnerCorner(const Piece &in, Piece &out)
{
    // Before any cap moves the pieces' ends, which the vertex never is.
    const DevicePoint &v = out.a;
    const DevicePoint from = out.innerOnLeft ? plus(v, in.across) : minus(v, in.across);
    const DevicePoint to = out.innerOnLeft ? plus(v, out.across) : minus(v, out.across);
    // from + s * d == to + t * e, along the pieces.
    const DevicePoint d = {in.b.x - in.a.x, in.b.y - in.a.y};
    const DevicePoint e = {out.b.x - out.a.x, out.b.y - out.a.y};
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
    out.corner = {from.x + s * d.x, from.y + s * d.y};
    return true;
}

DevicePoint StrokeOutline::across(double ux, double uy) const
{
    return {(m11 * -uy + m21 * ux) * halfWidth, (m12 * -uy + m22 * ux) * halfWidth};
}

// The side the pieces turn away from gets the bevel; the inner side, unless its corner is
// cut, is led through the vertex, so that the overlap of the two pieces winds the same way as
// the rest.
void StrokeOutline::addJoin(const Piece &in, const Piece &out, CoverageColumns &coverage) const
{
    const DevicePoint &v = out.a;
    if (out.innerOnLeft) {
        if (!out.innerCornerCut) {
            line(coverage, plus(v, in.across), v);
            line(coverage, v, plus(v, out.across));
        }
        line(coverage, minus(v, out.across), minus(v, in.across));
    } else {
        line(coverage, plus(v, in.across), plus(v, out.across));
        if (!out.innerCornerCut) {
            line(coverage, minus(v, out.across), v);
            line(coverage, v, minus(v, in.across));
        }
    }
}
