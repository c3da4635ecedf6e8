#include "model/tablereader.h"

#include "model/dataset.h"
#include "model/delimitedtext.h"
#include "model/layercollector.h"
#include "model/loadreport.h"
#include "model/tablecells.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QSet>

#include <cfloat>
#include <cmath>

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
            return failure.at(1, tr("no column \"%1\" in the header").arg(columns.at(k)));
        if (roles.taken(found))
            return failure.at(1, tr("column \"%1\" is named twice").arg(header.at(found)));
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
        return failure.at(line, column, tr("\"%1\" is not a number").arg(text));
    const double number = TableCells::number(text);
    if (!(std::abs(number) <= double(FLT_MAX)))
        return failure.at(line, column, tr("\"%1\" is out of range").arg(text));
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
            return failure.at(row.line, header.first(),
                              tr("time \"%1\" is already on line %2")
                                      .arg(label)
                                      .arg(lineOfLabel.value(label)));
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
    data.layers = collector.layers();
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
