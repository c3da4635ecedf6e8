#pragma once

#include <QByteArray>
#include <QStringList>

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

struct TableFailure;

// Which columns of a table hold what.
struct TableLayout
{
    // Long form: one row per observation, with a time, a series and a value column. Otherwise
    // wide: one row per time point, and the layer columns drawn, in order.
    bool longForm = false;
    int time = 0;
    int series = -1;
    int value = -1;
    std::vector<int> layers;
};

// What the layout rules ask of a column's cells, gathered row by row.
class ColumnCells
{
public:
    explicit ColumnCells(bool decimalCommas);
    void add(std::string_view raw);

    // Every cell a number or a date, and some label repeated.
    bool fitsTime() const { return allTimeLabels && repeats; }
    // Text that is no number, and some name repeated: a series column.
    bool fitsSeries() const { return !anyBlankOrNumber && repeats; }
    // Some number: a cell that is not one is reported when the values are read.
    bool fitsValue() const { return anyNumber; }
    // Text and no number, with some text repeated, as in a column of categories.
    bool isTextColumn() const { return !anyNumber && repeats; }
    // Whether no cells added later can make the column fit the series or the time role.
    bool neverSeries() const { return anyBlankOrNumber; }
    bool neverTime() const { return !allTimeLabels; }

private:
    bool decimalCommas;
    bool allTimeLabels = true;
    bool repeats = false;
    bool anyBlankOrNumber = false;
    bool anyNumber = false;
    // Until a repeat is found.
    std::unordered_set<std::string> seen;
    // A cell beyond ASCII, trimmed.
    QByteArray scratch;
};

// Chooses the layout from the header and the columns a user named and, where those leave it
// open, from the cells of the columns in question.
class LayoutChooser
{
public:
    // False, with the failure set, when the columns named do not fit the header.
    bool start(const QStringList &header, const QStringList &columns, bool decimalCommas,
               TableFailure &failure);
    // Whether the layout depends on the cells; add() then takes every row that is read.
    bool needsCells() const { return !inspected.empty(); }
    void add(const std::vector<std::string_view> &fields);
    // Whether the cells added so far make the table wide, whatever cells follow.
    bool settled() const;
    TableLayout layout() const;

private:
    bool nameColumns(const QStringList &header, const QStringList &columns, TableFailure &failure);
    const ColumnCells *cellsOf(int column) const;

    // What layout() needs of the header, kept rather than the header, which the caller may then
    // change without a copy.
    int columnCount = 0;
    int wideTime = 0;
    // The columns a user named, in order.
    std::vector<int> named;
    // Long-form roles the header names; -1 where it names none.
    int time = -1;
    int series = -1;
    int value = -1;
    bool mayBeLong = false;
    std::vector<std::pair<int, ColumnCells>> inspected;
};
