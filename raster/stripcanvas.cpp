#include "raster/stripcanvas.h"

#include "raster/coveragecolumns.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Past this a sub-pixel counts as opaque: what could still show through it is below a
// quarter of a level once averaged.
constexpr float closedAlpha = 1.0f - 1.0f / 1024.0f;
// Coverage left by rounding where no line passed.
constexpr float noCoverage = 1e-6f;

int toLevel(float v)
{
    return std::clamp(int(v + 0.5f), 0, 255);
}

} // namespace

void StripCanvas::reset(int left, int width, int rows, int groupWidth)
{
    stripLeft = left;
    stripWidth = width;
    rowCount = rows;
    columnsPerGroup = groupWidth;
    groups = (width + groupWidth - 1) / groupWidth;
    const std::size_t cells = std::size_t(width) * std::size_t(rows);
    if (pixels.size() < cells)
        pixels.resize(cells, SubPixel {0.0f, 0.0f, 0.0f, 0.0f});

    painted.assign(std::size_t(width), {INT_MAX, INT_MIN});
    openCells.resize(std::size_t(groups) * std::size_t(rows));
    nextOpen.resize(std::size_t(groups) * std::size_t(rows + 1));
    for (int g = 0; g < groups; ++g) {
        const int columns = std::min(groupWidth, width - g * groupWidth);
        std::fill_n(openCells.begin() + std::ptrdiff_t(g) * rows, rows, columns);
        int *next = nextOpen.data() + std::size_t(g) * std::size_t(rows + 1);
        for (int r = 0; r <= rows; ++r)
            next[r] = r;
    }
}

int StripCanvas::nextOpenRow(int group, int row)
{
    int *next = nextOpen.data() + std::size_t(group) * std::size_t(rowCount + 1);
    while (next[row] != row) {
        next[row] = next[next[row]];
        row = next[row];
    }
    return row;
}

void StripCanvas::closeCell(int group, int row)
{
    if (--openCells[std::size_t(group) * std::size_t(rowCount) + std::size_t(row)] == 0)
        nextOpen[std::size_t(group) * std::size_t(rowCount + 1) + std::size_t(row)] = row + 1;
}

bool StripCanvas::open(int group, int firstRow, int lastRow)
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rowCount - 1);
    return firstRow <= lastRow && nextOpenRow(group, firstRow) <= lastRow;
}

void StripCanvas::paintUnder(CoverageColumns &coverage, const float (&colour)[4])
{
    for (int c = 0; c < coverage.width(); ++c) {
        int first = 0;
        int last = 0;
        if (!coverage.takeRows(c, first, last))
            continue;
        float *d = coverage.column(c);
        SubPixel *column = pixels.data() + std::size_t(c) * std::size_t(rowCount);
        const int group = c / columnsPerGroup;
        std::pair<int, int> &range = painted[std::size_t(c)];
        range.first = std::min(range.first, first);
        range.second = std::max(range.second, std::min(last, rowCount - 1));
        float sum = 0.0f;
        for (int r = first; r <= last; ++r) {
            sum += d[r];
            d[r] = 0.0f;
            const float cover = std::min(std::abs(sum), 1.0f);
            if (cover <= noCoverage || r >= rowCount)
                continue;
            SubPixel &p = column[r];
            if (p.a >= closedAlpha)
                continue;
            const float share = (1.0f - p.a) * cover;
            p.r += share * colour[0];
            p.g += share * colour[1];
            p.b += share * colour[2];
            p.a += share * colour[3];
            if (p.a >= closedAlpha)
                closeCell(group, r);
        }
    }
}

void StripCanvas::resolve(uchar *bits, qsizetype bytesPerLine, bool premultiplied, int pixelLeft,
                          int subColumns, int subRows)
{
    const int pixelWidth = stripWidth / subColumns;
    const float scale = 255.0f / float(subColumns * subRows);
    for (int x = 0; x < pixelWidth; ++x) {
        SubPixel *columns = pixels.data() + std::size_t(x * subColumns) * std::size_t(rowCount);
        // Only the rows something was painted on; the others keep the image's pixels.
        int first = INT_MAX;
        int last = INT_MIN;
        for (int i = 0; i < subColumns; ++i) {
            std::pair<int, int> &range = painted[std::size_t(x * subColumns + i)];
            first = std::min(first, range.first);
            last = std::max(last, range.second);
            range = {INT_MAX, INT_MIN};
        }
        if (first > last)
            continue;
        for (int y = first / subRows; y <= last / subRows; ++y) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int i = 0; i < subColumns; ++i) {
                SubPixel *p = columns + std::size_t(i) * std::size_t(rowCount)
                        + std::size_t(y * subRows);
                for (int j = 0; j < subRows; ++j) {
                    r += p[j].r;
                    g += p[j].g;
                    b += p[j].b;
                    a += p[j].a;
                    p[j] = SubPixel {0.0f, 0.0f, 0.0f, 0.0f};
                }
            }
            if (a == 0.0f)
                continue;
            QRgb *pixel = reinterpret_cast<QRgb *>(bits + y * bytesPerLine) + pixelLeft + x;
            const QRgb under = premultiplied ? *pixel : qPremultiply(*pixel);
            const float rest = 1.0f - a / float(subColumns * subRows);
            const float outA = a * scale + rest * float(qAlpha(under));
            const float outR = r * scale + rest * float(qRed(under));
            const float outG = g * scale + rest * float(qGreen(under));
            const float outB = b * scale + rest * float(qBlue(under));
            if (premultiplied) {
                *pixel = qRgba(toLevel(outR), toLevel(outG), toLevel(outB), toLevel(outA));
            } else if (outA < 0.5f) {
                *pixel = 0;
            } else {
                const float unit = 255.0f / outA;
                *pixel = qRgba(toLevel(outR * unit), toLevel(outG * unit), toLevel(outB * unit),
                               toLevel(outA));
            }
        }
    }
}
