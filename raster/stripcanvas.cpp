#include "raster/stripcanvas.h"

#include "raster/coveragecolumns.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

static_assert(StripCanvas::SubColumns == 2 && StripCanvas::SubRows == 2,
              "a pixel's parts are a 2 x 2 block");

// Past this a sub-pixel counts as opaque: what could still show through it is below a
// quarter of a level once averaged.
constexpr float closedAlpha = 1.0f - 1.0f / 1024.0f;
// Coverage left by rounding where no line passed, or where lines covered a sub-pixel fully:
// such coverage counts as none, or as all, so that the inside of a layer covers a pixel's
// sub-pixels alike.
constexpr float noCoverage = 1e-6f;

// The canvas's colours and sub-pixel channels, and whole levels.
typedef float Lanes __attribute__((vector_size(16)));
typedef int IntLanes __attribute__((vector_size(16)));

// A pixel's bytes in memory: blue, green, red, alpha.
typedef unsigned char PixelBytes __attribute__((vector_size(4)));

// Red, green, blue and alpha of a pixel, 0 to 255.
Lanes levelsOf(QRgb pixel)
{
    PixelBytes bytes;
    std::memcpy(&bytes, &pixel, sizeof bytes);
    const Lanes levels = __builtin_convertvector(bytes, Lanes);
    return __builtin_shufflevector(levels, levels, 2, 1, 0, 3);
}

// The pixel of levels rounded to the nearest and clamped to 0 to 255, all four at once.
QRgb pixelOf(Lanes levels)
{
    Lanes v = levels + 0.5f;
    v = v < 0.0f ? 0.0f : v;
    v = v > 255.0f ? 255.0f : v;
    const IntLanes whole = __builtin_convertvector(v, IntLanes);
    const IntLanes ordered = __builtin_shufflevector(whole, whole, 2, 1, 0, 3);
#ifdef __SSE2__
    // Packing saturates, which the clamp above makes exact; the compiler would move every lane
    // through a scalar register instead.
    const __m128i words = _mm_packs_epi32(__m128i(ordered), __m128i(ordered));
    return QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    const PixelBytes bytes = __builtin_convertvector(ordered, PixelBytes);
    QRgb pixel;
    std::memcpy(&pixel, &bytes, sizeof pixel);
    return pixel;
#endif
}

float sumOf(Lanes lanes)
{
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// The two cells of a pixel's column, as bits.
typedef std::uint64_t PairBits __attribute__((vector_size(16)));
std::uint64_t pairBits(const float *cells)
{
    std::uint64_t bits;
    std::memcpy(&bits, cells, sizeof bits);
    return bits;
}

// Keeps the lower cell of each column's pair.
constexpr IntLanes lowerOfPair = {0, -1, 0, -1};

// One bit per lane of a comparison, the first lane lowest.
constexpr int allLanes = 0xf;
int laneMask(IntLanes test)
{
#ifdef __SSE2__
    return _mm_movemask_ps(__m128(test));
#else
    return (test[0] & 1) | (test[1] & 2) | (test[2] & 4) | (test[3] & 8);
#endif
}

// The share of each of a pixel's sub-pixels a layer covers, from the running sums there.
Lanes coverOf(Lanes sums)
{
    // Clearing the sign makes a negative zero positive, no matter: it counts as none either way.
    constexpr IntLanes magnitude = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    Lanes cover = Lanes(IntLanes(sums) & magnitude);
    cover = cover <= noCoverage ? 0.0f : cover;
    return cover >= 1.0f - noCoverage ? 1.0f : cover;
}

} // namespace

void StripCanvas::reset(int width, int rows, int groupWidth)
{
    pixelColumns = width / SubColumns;
    pixelRows = rows / SubRows;
    columnsPerGroup = groupWidth / SubColumns;
    groups = (pixelColumns + columnsPerGroup - 1) / columnsPerGroup;
    const std::size_t cells = std::size_t(pixelColumns) * std::size_t(pixelRows);
    if (whole.size() < cells) {
        whole.resize(cells, Colour {});
        isSplit.resize(cells, 0);
        // Not cleared: a pixel's parts are set when it splits, so the memory of those that
        // never do is never touched.
        parts.reset(new Parts[cells]);
    }

    painted.assign(std::size_t(pixelColumns), {INT_MAX, INT_MIN});
    openCells.resize(std::size_t(groups) * std::size_t(pixelRows));
    nextOpen.resize(std::size_t(groups) * std::size_t(pixelRows + 1));
    for (int g = 0; g < groups; ++g) {
        const int columns = std::min(columnsPerGroup, pixelColumns - g * columnsPerGroup);
        std::fill_n(openCells.begin() + std::ptrdiff_t(g) * pixelRows, pixelRows, columns);
        int *next = nextOpen.data() + std::size_t(g) * std::size_t(pixelRows + 1);
        for (int r = 0; r <= pixelRows; ++r)
            next[r] = r;
    }
}

int StripCanvas::nextOpenRow(int group, int row)
{
    int *next = nextOpen.data() + std::size_t(group) * std::size_t(pixelRows + 1);
    while (next[row] != row) {
        next[row] = next[next[row]];
        row = next[row];
    }
    return row;
}

bool StripCanvas::open(int group, int firstRow, int lastRow)
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, pixelRows * SubRows - 1);
    return firstRow <= lastRow && nextOpenRow(group, firstRow / SubRows) <= lastRow / SubRows;
}

void StripCanvas::paintUnder(CoverageColumns &coverage, const float (&colour)[4])
{
    const Colour paint = {colour[0], colour[1], colour[2], colour[3]};
    // Each channel of the paint in every lane, for the parts of split pixels.
    const Parts spread
            = {Quad {} + paint[0], Quad {} + paint[1], Quad {} + paint[2], Quad {} + paint[3]};
    const int rowCount = pixelRows * SubRows;
    for (int x = 0; x < pixelColumns; ++x) {
        int top[2];
        int bottom[2];
        bool touched[2];
        for (int i = 0; i < 2; ++i)
            touched[i] = coverage.takeRows(x * SubColumns + i, top[i], bottom[i]);
        if (!touched[0] && !touched[1])
            continue;
        // Between a column's first and last touched rows its cells may differ from zero; the
        // rows of the other column there that no line touched are zero.
        const int first = std::min(touched[0] ? top[0] : INT_MAX, touched[1] ? top[1] : INT_MAX);
        const int last
                = std::max(touched[0] ? bottom[0] : INT_MIN, touched[1] ? bottom[1] : INT_MIN);
        float *left = coverage.column(x * SubColumns);
        float *right = coverage.column(x * SubColumns + 1);
        // Rows from end on are off the canvas: what the sum carries there covers nothing.
        const int end = std::min(last + 1, rowCount);
        const int firstPixel = first / SubRows;
        const int lastPixel = (end - 1) / SubRows;
        // The pixel whose lower sub-pixels lie from end on, if one does.
        const int cutPixel = end % SubRows != 0 ? lastPixel : -1;
        // A pixel of the group's row that becomes opaque is one fewer open there; none left
        // skips the row.
        const std::size_t group = std::size_t(x / columnsPerGroup);
        int *openInGroup = openCells.data() + group * std::size_t(pixelRows);
        int *nextInGroup = nextOpen.data() + group * std::size_t(pixelRows + 1);
        const auto closed = [&](int y) {
            if (--openInGroup[y] == 0)
                nextInGroup[y] = y + 1;
        };
        Colour *column = whole.data() + std::size_t(x) * std::size_t(pixelRows);
        uchar *columnSplit = isSplit.data() + std::size_t(x) * std::size_t(pixelRows);
        Parts *columnParts = parts.get() + std::size_t(x) * std::size_t(pixelRows);
        if (firstPixel <= lastPixel) {
            std::pair<int, int> &range = painted[std::size_t(x)];
            range.first = std::min(range.first, firstPixel);
            range.second = std::max(range.second, lastPixel);
        }

        // The running sums at the bottom of the pixel above, of the left column in the first two
        // lanes and of the right one in the last two.
        Lanes carried = {};
        Quad cover = {};
        for (int y = firstPixel; y <= lastPixel; ++y) {
            const int r = y * SubRows;
            const Lanes cells = Lanes(PairBits {pairBits(left + r), pairBits(right + r)});
            // Where no line touched the pixel's rows, they are covered as the row above them:
            // inside a large layer, most of a column.
            if (laneMask(IntLanes(cells) == 0) == allLanes) {
                cover = Quad {cover[1], cover[1], cover[3], cover[3]};
            } else {
                std::memset(left + r, 0, sizeof(float) * SubRows);
                std::memset(right + r, 0, sizeof(float) * SubRows);
                // Each sum adds one cell at a time, top to bottom, as a scalar sum would.
                const Lanes upper = carried + __builtin_shufflevector(cells, cells, 0, 0, 2, 2);
                const Lanes sums = upper + Lanes(IntLanes(cells) & lowerOfPair);
                carried = __builtin_shufflevector(sums, sums, 1, 1, 3, 3);
                cover = coverOf(sums);
            }
            if (y == cutPixel)
                cover[1] = cover[3] = 0.0f;
            if (laneMask(cover == 0.0f) == allLanes)
                continue;
            // A pixel whose parts have all become opaque says so in its whole colour, which
            // its parts stand in for.
            Colour &p = column[y];
            if (p[3] >= closedAlpha)
                continue;
            Parts &q = columnParts[y];
            if (!columnSplit[y]) {
                if (laneMask(cover == cover[0]) == allLanes) {
                    p += ((1.0f - p[3]) * cover[0]) * paint;
                    if (p[3] >= closedAlpha)
                        closed(y);
                    continue;
                }
                columnSplit[y] = 1;
                q = {Quad {} + p[0], Quad {} + p[1], Quad {} + p[2], Quad {} + p[3]};
            }
            const Quad share = q.alpha < closedAlpha ? (1.0f - q.alpha) * cover : 0.0f;
            q.red += share * spread.red;
            q.green += share * spread.green;
            q.blue += share * spread.blue;
            q.alpha += share * spread.alpha;
            if (laneMask(q.alpha < closedAlpha) == 0) {
                p[3] = 1.0f;
                closed(y);
            }
        }
        // The rows below the canvas, which the loop does not read.
        const int below = (lastPixel + 1) * SubRows;
        for (int i = 0; i < 2; ++i) {
            if (touched[i] && bottom[i] >= below) {
                float *d = coverage.column(x * SubColumns + i);
                std::fill(d + std::max(top[i], below), d + bottom[i] + 1, 0.0f);
            }
        }
    }
}

void StripCanvas::resolve(uchar *bits, qsizetype bytesPerLine, bool premultiplied, int pixelLeft)
{
    constexpr float parted = 1.0f / float(SubColumns * SubRows);
    // A few columns at a time, row by row, so that each line of the image's memory is visited
    // once for them all; the canvas is read along a column.
    constexpr int tileWidth = 4;
    for (int tileLeft = 0; tileLeft < pixelColumns; tileLeft += tileWidth) {
        const int tileRight = std::min(tileLeft + tileWidth, pixelColumns);
        // Only the rows something was painted on; the others keep the image's pixels.
        int first = INT_MAX;
        int last = INT_MIN;
        for (int x = tileLeft; x < tileRight; ++x) {
            std::pair<int, int> &range = painted[std::size_t(x)];
            first = std::min(first, range.first);
            last = std::max(last, range.second);
            range = {INT_MAX, INT_MIN};
        }
        for (int y = first; y <= last; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(bits + y * bytesPerLine) + pixelLeft;
            for (int x = tileLeft; x < tileRight; ++x) {
                const std::size_t i = std::size_t(x) * std::size_t(pixelRows) + std::size_t(y);
                Colour sum = whole[i];
                whole[i] = Colour {};
                if (isSplit[i]) {
                    const Parts &q = parts[i];
                    sum = Colour {sumOf(q.red), sumOf(q.green), sumOf(q.blue), sumOf(q.alpha)}
                            * parted;
                    isSplit[i] = 0;
                }
                const float a = sum[3];
                if (a == 0.0f)
                    continue;
                QRgb *pixel = line + x;
                Colour out = sum * 255.0f;
                // An opaque pixel hides the ground.
                if (a != 1.0f) {
                    const QRgb under = premultiplied ? *pixel : qPremultiply(*pixel);
                    out += (1.0f - a) * levelsOf(under);
                }
                if (!premultiplied) {
                    if (out[3] < 0.5f) {
                        *pixel = 0;
                        continue;
                    }
                    const float alpha = out[3];
                    out *= 255.0f / alpha;
                    out[3] = alpha;
                }
                *pixel = pixelOf(out);
            }
        }
    }
}
