// The table reader as it was before it read bytes: the whole text decoded at once, split into
// records of strings, cells matched by regular expressions, layers kept in a map by name. The
// byte reader must give the same data and the same errors wherever the table rules are the same.

#include "referencetablereader.h"

#include "model/dataset.h"
#include "model/layervalues.h"
#include "model/loadreport.h"
#include "model/quotedtext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numeric>

namespace Reference {

// One record of a delimited text with the file line it starts on (the first line is 1).
struct TextRecord
{
    int line = 0;
    QStringList fields;
};

// Quoted fields may hold delimiters, doubled quotes and line breaks.
namespace DelimitedText {

// The comma, semicolon or tab that occurs most often outside quotes in the first record; a
// null character when none does. A tie goes to the comma, then to the semicolon.
QChar delimiterOf(const QString &text);

// Every record of the text; lines that are entirely empty are skipped. False when a quote is
// left open at the end of the text; the line of its record is then in openQuoteLine.
bool split(const QString &text, QChar delimiter, QVector<TextRecord> &records, int &openQuoteLine);

} // namespace DelimitedText

// How the cells of a table read as numbers and points in time. Blanks around a cell are
// ignored.
namespace TableCells {

// A decimal number with "." as decimal point and an optional exponent, nothing else.
bool isNumber(const QString &cell);
double number(const QString &cell);
// An ISO 8601 date: YYYY, YYYY-MM or YYYY-MM-DD, the last optionally with a time of day
// (after "T" or a blank) and a zone ("Z" or an offset such as +02:00).
bool isDate(const QString &cell);
bool isTimeLabel(const QString &cell);

// Positions of the labels in ascending order of time when all of them are numbers, or all
// of them are dates; otherwise in the order given. Equal times keep the order given.
QVector<int> timeOrder(const QStringList &labels);

} // namespace TableCells

// Gathers the cells of a table into layers whose attributes are derived exactly as from a
// data file line by line, so the same data gives the same layers in either format.
class LayerCollector
{
public:
    explicit LayerCollector(int count);

    // A layer that exists even when no cell names it.
    void addLayer(const QString &name);
    // A cell at a time point; several cells of one layer at one time point add up.
    void addCell(const QString &name, int timePoint, float value);

    // Ordered by name, as the data file loader orders them.
    QList<Layer> layers() const;

private:
    struct Cells
    {
        QVector<float> values;
        QVector<bool> present;
    };

    int count;
    QMap<QString, Cells> cells;

    Cells &cellsOf(const QString &name);
};

namespace {

const QChar quote = QLatin1Char('"');
const QChar lineFeed = QLatin1Char('\n');
const QChar carriageReturn = QLatin1Char('\r');

// The end of a line: "\n" or "\r\n" at position i.
bool lineEndsAt(const QString &text, int i)
{
    return text.at(i) == lineFeed
            || (text.at(i) == carriageReturn && i + 1 < text.size() && text.at(i + 1) == lineFeed);
}

} // namespace

QChar DelimitedText::delimiterOf(const QString &text)
{
    // In order of precedence, so that the first of equal counts wins.
    const std::array<QChar, 3> candidates {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    std::array<int, 3> counts {};
    bool quoted = false;
    for (int i = 0; i < text.size() && (quoted || !lineEndsAt(text, i)); ++i) {
        const QChar c = text.at(i);
        if (c == quote)
            quoted = !quoted;
        for (size_t k = 0; k < candidates.size(); ++k) {
            if (!quoted && c == candidates[k])
                ++counts[k];
        }
    }
    size_t best = 0;
    for (size_t k = 1; k < candidates.size(); ++k) {
        if (counts[k] > counts[best])
            best = k;
    }
    return counts[best] > 0 ? candidates[best] : QChar();
}

bool DelimitedText::split(const QString &text, QChar delimiter, QVector<TextRecord> &records,
                          int &openQuoteLine)
{
    records.clear();
    int line = 1;
    int i = 0;
    const int size = text.size();
    while (i < size) {
        if (lineEndsAt(text, i)) {
            i += text.at(i) == carriageReturn ? 2 : 1;
            ++line;
            continue;
        }
        TextRecord record;
        record.line = line;
        QString field;
        bool quoted = false;
        bool atFieldStart = true;
        while (i < size && (quoted || !lineEndsAt(text, i))) {
            const QChar c = text.at(i);
            if (quoted) {
                if (c == quote && i + 1 < size && text.at(i + 1) == quote) {
                    field += quote;
                    ++i;
                } else if (c == quote) {
                    quoted = false;
                } else {
                    if (c == lineFeed)
                        ++line;
                    field += c;
                }
            } else if (c == quote && atFieldStart) {
                quoted = true;
            } else if (c == delimiter) {
                record.fields.append(field);
                field.clear();
                atFieldStart = true;
                ++i;
                continue;
            } else {
                // A quote inside an unquoted field, or text after a closing quote, is kept as
                // it stands.
                field += c;
            }
            atFieldStart = false;
            ++i;
        }
        if (quoted) {
            openQuoteLine = record.line;
            return false;
        }
        record.fields.append(field);
        records.append(record);
    }
    return true;
}

namespace {

const QRegularExpression &numberPattern()
{
    static const QRegularExpression pattern(
            QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return pattern;
}

const QRegularExpression &datePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
            "^(\\d{4})(?:-(\\d{2})(?:-(\\d{2})"
            "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3})\\d*)?)?(Z|[+-]\\d{2}:?\\d{2})?)?"
            ")?)?$"));
    return pattern;
}

int capturedInt(const QRegularExpressionMatch &match, int group, int absent)
{
    const QString text = match.captured(group);
    return text.isEmpty() ? absent : text.toInt();
}

// Seconds east of UTC from "Z", "+02:00" or "-0230".
int offsetSeconds(const QString &zone)
{
    if (zone.isEmpty() || zone == QLatin1String("Z"))
        return 0;
    const QString digits = QString(zone).remove(QLatin1Char(':'));
    const int seconds = digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60;
    return zone.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

// The instant a date label stands for; invalid when the label is no date.
QDateTime instant(const QString &cell)
{
    const QRegularExpressionMatch match = datePattern().match(cell.trimmed());
    if (!match.hasMatch())
        return QDateTime();
    const QDate date(match.captured(1).toInt(), capturedInt(match, 2, 1), capturedInt(match, 3, 1));
    const QString fraction = match.captured(7).leftJustified(3, QLatin1Char('0'));
    const QTime time(capturedInt(match, 4, 0), capturedInt(match, 5, 0), capturedInt(match, 6, 0),
                     fraction.toInt());
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds(match.captured(8)));
}

template<typename Key>
QVector<int> ascendingBy(const QStringList &labels, Key (*keyOf)(const QString &))
{
    QVector<Key> keys;
    keys.reserve(labels.size());
    for (const QString &label : labels)
        keys.append(keyOf(label));
    QVector<int> order(labels.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    return order;
}

} // namespace

bool TableCells::isNumber(const QString &cell)
{
    return numberPattern().match(cell.trimmed()).hasMatch();
}

double TableCells::number(const QString &cell)
{
    return QLocale::c().toDouble(cell.trimmed());
}

bool TableCells::isDate(const QString &cell)
{
    return instant(cell).isValid();
}

bool TableCells::isTimeLabel(const QString &cell)
{
    return isNumber(cell) || isDate(cell);
}

QVector<int> TableCells::timeOrder(const QStringList &labels)
{
    if (std::all_of(labels.begin(), labels.end(), isNumber))
        return ascendingBy(labels, number);
    if (std::all_of(labels.begin(), labels.end(), isDate))
        return ascendingBy(labels, instant);
    QVector<int> appearance(labels.size());
    std::iota(appearance.begin(), appearance.end(), 0);
    return appearance;
}

LayerCollector::LayerCollector(int count)
    : count(count)
{ }

LayerCollector::Cells &LayerCollector::cellsOf(const QString &name)
{
    auto it = cells.find(name);
    if (it == cells.end())
        it = cells.insert(name, Cells {QVector<float>(count, 0.0f), QVector<bool>(count, false)});
    return *it;
}

void LayerCollector::addLayer(const QString &name)
{
    cellsOf(name);
}

void LayerCollector::addCell(const QString &name, int timePoint, float value)
{
    Cells &layer = cellsOf(name);
    layer.values[timePoint] += value;
    layer.present[timePoint] = true;
}

QList<Layer> LayerCollector::layers() const
{
    QList<Layer> result;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        Layer layer;
        layer.name = it.key();
        layer.values.fill(0.0f, count);
        layer.lastIndex = count - 1;
        // A layer without any cell starts, as far as anyone can tell, at the last time point.
        layer.firstIndex = it->present.indexOf(true);
        if (layer.firstIndex < 0)
            layer.firstIndex = count - 1;
        // Time point by time point, as the file loader reads its lines.
        float *values = layer.values.data();
        for (int j = 0; j < count; ++j) {
            if (it->present.at(j))
                addLayerValue(layer, values, j, it->values.at(j));
        }
        result.append(layer);
    }
    return result;
}

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TableReader", text);
}

// Column positions of a long-form table; -1 where a role has no column.
struct Roles
{
    int time = -1;
    int series = -1;
    int value = -1;

    bool complete() const { return time >= 0 && series >= 0 && value >= 0; }
    bool taken(int column) const { return column == time || column == series || column == value; }
};

// One table cell that holds a layer's value at a time point.
struct Cell
{
    int timePoint;
    QString series;
    float value;
};

// A table as read, time points in the order of first appearance.
struct Table
{
    QString timeHeader;
    QStringList timeLabels;
    // Layers that exist even when none of their cells holds a value: a wide table's columns.
    QStringList series;
    QVector<Cell> cells;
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
        message = tr("line %1, column %2: %3").arg(QString::number(line), quotedText(column), what);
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

template<typename Predicate>
bool anyCell(const QVector<TextRecord> &rows, int column, Predicate predicate)
{
    for (const TextRecord &row : rows) {
        if (predicate(row.fields.at(column)))
            return true;
    }
    return false;
}

bool isTimeColumn(const QVector<TextRecord> &rows, int column)
{
    if (anyCell(rows, column, [](const QString &cell) { return !TableCells::isTimeLabel(cell); }))
        return false;
    QSet<QString> seen;
    for (const TextRecord &row : rows) {
        if (seen.contains(row.fields.at(column)))
            return true;
        seen.insert(row.fields.at(column));
    }
    return false;
}

// Names only: a number among them is more likely a value column's typing error.
bool isSeriesColumn(const QVector<TextRecord> &rows, int column)
{
    return !anyCell(rows, column, [](const QString &cell) {
        return cell.trimmed().isEmpty() || TableCells::isNumber(cell);
    });
}

// Some number: a cell that is not one is reported when the values are read.
bool isValueColumn(const QVector<TextRecord> &rows, int column)
{
    return anyCell(rows, column, TableCells::isNumber);
}

// The first column not yet taken whose cells fit a role.
int firstFitting(const Roles &roles, const QVector<TextRecord> &rows,
                 bool (*fits)(const QVector<TextRecord> &, int))
{
    for (int column = 0; column < 3; ++column) {
        if (!roles.taken(column) && fits(rows, column))
            return column;
    }
    return -1;
}

// Long form when the table has three columns and each role finds one: by its header's name
// first, by the columns' contents for the rest.
Roles guessRoles(const QStringList &header, const QVector<TextRecord> &rows)
{
    Roles roles;
    if (header.size() != 3)
        return roles;
    for (int column = 0; column < 3; ++column) {
        int *role = roleNamed(roles, header.at(column));
        if (role && *role >= 0)
            return Roles();
        if (role)
            *role = column;
    }
    if (roles.time < 0)
        roles.time = firstFitting(roles, rows, isTimeColumn);
    if (roles.series < 0)
        roles.series = firstFitting(roles, rows, isSeriesColumn);
    if (roles.value < 0)
        roles.value = firstFitting(roles, rows, isValueColumn);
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
            return failure.at(1, tr("no column %1 in the header").arg(quotedText(columns.at(k))));
        if (roles.taken(found))
            return failure.at(1, tr("column %1 is named twice").arg(quotedText(header.at(found))));
        *positions[k] = found;
    }
    return true;
}

// Empty or blank is 0.
bool readValue(const QString &text, const QString &column, int line, float &value, Failure &failure)
{
    if (text.trimmed().isEmpty()) {
        value = 0.0f;
        return true;
    }
    if (!TableCells::isNumber(text))
        return failure.at(line, column, tr("%1 is not a number").arg(quotedText(text)));
    const double number = TableCells::number(text);
    if (!(std::abs(number) <= double(FLT_MAX)))
        return failure.at(line, column, tr("%1 is out of range").arg(quotedText(text)));
    value = float(number);
    return true;
}

bool readLong(const QStringList &header, const QVector<TextRecord> &rows, const Roles &roles,
              Table &table, Failure &failure)
{
    table.timeHeader = header.at(roles.time);
    QHash<QString, int> timePoints;
    for (const TextRecord &row : rows) {
        const QString &label = row.fields.at(roles.time);
        auto known = timePoints.constFind(label);
        if (known == timePoints.cend()) {
            known = timePoints.insert(label, table.timeLabels.size());
            table.timeLabels.append(label);
        }
        float value = 0.0f;
        if (!readValue(row.fields.at(roles.value), header.at(roles.value), row.line, value,
                       failure))
            return false;
        table.cells.append(Cell {*known, row.fields.at(roles.series), value});
    }
    return true;
}

bool readWide(const QStringList &header, const QVector<TextRecord> &rows, Table &table,
              Failure &failure)
{
    table.timeHeader = header.first();
    table.series = header.mid(1);
    QHash<QString, int> lineOfLabel;
    for (const TextRecord &row : rows) {
        const QString &label = row.fields.first();
        if (lineOfLabel.contains(label))
            return failure.at(
                    row.line, header.first(),
                    tr("time %1 is already on line %2")
                            .arg(quotedText(label), QString::number(lineOfLabel.value(label))));
        lineOfLabel.insert(label, row.line);
        const int timePoint = table.timeLabels.size();
        table.timeLabels.append(label);
        for (int column = 1; column < header.size(); ++column) {
            const QString &text = row.fields.at(column);
            float value = 0.0f;
            if (!readValue(text, header.at(column), row.line, value, failure))
                return false;
            // An empty cell is 0 but does not start the layer.
            if (!text.trimmed().isEmpty())
                table.cells.append(Cell {timePoint, header.at(column), value});
        }
    }
    return true;
}

// The layers in time order: sorted by time where every label is a time, else as they came.
void fill(const QString &fileName, const Table &table, DataSet &data)
{
    const QVector<int> order = TableCells::timeOrder(table.timeLabels);
    QVector<int> timePointOf(order.size());
    QStringList labels;
    for (int k = 0; k < order.size(); ++k) {
        timePointOf[order.at(k)] = k;
        labels.append(table.timeLabels.at(order.at(k)));
    }
    LayerCollector collector(labels.size());
    for (const QString &series : table.series)
        collector.addLayer(series);
    for (const Cell &cell : table.cells)
        collector.addCell(cell.series, timePointOf.at(cell.timePoint), cell.value);

    data.source = fileName;
    data.count = labels.size();
    data.layers = collector.layers().toVector();
    data.timeLabels = labels;
    data.timeHeader = table.timeHeader;
    data.computeStatistics();
}

} // namespace

bool TableReader::isTable(const QString &text)
{
    return !DelimitedText::delimiterOf(text).isNull();
}

bool TableReader::read(const QString &fileName, const QString &text, const QStringList &columns,
                       DataSet &data, LoadReport &report)
{
    Failure failure;
    QVector<TextRecord> records;
    int openQuoteLine = 0;
    Table table;
    const bool read = [&] {
        if (!DelimitedText::split(text, DelimitedText::delimiterOf(text), records, openQuoteLine))
            return failure.at(openQuoteLine, tr("a quoted field is not closed"));
        const QStringList header = records.first().fields;
        const QVector<TextRecord> rows = records.mid(1);
        if (rows.isEmpty())
            return failure.at(records.first().line, tr("the header has no data rows below it"));
        for (const TextRecord &row : rows) {
            if (row.fields.size() != header.size())
                return failure.at(row.line,
                                  tr("%1 fields where the header has %2")
                                          .arg(row.fields.size())
                                          .arg(header.size()));
        }
        Roles roles;
        if (!columns.isEmpty() && !nameRoles(columns, header, roles, failure))
            return false;
        if (columns.isEmpty())
            roles = guessRoles(header, rows);
        return roles.complete() ? readLong(header, rows, roles, table, failure)
                                : readWide(header, rows, table, failure);
    }();
    if (!read) {
        qWarning().noquote() << QStringLiteral("%1: %2").arg(fileName, failure.message);
        report.error = failure.message;
        report.errorLine = failure.line;
        return false;
    }
    fill(fileName, table, data);
    return true;
}

} // namespace Reference
