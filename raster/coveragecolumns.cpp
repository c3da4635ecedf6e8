#include "raster/coveragecolumns.h"

#include <algorithm>
#include <climits>
#include <cmath>

void CoverageColumns::reset(int left, int width, int rows)
{
    stripLeft = left;
    stripWidth = width;
    rowCount = rows;
    // One row more for what a line's last row carries down, one more as the sum's end.
    stride = std::size_t(rows) + 2;
    // Kept all zero between strips, since every cell written is cleared when it is read.
    if (cells.size() < stride * std::size_t(width))
        cells.resize(stride * std::size_t(width), 0.0f);
    touched.assign(std::size_t(width), TouchedRows());
    activeFirst = left;
    activeLast = left + width - 1;
}

void CoverageColumns::setActiveColumns(int first, int last)
{
    activeFirst = std::max(first, stripLeft);
    activeLast = std::min(last, stripLeft + stripWidth - 1);
}

namespace {

// Spans closer than this are read as one: the rows between cost less than a span more.
constexpr int mergeGap = 4;

} // namespace

void CoverageColumns::touch(int c, int first, int last)
{
    TouchedRows &t = touched[std::size_t(c)];
    for (int i = 0; i < t.count; ++i) {
        RowSpan &s = t.spans[i];
        if (first <= s.last + mergeGap && last + mergeGap >= s.first) {
            s.first = std::min(s.first, first);
            s.last = std::max(s.last, last);
            return;
        }
    }
    if (t.count < MaxSpans) {
        t.spans[t.count++] = {first, last};
        return;
    }
    // Full: into the span nearest to it.
    int nearest = 0;
    int distance = INT_MAX;
    for (int i = 0; i < t.count; ++i) {
        const RowSpan &s = t.spans[i];
        const int d = std::max(s.first - last, first - s.last);
        if (d < distance) {
            distance = d;
            nearest = i;
        }
    }
    RowSpan &s = t.spans[nearest];
    s.first = std::min(s.first, first);
    s.last = std::max(s.last, last);
}

int CoverageColumns::takeSpans(int column, RowSpan (&spans)[MaxSpans])
{
    TouchedRows &t = touched[std::size_t(column)];
    std::sort(t.spans, t.spans + t.count,
              [](const RowSpan &a, const RowSpan &b) { return a.first < b.first; });
    int n = 0;
    for (int i = 0; i < t.count; ++i) {
        if (n > 0 && t.spans[i].first <= spans[n - 1].last + 1)
            spans[n - 1].last = std::max(spans[n - 1].last, t.spans[i].last);
        else
            spans[n++] = t.spans[i];
    }
    t.count = 0;
    return n;
}

void CoverageColumns::addLine(double x0, double y0, double x1, double y1)
{
    // Also false for a coordinate that is not a number or infinite (or whose sum overflows).
    if (x0 == x1 || !std::isfinite(x0 + x1 + y0 + y1))
        return;
    float sign = 1.0f;
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        sign = -1.0f;
    }
    if (x1 <= activeFirst || x0 >= activeLast + 1)
        return;
    const double bottomEdge = double(rowCount);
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

void CoverageColumns::addClamped(double xa, double ya, double xb, double yb, float sign)
{
    if (!(xb > xa))
        return;
    const double leftColumn = std::floor(xa);
    const double rightColumn = std::ceil(xb) - 1.0;
    if (leftColumn == rightColumn) {
        if (leftColumn >= activeFirst && leftColumn <= activeLast)
            addCell(int(leftColumn) - stripLeft, xa, ya, xb, yb, sign);
        return;
    }
    const int first = int(std::max(leftColumn, double(activeFirst)));
    const int last = int(std::min(rightColumn, double(activeLast)));
    const double slope = (yb - ya) / (xb - xa);
    const double bottomEdge = double(rowCount);
    for (int c = first; c <= last; ++c) {
        const double xl = std::max(xa, double(c));
        const double xr = std::min(xb, double(c) + 1.0);
        if (!(xr > xl))
            continue;
        const double yl = xl == xa ? ya : ya + (xl - xa) * slope;
        const double yr = xr == xb ? yb : ya + (xr - xa) * slope;
        addCell(c - stripLeft, xl, std::clamp(yl, 0.0, bottomEdge), xr,
                std::clamp(yr, 0.0, bottomEdge), sign);
    }
}

// The piece of a line inside one column: each row it crosses gets the area below it, and the
// row after that the rest of the piece's width, which the running sum carries further down.
void CoverageColumns::addCell(int c, double xl, double yl, double xr, double yr, float sign)
{
    float *d = column(c);
    const double width = xr - xl;
    const double ya = std::min(yl, yr);
    const double yb = std::max(yl, yr);
    const int ra = int(ya);
    const int rb = int(yb);
    touch(c, ra, rb + 1);
    if (ra == rb) {
        const double above = width * ((ya + yb) * 0.5 - ra);
        d[ra] += sign * float(width - above);
        d[ra + 1] += sign * float(above);
        return;
    }
    const double perRow = width / (yb - ya);
    for (int r = ra; r <= rb; ++r) {
        const double lo = std::max(ya, double(r));
        const double hi = std::min(yb, double(r) + 1.0);
        const double w = perRow * (hi - lo);
        const double above = w * ((lo + hi) * 0.5 - r);
        d[r] += sign * float(w - above);
        d[r + 1] += sign * float(above);
    }
}
