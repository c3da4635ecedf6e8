/*
 * Decides whether a table is long or wide and which column plays which part. LayoutChooser::start
 * comes first: it looks up the columns a user named, or else matches the header against known
 * names, and picks the columns whose cells must be seen. Rows passed to add then update flags in
 * those columns' ColumnCells. settled tells when only wide is left, and layout turns the names and
 * flags into the result. A table is long only when all three roles are filled.
 */
#include "model/tablelayout.h"

#include "model/quotedtext.h"
#include "model/tablecells.h"
#include "model/tablefailure.h"
#include "model/utf8text.h"

#include <algorithm>
#include <array>

namespace {

// The order matters: LayoutChooser::start uses these values as indexes into its array of role
// pointers.
enum class Role { None, Time, Series, Value };

// A header names a role when it reads one of these names, ignoring case and blanks around it.
Role roleNamed(const QString &header)
{
    static const QStringList timeNames {"time", "date", "period", "year", "month", "day", "week"};
    static const QStringList seriesNames {"series",   "name",   "key",  "layer",
                                          "category", "entity", "group"};
    static const QStringList valueNames {"value", "count", "amount", "total"};
    const QString name = header.trimmed();
    if (timeNames.contains(name, Qt::CaseInsensitive))
        return Role::Time;
    if (seriesNames.contains(name, Qt::CaseInsensitive))
        return Role::Series;
    if (valueNames.contains(name, Qt::CaseInsensitive))
        return Role::Value;
    return Role::None;
}

// A wide table's time column: the first whose header names the time role, else the first.
int timeColumnOf(const QStringList &header)
{
    for (int column = 0; column < header.size(); ++column) {
        if (roleNamed(header.at(column)) == Role::Time)
            return column;
    }
    return 0;
}

// The columns may include the time column, which is taken out here so that it is not drawn as a
// layer too. The others keep their order.
TableLayout wideLayout(int time, std::vector<int> columns)
{
    TableLayout layout;
    layout.time = time;
    columns.erase(std::remove(columns.begin(), columns.end(), time), columns.end());
    layout.layers = std::move(columns);
    return layout;
}

TableLayout longLayout(int time, int series, int value)
{
    TableLayout layout;
    layout.longForm = true;
    layout.time = time;
    layout.series = series;
    layout.value = value;
    return layout;
}

} // namespace

ColumnCells::ColumnCells(bool decimalCommas)
    : decimalCommas(decimalCommas)
{ }

void ColumnCells::add(std::string_view raw)
{
    // What is left beyond ASCII once blanks are trimmed is text.
    const bool ascii = TableCells::isAscii(raw);
    const std::string_view text = ascii ? raw : TableCells::cellText(raw, scratch);
    double number = 0.0;
    // Kept apart from isNumber because a decimal comma makes a value but no time label: "1,5"
    // counts for fitsValue and rules out fitsTime.
    const bool plainNumber = TableCells::isNumber(text);
    const bool isNumber
            = plainNumber || (decimalCommas && TableCells::readDecimalComma(text, number));
    const bool blank = TableCells::isBlank(text) || TableCells::isMissing(text);
    anyNumber = anyNumber || isNumber;
    anyBlankOrNumber = anyBlankOrNumber || isNumber || blank;
    // Once false this stays false, which neverTime relies on. Numbers and dates may be mixed, but
    // a blank cell is neither and ends the time role.
    if (allTimeLabels && !plainNumber)
        allTimeLabels = TableCells::isDate(text);
    // Repeats are found in untrimmed text, so "a" and "a " are two names. After the first repeat
    // the set has no further use and is emptied to free its entries.
    if (!repeats) {
        repeats = !seen.insert(ascii ? std::string(raw) : decodeUtf8Inside(raw).toStdString())
                           .second;
        if (repeats)
            seen.clear();
    }
}

// Call once, before the other methods. Columns a user named take precedence, and the header's role
// names are then not consulted.
bool LayoutChooser::start(const QStringList &header, const QStringList &columns, bool decimalCommas,
                          TableFailure &failure)
{
    if (!columns.isEmpty()) {
        if (!nameColumns(header, columns, failure))
            return false;
        // Three names mean long form when the second names a series column.
        if (named.size() == 3)
            inspected.emplace_back(named[1], ColumnCells(decimalCommas));
        return true;
    }
    columnCount = header.size();
    wideTime = timeColumnOf(header);
    // Long form is considered only for exactly three columns. For any other count mayBeLong stays
    // false and no cells are inspected.
    if (header.size() != 3)
        return true;
    std::array<int *, 4> roles {nullptr, &time, &series, &value};
    for (int column = 0; column < 3; ++column) {
        int *role = roles[std::size_t(roleNamed(header.at(column)))];
        // A header that names a role twice makes the table wide.
        if (role && *role >= 0)
            return true;
        if (role)
            *role = column;
    }
    // Only columns without a role need their cells. For "date,city,value" that is column 1; for
    // "date,name,value" it is none, and the layout is known at once.
    mayBeLong = true;
    for (int column = 0; column < 3; ++column) {
        if (column != time && column != series && column != value)
            inspected.emplace_back(column, ColumnCells(decimalCommas));
    }
    return true;
}

bool LayoutChooser::nameColumns(const QStringList &header, const QStringList &columns,
                                TableFailure &failure)
{
    if (columns.size() < 2)
        return failure.at(1, TableFailure::tr("name the time column and at least one more"));
    // Names match regardless of case and surrounding blanks, and the first matching header wins.
    // The positions are stored in the user's order, where the first is the time column.
    for (const QString &column : columns) {
        const QString name = column.trimmed();
        int found = -1;
        for (int k = 0; k < header.size() && found < 0; ++k) {
            if (header.at(k).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                found = k;
        }
        if (found < 0)
            return failure.at(
                    1, TableFailure::tr("no column %1 in the header").arg(quotedText(column)));
        // Positions are compared rather than names, so "Date" and "date" count as the same column.
        if (std::find(named.begin(), named.end(), found) != named.end())
            return failure.at(
                    1,
                    TableFailure::tr("column %1 is named twice").arg(quotedText(header.at(found))));
        named.push_back(found);
    }
    return true;
}

void LayoutChooser::add(const std::vector<std::string_view> &fields)
{
    // Fields are indexed without a check, so each row must be as wide as the header. readTable
    // passes on only such rows.
    for (auto &[column, cells] : inspected)
        cells.add(fields[std::size_t(column)]);
}

bool LayoutChooser::settled() const
{
    // Two names, or more than three, are wide from the start. With three, a single blank or number
    // in the second column rules out a series.
    if (!named.empty())
        return named.size() != 3 || cellsOf(named[1])->neverSeries();
    // A role no column can take leaves the table wide.
    const auto none = [this](const auto &fits) {
        return std::none_of(inspected.begin(), inspected.end(),
                            [&fits](const auto &column) { return fits(column.second); });
    };
    const auto maySeries = [](const ColumnCells &cells) { return !cells.neverSeries(); };
    const auto mayTime = [](const ColumnCells &cells) { return !cells.neverTime(); };
    // The value role is not asked about, because a later row can still bring the first number.
    // Series and time can be ruled out for good, since their flags never turn back.
    return !mayBeLong || (series < 0 && none(maySeries)) || (time < 0 && none(mayTime));
}

// Null for a column that is not inspected. The pointer refers into inspected, so it holds only
// while that vector does not grow.
const ColumnCells *LayoutChooser::cellsOf(int column) const
{
    for (const auto &[inspectedColumn, cells] : inspected) {
        if (inspectedColumn == column)
            return &cells;
    }
    return nullptr;
}

TableLayout LayoutChooser::layout() const
{
    if (!named.empty()) {
        // start inspects the second column whenever three are named, so cellsOf finds it here.
        if (named.size() == 3 && cellsOf(named[1])->fitsSeries())
            return longLayout(named[0], named[1], named[2]);
        return wideLayout(named[0], named);
    }
    std::vector<int> all(static_cast<std::size_t>(columnCount));
    for (int column = 0; column < columnCount; ++column)
        all[std::size_t(column)] = column;
    // This comes before the roles are looked at, because start may have set some of them before it
    // met a role named twice.
    if (!mayBeLong)
        return wideLayout(wideTime, all);
    // The roles the header leaves open go to the first free column whose cells fit them.
    int roles[] = {time, series, value};
    // A switch rather than an array of member pointers, which GCC's bounds sanitizer misreads.
    const auto fits = [](const ColumnCells &cells, int role) {
        switch (role) {
        case 0:
            return cells.fitsTime();
        case 1:
            return cells.fitsSeries();
        default:
            return cells.fitsValue();
        }
    };
    // Time chooses first, then series, then value. For the header "a,b,c" with rows "2020,x,5",
    // "2020,y,7" and "2021,x,6", column 0 has a repeated number and becomes time, column 1 repeats
    // "x" and becomes series, and column 2 is left for value.
    for (int role = 0; role < 3; ++role) {
        for (int column = 0; column < 3 && roles[role] < 0; ++column) {
            const ColumnCells *cells = cellsOf(column);
            // Columns named by the header and those given away in earlier rounds are both in
            // roles, so no column gets two roles.
            const bool free
                    = std::find(std::begin(roles), std::end(roles), column) == std::end(roles);
            if (free && cells && fits(*cells, role))
                roles[role] = column;
        }
    }
    // One role without a column is enough to fall back to wide, with the time column found from
    // the header.
    if (roles[0] < 0 || roles[1] < 0 || roles[2] < 0)
        return wideLayout(wideTime, all);
    return longLayout(roles[0], roles[1], roles[2]);
}
