#pragma once

#include <climits>
#include <cstddef>
#include <vector>

// Exact area coverage of a set of lines, accumulated column by column over a strip of
// sub-pixel columns. Each line adds, to every cell its column range reaches, the signed area
// of the cell below it (positive for lines running to the right); a running sum down a column
// then gives each cell the covered share of its area, the winding of the region it lies in
// weighted by area. Rows beyond the top or bottom of the canvas are folded onto its edge.
//
// The work of a line is proportional to the cells it crosses, and reading a column back only
// visits the rows from the first to the last one lines touched, so thin or short shapes cost
// little however tall the canvas is. A cell's sum depends only on the lines that reach its
// column, in the order they were added, so a strip gives every cell the value any other strip
// layout gives it.
class CoverageColumns
{
public:
    void reset(int left, int width, int rows);

    // Only the columns from first to last (device sub-pixel columns, inclusive) are written.
    void setActiveColumns(int first, int last);
    int activeFirst() const { return int(activeLeft); }
    int activeLast() const { return int(activeRight) - 1; }
    void addLine(double x0, double y0, double x1, double y1);

    int width() const { return stripWidth; }
    // The rows of a column (relative to the strip) that lines touched, and forgets them; the
    // reader clears the cells of those rows as it reads them. False when none were.
    bool takeRows(int column, int &first, int &last)
    {
        RowSpan &rows = touched[std::size_t(column)];
        first = rows.first;
        last = rows.last;
        rows = {INT_MAX, INT_MIN};
        return first <= last;
    }
    // The accumulated differences of a column.
    float *column(int column) { return cells.data() + std::size_t(column) * stride; }

    // The first and last rows lines touched in a column.
    struct RowSpan
    {
        int first;
        int last;
    };

private:
    // A line running to the right (unless it is not finite) that reaches beyond the active
    // columns or the canvas.
    void addBeyond(double x0, double y0, double x1, double y1, float sign);
    void addClamped(double xa, double ya, double xb, double yb, float sign);

    int stripLeft = 0;
    int stripWidth = 0;
    // The canvas's bottom edge.
    double bottomEdge = 0.0;
    std::size_t stride = 0;
    // The active columns' left and right edges.
    double activeLeft = 0.0;
    double activeRight = 0.0;
    std::vector<float> cells;
    std::vector<RowSpan> touched;
};
