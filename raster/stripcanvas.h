#pragma once

#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

class CoverageColumns;

// The colours of a strip of sub-pixels, painted front to back: each layer goes under what is
// there already. A sub-pixel that has become opaque takes nothing more, and the rows where
// every pixel of a group of columns has are known, so that a layer hidden there is skipped
// before any of its coverage is computed.
//
// A pixel stays whole, one colour for its four sub-pixels, until a layer covers them unequally:
// most pixels lie inside a layer or outside it, and compositing them once instead of four times
// keeps the memory a strip touches small. Only pixels an edge crosses keep four colours.
class StripCanvas
{
public:
    // Sub-pixels per pixel across and down.
    static constexpr int SubColumns = 2;
    static constexpr int SubRows = 2;

    // width in sub-pixel columns and rows in sub-pixel rows, both even; groups of groupWidth
    // sub-pixel columns, an even number.
    void reset(int width, int rows, int groupWidth);

    int groupCount() const { return groups; }
    // Whether some sub-pixel of the group between the two sub-pixel rows (inclusive) can still
    // change.
    bool open(int group, int firstRow, int lastRow);
    // Puts a colour (premultiplied, 0 to 1) under the strip where the coverage covers it,
    // clearing the coverage it reads.
    void paintUnder(CoverageColumns &coverage, const float (&colour)[4]);
    // Averages each pixel's sub-pixels into a pixel of a 32-bit image, over what it holds, and
    // leaves the canvas empty. pixelLeft: the image column of the strip's first.
    void resolve(uchar *bits, qsizetype bytesPerLine, bool premultiplied, int pixelLeft);

private:
    // Four lanes the compiler adds and multiplies at once: a colour's red, green, blue and
    // alpha, premultiplied; or one channel of a pixel's four sub-pixels, left column top and
    // bottom, then the right.
    typedef float Colour __attribute__((vector_size(16)));
    typedef float Quad __attribute__((vector_size(16)));
    // The sub-pixels of a pixel that is not whole, channel by channel, so that a layer is put
    // under all four at once.
    struct Parts
    {
        Quad red;
        Quad green;
        Quad blue;
        Quad alpha;
    };

    int nextOpenRow(int group, int row);

    int pixelColumns = 0;
    int pixelRows = 0;
    int columnsPerGroup = 1;
    int groups = 0;
    // Per pixel, column by column: its colour while whole, whether it is split, and its parts
    // once it is, which are set when it splits. Kept whole and empty between strips: what is
    // read is cleared.
    std::vector<Colour> whole;
    std::vector<uchar> isSplit;
    std::unique_ptr<Parts[]> parts;
    // Per pixel column the first and last pixel row painted on.
    std::vector<std::pair<int, int>> painted;
    // Per group and pixel row, the pixels still open; and for each row the first row at or
    // after it that is still open somewhere in the group (a disjoint-set forest).
    std::vector<int> openCells;
    std::vector<int> nextOpen;
};
