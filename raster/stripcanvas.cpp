/*
 * Composites one strip in floating point, from its front layer to its back one, and then lays the
 * result over the image. Cells are stored column by column, so paintUnder can run down a column,
 * summing coverage steps and adding colour in one pass. As cells close, it updates the per-group
 * counts and row links that open reads to tell whether a deeper layer can still show. A strip must
 * go through reset, any number of open and paintUnder calls, then resolve, which also zeroes the
 * cells for the next reset.
 */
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

void StripCanvas::reset(int width, int rows, int groupWidth)
{
    stripWidth = width;
    rowCount = rows;
    columnsPerGroup = groupWidth;
    // Rounded up, so a narrower last group counts too: 40 columns in groups of 16 make 3 groups.
    groups = (width + groupWidth - 1) / groupWidth;
    const std::size_t cells = std::size_t(width) * std::size_t(rows);
    // Grows but never clears: old cells are zero only because resolve wiped them, so a strip
    // painted and not resolved would leak into the next.
    if (pixels.size() < cells)
        pixels.resize(cells, SubPixel {});

    painted.assign(std::size_t(width), {INT_MAX, INT_MIN});
    openCells.resize(std::size_t(groups) * std::size_t(rows));
    // One extra entry per group: row number rows always links to itself, which ends every search
    // when no open row is left.
    nextOpen.resize(std::size_t(groups) * std::size_t(rows + 1));
    for (int g = 0; g < groups; ++g) {
        // The last group's true column count; with the full width its counters could never reach
        // zero.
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
        // Halves the path while walking it, so later searches are shorter: with links 3 to 4 to 5
        // to 6, a search from 3 relinks 3 to 5.
        next[row] = next[next[row]];
        row = next[row];
    }
    return row;
}

bool StripCanvas::open(int group, int firstRow, int lastRow)
{
    // Callers may pass rows beyond the strip; a range wholly outside it counts as hidden.
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rowCount - 1);
    return firstRow <= lastRow && nextOpenRow(group, firstRow) <= lastRow;
}

void StripCanvas::paintUnder(CoverageColumns &coverage, const float (&colour)[4])
{
    const SubPixel paint = {colour[0], colour[1], colour[2], colour[3]};
    for (int c = 0; c < coverage.width(); ++c) {
        int first = 0;
        int last = 0;
        if (!coverage.takeRows(c, first, last))
            continue;
        float *d = coverage.column(c);
        SubPixel *column = pixels.data() + std::size_t(c) * std::size_t(rowCount);
        const int group = c / columnsPerGroup;
        int *openInGroup = openCells.data() + std::size_t(group) * std::size_t(rowCount);
        int *nextInGroup = nextOpen.data() + std::size_t(group) * std::size_t(rowCount + 1);
        std::pair<int, int> &range = painted[std::size_t(c)];
        range.first = std::min(range.first, first);
        range.second = std::max(range.second, std::min(last, rowCount - 1));
        float sum = 0.0f;
        const int end = std::min(last + 1, rowCount);
        for (int r = first; r < end; ++r) {
            // The column holds changes in coverage, so the running sum is the coverage: 0.5, 0.5,
            // 0, -1 gives 0.5, 1, 1, 0.
            sum += d[r];
            d[r] = 0.0f;
            // The sign depends only on winding direction, and overlaps can push the sum past 1.
            const float cover = std::min(std::abs(sum), 1.0f);
            if (cover <= noCoverage) {
                // Nor is anything covered before the next row a line touched.
                while (r + 1 < end && d[r + 1] == 0.0f)
                    ++r;
                continue;
            }
            SubPixel &p = column[r];
            // Skipping closed cells also ensures that each is subtracted from its group's count
            // only once.
            if (p[3] >= closedAlpha)
                continue;
            // Only the share still uncovered takes paint: at alpha 0.25, half coverage of an
            // opaque colour adds 0.375.
            p += ((1.0f - p[3]) * cover) * paint;
            // Closed: one open cell fewer in the group's row, and none left skips the row.
            if (p[3] >= closedAlpha && --openInGroup[r] == 0)
                nextInGroup[r] = r + 1;
        }
        // What the sum carries past the canvas's last row covers nothing on it.
        for (int r = end; r <= last; ++r)
            d[r] = 0.0f;
    }
}

void StripCanvas::resolve(uchar *bits, qsizetype bytesPerLine, bool premultiplied, int pixelLeft)
{
    constexpr int subColumns = SubColumns;
    constexpr int subRows = SubRows;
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
        // Painted rows 3 to 8 give pixel rows 1 to 4; unpainted cells in those blocks are zero and
        // add nothing.
        for (int y = first / subRows; y <= last / subRows; ++y) {
            SubPixel sum {};
            for (int i = 0; i < subColumns; ++i) {
                SubPixel *p = columns + std::size_t(i) * std::size_t(rowCount)
                        + std::size_t(y * subRows);
                for (int j = 0; j < subRows; ++j) {
                    sum += p[j];
                    p[j] = SubPixel {};
                }
            }
            const float a = sum[3];
            // Leaves the pixel exactly as it was, without a rounding trip through premultiplied
            // form.
            if (a == 0.0f)
                continue;
            QRgb *pixel = reinterpret_cast<QRgb *>(bits + y * bytesPerLine) + pixelLeft + x;
            const QRgb under = premultiplied ? *pixel : qPremultiply(*pixel);
            const SubPixel ground = {float(qRed(under)), float(qGreen(under)), float(qBlue(under)),
                                     float(qAlpha(under))};
            // The image shows through by what the average alpha leaves: two opaque cells of four
            // give it a weight of 0.5.
            SubPixel out = sum * scale + (1.0f - a / float(subColumns * subRows)) * ground;
            if (!premultiplied) {
                // Such an alpha would round to zero, and dividing by it below could blow up the
                // colours.
                if (out[3] < 0.5f) {
                    *pixel = 0;
                    continue;
                }
                const float alpha = out[3];
                out *= 255.0f / alpha;
                // The scaling above also hit the alpha lane, so the real alpha is put back.
                out[3] = alpha;
            }
            *pixel = qRgba(toLevel(out[0]), toLevel(out[1]), toLevel(out[2]), toLevel(out[3]));
        }
    }
}
