#include "raster/coveragecolumns.h"

#include <algorithm>
#include <climits>
#include <cmath>

void CoverageColumns::reset(int left, int width, int rows)
{
    stripLeft = left;
    stripWidth = width;
    bottomEdge = double(rows);
    // One row more for what a line's last row carries down, one more as the sum's end.
    stride = std::size_t(rows) + 2;
    // Kept all zero between strips, since every cell written is cleared when it is read.
    if (cells.size() < stride * std::size_t(width))
        cells.resize(stride * std::size_t(width), 0.0f);
    touched.assign(std::size_t(width), {INT_MAX, INT_MIN});
    activeLeft = double(left);
    activeRight = double(left + width);
}

void CoverageColumns::setActiveColumns(int first, int last)
{
    activeLeft = double(std::max(first, stripLeft));
    activeRight = double(std::min(last, stripLeft + stripWidth - 1)) + 1.0;
}

void CoverageColumns::addLine(double x0, double y0, double x1, double y1)
{
    float sign = 1.0f;
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        sign = -1.0f;
    }
    // Most lines lie within the active columns and the canvas, which also makes them finite.
    if (x0 >= activeLeft && x1 <= activeRight && y0 >= 0.0 && y1 >= 0.0 && y0 <= bottomEdge
        && y1 <= bottomEdge)
        addClamped(x0, y0, x1, y1, sign);
    else
        addBeyond(x0, y0, x1, y1, sign);
}

void CoverageColumns::addBeyond(double x0, double y0, double x1, double y1, float sign)
{
    // Also true for a coordinate that is not a number or infinite (or whose sum overflows).
    if (!std::isfinite(x0 + x1 + y0 + y1) || x1 <= activeLeft || x0 >= activeRight)
        return;
    if (std::min(y0, y1) >= 0.0 && std::max(y0, y1) <= bottomEdge) {
        addClamped(x0, y0, x1, y1, sign);
        return;
    }

    // Above the canvas a line covers every row below it, exactly as the same line on the top
    // edge does; below it, it covers nothing. So the parts beyond are moved onto the edges.
    const double edges[2] = {0.0, bottomEdge};
    double xs[4] = {x0};
    double ys[4] = {y0};
    int n = 1;
    for (const double edge : edges) {
        if ((y0 < edge && y1 > edge) || (y0 > edge && y1 < edge)) {
            xs[n] = x0 + (edge - y0) * ((x1 - x0) / (y1 - y0));
            ys[n] = edge;
            ++n;
        }
    }
    xs[n] = x1;
    ys[n] = y1;
    ++n;
    if (n == 4 && xs[2] < xs[1]) {
        std::swap(xs[1], xs[2]);
        std::swap(ys[1], ys[2]);
    }
    for (int i = 0; i + 1 < n; ++i) {
        const double ya = std::clamp(ys[i], 0.0, bottomEdge);
        const double yb = std::clamp(ys[i + 1], 0.0, bottomEdge);
        addClamped(xs[i], ya, xs[i + 1], yb, sign);
    }
}

// Column by column: each row the line crosses in a column gets the area of the cell below it,
// and the row after that the rest of the line's width there, which the running sum carries
// further down. The height at a column's edge is always computed from the line's ends, so it
// is the same whichever strip asks.
void CoverageColumns::addClamped(double xa, double ya, double xb, double yb, float sign)
{
    // Both are clamped to the active columns first, which are never negative, so truncation
    // rounds down (no call to floor or ceil, which this loop cannot afford).
    const double from = std::max(xa, activeLeft);
    const double to = std::min(xb, activeRight);
    // Also false for a piece of no width.
    if (!(to > from))
        return;
    const int first = int(from);
    int last = int(to);
    if (double(last) == to)
        --last;
    const double dx = xb - xa;
    const double dy = yb - ya;
    const double slope = dy / dx;
    const double lastRight = double(last) + 1.0;
    const bool ends = xb <= lastRight;
    const double xEnd = ends ? xb : lastRight;
    const double yEnd = ends ? yb : ya + (lastRight - xa) * slope;
    // Signed, per row crossed (a level line crosses none); divided out at once, since most
    // lines cross rows somewhere.
    const float rowWidth = dy != 0.0 ? sign * float(dx / std::abs(dy)) : 0.0f;
    const std::size_t k = std::size_t(first - stripLeft);
    float *d = cells.data() + k * stride;
    RowSpan *rows = touched.data() + k;
    double xl = from;
    const double yl = from == xa ? ya : ya + (from - xa) * slope;
    // The row of a column's left edge and how far down it, taken over from the column before.
    int rowL = int(yl);
    float inL = float(yl - rowL);
    double right = double(first) + 1.0;
    for (int columns = last - first;; --columns) {
        // Every column but the last ends at its right edge, which the line passes.
        const bool isLast = columns == 0;
        const double xr = isLast ? xEnd : right;
        const double yr = isLast ? yEnd : ya + (right - xa) * slope;
        const int rowR = int(yr);
        const float inR = float(yr - rowR);
        // Signed, and from here in single precision, relative to the rows.
        const float width = sign * float(xr - xl);
        const int ra = std::min(rowL, rowR);
        const int rb = std::max(rowL, rowR);
        rows->first = std::min(rows->first, ra);
        rows->last = std::max(rows->last, rb + 1);
        if (ra == rb) {
            // The same sum whichever edge is the higher.
            const float above = width * ((inL + inR) * 0.5f);
            d[ra] += width - above;
            d[ra + 1] += above;
        } else {
            // The first and last rows are crossed in part, those between from top to bottom;
            // a line that crosses rows is not level, so its height is not zero.
            const bool rising = rowR < rowL;
            const float fa = rising ? inR : inL;
            const float fb = rising ? inL : inR;
            const float half = rowWidth * 0.5f;
            const float firstWidth = rowWidth * (1.0f - fa);
            const float firstAbove = firstWidth * (fa + 1.0f) * 0.5f;
            d[ra] += firstWidth - firstAbove;
            d[ra + 1] += firstAbove;
            for (int r = ra + 1; r < rb; ++r) {
                d[r] += half;
                d[r + 1] += half;
            }
            const float lastWidth = rowWidth * fb;
            const float lastAbove = lastWidth * fb * 0.5f;
            d[rb] += lastWidth - lastAbove;
            d[rb + 1] += lastAbove;
        }
        if (isLast)
            return;
        xl = xr;
        rowL = rowR;
        inL = inR;
        d += stride;
        ++rows;
        right += 1.0;
    }
}
