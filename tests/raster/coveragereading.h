#pragma once

#include "raster/coveragecolumns.h"

// Calls cell(column, row, sum) for every row that lines touched in each of the columns, with the
// running sum down the column there, and clears what it reads, as the canvas does.
template<typename Cell>
void readCoverage(CoverageColumns &coverage, int columns, Cell cell)
{
    for (int c = 0; c < columns; ++c) {
        int first = 0;
        int last = 0;
        if (!coverage.takeRows(c, first, last))
            continue;
        float *d = coverage.column(c);
        float sum = 0.0f;
        for (int r = first; r <= last; ++r) {
            sum += d[r];
            d[r] = 0.0f;
            cell(c, r, sum);
        }
    }
}
