#include "model/tablereader.h"

#include "model/dataset.h"
#include "model/layercollector.h"
#include "model/loadreport.h"
#include "model/recordsplitter.h"
#include "model/tablecells.h"
#include "model/utf8text.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TableReader", text);
}

QString decoded(std::string_view bytes)
{
    return decodeUtf8Inside(bytes.data(), bytes.data() + bytes.size());
}

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isBlank(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// What the number and date rules see of a cell: blank, ASCII text, or other text (neither a
// number nor a date). Cells beyond ASCII are trimmed as QString trims them.
enum class CellKind { Blank, Ascii, Other };

class CellText
{
public:
    CellKind classify(std::string_view raw)
    {
        if (isAscii(raw)) {
            text = raw;
            return isBlank(raw) ? CellKind::Blank : CellKind::Ascii;
        }
        const QString trimmed = decoded(raw).trimmed();
        if (trimmed.isEmpty())
            return CellKind::Blank;
        if (std::any_of(trimmed.begin(), trimmed.end(),
                        [](QChar c) { return c.unicode() >= 0x80; }))
            return CellKind::Other;
        scratch = trimmed.toLatin1();
        text = std::string_view(scratch.constData(), std::size_t(scratch.size()));
        return CellKind::Ascii;
    }
    // The ASCII text of the cell last classified as such.
    std::string_view ascii() const { return text; }

private:
    std::string_view text;
    QByteArray scratch;
};

// Equal exactly when the decoded texts are equal, whatever invalid bytes decode to.
std::string keyOf(std::string_view raw)
{
    if (isAscii(raw))
        return std::string(raw);
    return decoded(raw).toStdString();
}

// Distinct texts, numbered in order of first appearance.
class TextNumbers
{
public:
    // The number of the text; added with the next number when it is new.
    int find(std::string_view raw, bool &added)
    {
        added = false;
        // Tables tend to name texts in the same order again and again, or to repeat one on
        // consecutive rows: the text that followed this one last time is the first guess. A key
        // is valid UTF-8, so only the bytes of its own text equal it.
        int number = guess >= 0 && raw == keyOfNumber[std::size_t(guess)] ? guess : -1;
        if (number < 0) {
            const bool ascii = isAscii(raw);
            std::string key = ascii ? std::string() : keyOf(raw);
            const std::string_view lookup = ascii ? raw : std::string_view(key);
            auto known = numbers.find(lookup);
            if (known == numbers.end()) {
                keys.push_back(ascii ? std::string(raw) : std::move(key));
                known = numbers.emplace(keys.back(), int(numbers.size())).first;
                keyOfNumber.push_back(known->first);
                successor.push_back(-1);
                added = true;
            }
            number = known->second;
        }
        if (previous >= 0)
            successor[std::size_t(previous)] = number;
        previous = number;
        guess = successor[std::size_t(number)];
        return number;
    }

private:
    std::deque<std::string> keys;
    std::unordered_map<std::string_view, int> numbers;
    std::vector<std::string_view> keyOfNumber;
    std::vector<int> successor;
    int previous = -1;
    int guess = -1;
};

// Column positions of a long-form table; -1 where a role has no column.
struct Roles
{
    int time = -1;
    int series = -1;
    int value = -1;

    bool complete() const { return time >= 0 && series >= 0 && value >= 0; }
    bool taken(int column) const { return column == time || column == series || column == value; }
};

// What the role rules ask of a column's cells, gathered row by row.
struct ColumnCells
{
    bool allTimeLabels = true;
    bool repeats = false;
    bool anyBlankOrNumber = false;
    bool anyNumber = false;
    // Until a repeat is found.
    std::unordered_set<std::string> seen;

    void add(std::string_view raw, CellText &cell)
    {
        const CellKind kind = cell.classify(raw);
        const bool number = kind == CellKind::Ascii && TableCells::isNumber(cell.ascii());
        anyNumber = anyNumber || number;
        anyBlankOrNumber = anyBlankOrNumber || number || kind == CellKind::Blank;
        if (allTimeLabels && !number)
            allTimeLabels = kind == CellKind::Ascii && TableCells::isDate(cell.ascii());
        if (!repeats) {
            repeats = !seen.insert(keyOf(raw)).second;
            if (repeats)
                seen.clear();
        }
    }

    bool fitsTime() const { return allTimeLabels && repeats; }
    // Names only: a number among them is more likely a value column's typing error.
    bool fitsSeries() const { return !anyBlankOrNumber; }
    // Some number: a cell that is not one is reported when the values are read.
    bool fitsValue() const { return anyNumber; }
};

using Cell = LayerCollector::Cell;

// A table as read, time points in the order of first appearance.
struct Table
{
    QString timeHeader;
    QStringList timeLabels;
    // Every layer, numbered as the cells number them; a wide table's columns exist even when
    // none of their cells holds a value.
    QStringList layerNames;
    std::vector<Cell> cells;
};

// Where and why reading failed; its operations return false for the readers to pass on.
struct Failure
{
    QString message;
    int line = 0;

    bool at(int where, const QString &what)
    {
        line = where;
        message = tr("line %1: %2").arg(QString::number(line), what);
        return false;
    }
    bool at(int where, const QString &column, const QString &what)
    {
        line = where;
        message = tr("line %1, column \"%2\": %3").arg(QString::number(line), column, what);
        return false;
    }
};

int *roleNamed(Roles &roles, const QString &header)
{
    static const QStringList timeNames {"time", "date", "period", "year", "month", "day", "week"};
    static const QStringList seriesNames {"series",   "name",   "key",  "layer",
                                          "category", "entity", "group"};
    static const QStringList valueNames {"value", "count", "amount", "total"};
    const QString name = header.trimmed();
    if (timeNames.contains(name, Qt::CaseInsensitive))
        return &roles.time;
    if (seriesNames.contains(name, Qt::CaseInsensitive))
        return &roles.series;
    if (valueNames.contains(name, Qt::CaseInsensitive))
        return &roles.value;
    return nullptr;
}

// The roles a three-column header names; false when it names one twice, or has other than
// three columns, which makes the table wide.
bool rolesByHeader(const QStringList &header, Roles &roles)
{
    if (header.size() != 3)
        return false;
    for (int column = 0; column < 3; ++column) {
        int *role = roleNamed(roles, header.at(column));
        if (role && *role >= 0)
            return false;
        if (role)
            *role = column;
    }
    return true;
}

// The first column not yet taken whose cells fit a role.
int firstFitting(const Roles &roles, const std::array<ColumnCells, 3> &cells,
                 bool (ColumnCells::*fits)() const)
{
    for (int column = 0; column < 3; ++column) {
        if (!roles.taken(column) && (cells[std::size_t(column)].*fits)())
            return column;
    }
    return -1;
}

// Long form when the table has three columns and each role finds one: by its header's name
// first, by the columns' contents for the rest.
Roles guessRoles(Roles roles, const std::array<ColumnCells, 3> &cells)
{
    if (roles.time < 0)
        roles.time = firstFitting(roles, cells, &ColumnCells::fitsTime);
    if (roles.series < 0)
        roles.series = firstFitting(roles, cells, &ColumnCells::fitsSeries);
    if (roles.value < 0)
        roles.value = firstFitting(roles, cells, &ColumnCells::fitsValue);
    return roles;
}

bool nameRoles(const QStringList &columns, const QStringList &header, Roles &roles,
               Failure &failure)
{
    if (columns.size() != 3)
        return failure.at(1, tr("three columns must be named: time, series and value"));
    int *const positions[] = {&roles.time, &roles.series, &roles.value};
    for (int k = 0; k < 3; ++k) {
        const QString name = columns.at(k).trimmed();
        int found = -1;
        for (int column = 0; column < header.size() && found < 0; ++column) {
            if (header.at(column).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                found = column;
        }
        if (found < 0)
            return failure.at(1, tr("no column \"%1\" in the header").arg(columns.at(k)));
        if (roles.taken(found))
            return failure.at(1, tr("column \"%1\" is named twice").arg(header.at(found)));
        *positions[k] = found;
    }
    return true;
}

// Reads the value cells of the rows; empty or blank is 0.
class ValueReader
{
public:
    ValueReader(const QStringList &header, Failure &failure)
        : header(header)
        , failure(failure)
    { }

    // blank tells whether the cell was empty or blank.
    bool read(std::string_view raw, int column, int line, float &value, bool &blank)
    {
        double number = 0.0;
        blank = raw.empty();
        // Plain numbers and empty cells first, as most cells are; a number is ASCII, so a cell
        // with other bytes is read again below.
        if (!blank && !TableCells::readNumber(raw, number)) {
            const CellKind kind = cell.classify(raw);
            blank = kind == CellKind::Blank;
            if (!blank
                && !(kind == CellKind::Ascii && TableCells::readNumber(cell.ascii(), number)))
                return failure.at(line, header.at(column),
                                  tr("\"%1\" is not a number").arg(decoded(raw)));
        }
        if (!(std::abs(number) <= double(FLT_MAX)))
            return failure.at(line, header.at(column),
                              tr("\"%1\" is out of range").arg(decoded(raw)));
        value = float(number);
        return true;
    }

private:
    const QStringList &header;
    Failure &failure;
    CellText cell;
};

// Reads the rows into a table, long or wide as the roles say; each row once its shape is known
// to be right.
class RowReader
{
public:
    RowReader(const QStringList &header, const Roles &roles, Table &table, Failure &failure)
        : header(header)
        , roles(roles)
        , table(table)
        , failure(failure)
        , values(header, failure)
    {
        if (roles.complete()) {
            table.timeHeader = header.at(roles.time);
            return;
        }
        table.timeHeader = header.first();
        // Columns with the same header are one layer.
        QHash<QString, int> layerOf;
        for (int column = 1; column < header.size(); ++column) {
            auto known = layerOf.constFind(header.at(column));
            if (known == layerOf.cend()) {
                known = layerOf.insert(header.at(column), table.layerNames.size());
                table.layerNames.append(header.at(column));
            }
            layerOfColumn.push_back(*known);
        }
    }

    bool read(const std::vector<std::string_view> &fields, int line)
    {
        return roles.complete() ? readLong(fields, line) : readWide(fields, line);
    }

private:
    bool readLong(const std::vector<std::string_view> &fields, int line)
    {
        bool added = false;
        const std::string_view label = fields[std::size_t(roles.time)];
        const int timePoint = timePoints.find(label, added);
        if (added)
            table.timeLabels.append(decoded(label));
        float value = 0.0f;
        bool blank = false;
        if (!values.read(fields[std::size_t(roles.value)], roles.value, line, value, blank))
            return false;
        const std::string_view name = fields[std::size_t(roles.series)];
        const int layer = series.find(name, added);
        if (added)
            table.layerNames.append(decoded(name));
        table.cells.push_back(Cell {timePoint, layer, value});
        return true;
    }

    bool readWide(const std::vector<std::string_view> &fields, int line)
    {
        bool added = false;
        const int timePoint = timePoints.find(fields.front(), added);
        if (!added)
            return failure.at(line, header.first(),
                              tr("time \"%1\" is already on line %2")
                                      .arg(decoded(fields.front()))
                                      .arg(lineOfLabel[std::size_t(timePoint)]));
        lineOfLabel.push_back(line);
        table.timeLabels.append(decoded(fields.front()));
        for (int column = 1; column < header.size(); ++column) {
            float value = 0.0f;
            bool blank = false;
            if (!values.read(fields[std::size_t(column)], column, line, value, blank))
                return false;
            // An empty cell is 0 but does not start the layer.
            if (!blank)
                table.cells.push_back(
                        Cell {timePoint, layerOfColumn[std::size_t(column - 1)], value});
        }
        return true;
    }

    const QStringList &header;
    const Roles roles;
    Table &table;
    Failure &failure;
    ValueReader values;
    TextNumbers timePoints;
    TextNumbers series;
    std::vector<int> layerOfColumn;
    std::vector<int> lineOfLabel;
};

// Reads the table in one pass where the header, or the columns named, decide the roles; where
// the columns' contents must decide them, the first pass gathers what the role rules need and a
// second reads the values. Errors in the records' shape come before errors in their cells.
bool readTable(std::string_view text, const QStringList &columns, Table &table, Failure &failure)
{
    const char delimiter = RecordSplitter::delimiterOf(text);
    RecordSplitter records(text, delimiter);
    const auto quoteLeftOpen
            = [&] { return failure.at(records.line(), tr("a quoted field is not closed")); };
    if (!records.next())
        return quoteLeftOpen();
    QStringList header;
    for (const std::string_view field : records.fields())
        header.append(decoded(field));
    const int headerLine = records.line();

    Roles roles;
    const bool mayBeLong = columns.isEmpty() && rolesByHeader(header, roles);
    const bool byContent = mayBeLong && !roles.complete();
    Failure cellFailure;
    const bool rolesNamed = columns.isEmpty() || nameRoles(columns, header, roles, cellFailure);
    std::optional<RowReader> rows;
    if (rolesNamed && !byContent)
        rows.emplace(header, roles, table, cellFailure);

    std::array<ColumnCells, 3> cells;
    CellText cell;
    int rowCount = 0;
    int wrongLine = 0;
    std::size_t wrongFields = 0;
    bool cellsRead = true;
    while (records.next()) {
        ++rowCount;
        const std::vector<std::string_view> &fields = records.fields();
        if (wrongLine == 0 && fields.size() != std::size_t(header.size())) {
            wrongLine = records.line();
            wrongFields = fields.size();
        }
        if (wrongLine > 0 || !cellsRead)
            continue;
        if (rows) {
            cellsRead = rows->read(fields, records.line());
            continue;
        }
        for (int column = 0; byContent && column < 3; ++column) {
            if (!roles.taken(column))
                cells[std::size_t(column)].add(fields[std::size_t(column)], cell);
        }
    }
    if (records.openQuote())
        return quoteLeftOpen();
    if (rowCount == 0)
        return failure.at(headerLine, tr("the header has no data rows below it"));
    if (wrongLine > 0)
        return failure.at(
                wrongLine,
                tr("%1 fields where the header has %2").arg(wrongFields).arg(header.size()));
    if (byContent) {
        rows.emplace(header, guessRoles(roles, cells), table, cellFailure);
        RecordSplitter again(text, delimiter);
        again.next();
        while (cellsRead && again.next())
            cellsRead = rows->read(again.fields(), again.line());
    }
    if (!rolesNamed || !cellsRead) {
        failure = cellFailure;
        return false;
    }
    return true;
}

// The layers in time order: sorted by time where every label is a time, else as they came.
void fill(const QString &fileName, Table &table, DataSet &data)
{
    const QVector<int> order = TableCells::timeOrder(table.timeLabels);
    QVector<int> timePointOf(order.size());
    QStringList labels;
    for (int k = 0; k < order.size(); ++k) {
        timePointOf[order.at(k)] = k;
        labels.append(table.timeLabels.at(order.at(k)));
    }
    for (Cell &cell : table.cells)
        cell.timePoint = timePointOf.at(cell.timePoint);

    data.source = fileName;
    data.count = labels.size();
    data.layers = LayerCollector::layers(table.layerNames, labels.size(), table.cells);
    data.timeLabels = labels;
    data.timeHeader = table.timeHeader;
    data.computeStatistics();
}

} // namespace

bool TableReader::isTable(std::string_view text)
{
    return RecordSplitter::delimiterOf(text) != '\0';
}

bool TableReader::read(const QString &fileName, std::string_view text, const QStringList &columns,
                       DataSet &data, LoadReport &report)
{
    Failure failure;
    Table table;
    if (!readTable(text, columns, table, failure)) {
        qWarning().noquote() << QStringLiteral("%1: %2").arg(fileName, failure.message);
        report.error = failure.message;
        report.errorLine = failure.line;
        return false;
    }
    fill(fileName, table, data);
    return true;
}
