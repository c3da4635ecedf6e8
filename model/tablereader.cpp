#include "model/tablereader.h"

#include "model/appendmoved.h"
#include "model/byteindex.h"
#include "model/dataset.h"
#include "model/layercollector.h"
#include "model/loadlimits.h"
#include "model/loadreport.h"
#include "model/nameorder.h"
#include "model/quotedtext.h"
#include "model/recordsplitter.h"
#include "model/tablecells.h"
#include "model/tablefailure.h"
#include "model/tablelayout.h"
#include "model/tablevalues.h"
#include "model/textnumbers.h"
#include "model/utf8text.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Cell = LayerCollector::Cell;

// A table as read, time points in the order of first appearance.
struct Table
{
    QString timeHeader;
    QString valueHeader;
    QStringList timeLabels;
    // The positions of timeLabels in time order.
    std::vector<int> timeOrder;
    // Every layer, numbered as the cells number them; a wide table's columns exist even when
    // none of their cells holds a value.
    QStringList layerNames;
    // Whether layerNames ascend as the layers are ordered.
    bool layersInOrder = false;
    std::vector<Cell> cells;
};

bool isBlankField(std::string_view raw)
{
    // Most fields start with a visible ASCII character, which no trimming takes away.
    const unsigned char first = raw.empty() ? 0 : static_cast<unsigned char>(raw.front());
    if (first > ' ' && first < 0x80)
        return false;
    QByteArray scratch;
    return TableCells::isBlank(TableCells::cellText(raw, scratch));
}

// A row of empty or blank cells, as spreadsheets export below their data, is no row at all.
bool isEmptyRow(const std::vector<std::string_view> &fields)
{
    return std::all_of(fields.begin(), fields.end(), isBlankField);
}

// Reads the rows into a table as the layout says; each row once its shape is known to be right.
class RowReader
{
public:
    RowReader(const QStringList &header, const TableLayout &layout, bool decimalCommas,
              Table &table, TableFailure &failure)
        : header(header)
        , layout(layout)
        , table(table)
        , failure(failure)
        , values(header, decimalCommas, failure)
    {
        table.timeHeader = header.at(layout.time);
        if (layout.longForm) {
            table.valueHeader = header.at(layout.value);
            return;
        }
        // Columns with the same header are one layer. Headers in ascending order, as generated
        // tables have them, are all distinct and already in the layers' order.
        const auto notBefore = [&header](int a, int b) {
            return !(unitsOf(header.at(a)) < unitsOf(header.at(b)));
        };
        table.layersInOrder
                = std::adjacent_find(layout.layers.begin(), layout.layers.end(), notBefore)
                == layout.layers.end();
        if (table.layersInOrder) {
            firstColumns = layout.layers;
            layerOfColumn.resize(firstColumns.size());
            std::iota(layerOfColumn.begin(), layerOfColumn.end(), 0);
            return;
        }
        // Otherwise numbered by their code units, which are equal exactly where the names are.
        ByteIndex names;
        for (const int column : layout.layers) {
            const QString &name = header.at(column);
            const int layer
                    = names.numberOf(std::string_view(reinterpret_cast<const char *>(name.utf16()),
                                                      std::size_t(name.size()) * sizeof(QChar)));
            if (layer == int(firstColumns.size()))
                firstColumns.push_back(column);
            layerOfColumn.push_back(layer);
        }
    }

    bool read(const std::vector<std::string_view> &fields, int line)
    {
        return layout.longForm ? readLong(fields, line) : readWide(fields, line);
    }
    TableValues &cells() { return values; }
    // Room for a wide table's cells once offset bytes of size are read, at the rate so far and an
    // eighth more, rather than in ever larger copies; a rest that holds more grows as usual. Long
    // tables measured slower with it.
    void expectCells(std::size_t offset, std::size_t size)
    {
        if (!layout.longForm)
            table.cells.reserve(
                    std::size_t(double(table.cells.size()) * double(size) / double(offset) * 1.125)
                    + 1);
    }
    // A wide table's layer names, moved out of the header once every row is read: a copy would
    // visit every name twice more, to share it and to release the header's share.
    void nameLayers(QStringList &names)
    {
        // Mostly the time is the first column and each other column a layer of its own: the
        // header less its first name then names the layers as it stands.
        int next = 1;
        const bool allButFirst = int(firstColumns.size()) + 1 == names.size()
                && std::all_of(firstColumns.begin(), firstColumns.end(),
                               [&next](int first) { return first == next++; });
        if (allButFirst) {
            names.removeFirst();
            table.layerNames.swap(names);
            return;
        }
        table.layerNames.reserve(int(firstColumns.size()));
        for (const int column : firstColumns)
            appendMoved(table.layerNames, std::move(names[column]));
    }
    std::vector<int> timeOrder() const
    {
        return TableCells::timeOrder(timePoints.size(),
                                     [this](int label) { return timePoints.text(label); });
    }

private:
    bool readLong(const std::vector<std::string_view> &fields, int line)
    {
        bool added = false;
        const std::string_view label = fields[std::size_t(layout.time)];
        const int timePoint = timePoints.find(label, added);
        if (added)
            appendMoved(table.timeLabels, decodeUtf8Inside(label));
        float value = 0.0f;
        TableValues::Kind kind = TableValues::Kind::Number;
        if (!values.read(fields[std::size_t(layout.value)], layout.value, line, value, kind))
            return false;
        const std::string_view name = fields[std::size_t(layout.series)];
        const int layer = series.find(name, added);
        if (added)
            appendMoved(table.layerNames, decodeUtf8Inside(name));
        // A row starts its series, unless its value is missing.
        if (kind != TableValues::Kind::Missing)
            table.cells.push_back(Cell {timePoint, layer, value});
        return true;
    }

    bool readWide(const std::vector<std::string_view> &fields, int line)
    {
        bool added = false;
        const std::string_view label = fields[std::size_t(layout.time)];
        const int timePoint = timePoints.find(label, added);
        if (!added)
            return failure.at(line, header.at(layout.time),
                              TableFailure::tr("time %1 is already on line %2")
                                      .arg(quotedText(decodeUtf8Inside(label)),
                                           QString::number(lineOfLabel[std::size_t(timePoint)])));
        lineOfLabel.push_back(line);
        appendMoved(table.timeLabels, decodeUtf8Inside(label));
        for (std::size_t k = 0; k < layout.layers.size(); ++k) {
            const int column = layout.layers[k];
            const std::string_view raw = fields[std::size_t(column)];
            // Most cells of a table of many layers are empty.
            if (raw.empty())
                continue;
            float value = 0.0f;
            TableValues::Kind kind = TableValues::Kind::Number;
            if (!values.read(raw, column, line, value, kind))
                return false;
            // An empty cell is 0 but does not start the layer.
            if (kind == TableValues::Kind::Number)
                table.cells.push_back(Cell {timePoint, layerOfColumn[k], value});
        }
        return true;
    }

    const QStringList &header;
    const TableLayout layout;
    Table &table;
    TableFailure &failure;
    TableValues values;
    TextNumbers timePoints;
    TextNumbers series;
    std::vector<int> layerOfColumn;
    // The column that first names each layer of a wide table.
    std::vector<int> firstColumns;
    std::vector<int> lineOfLabel;
};

// A wide table's cell that is no number, in a column of text: the user likely wants other
// columns drawn.
void hintAtColumns(std::string_view text, char delimiter, int column, bool decimalCommas,
                   TableFailure &failure)
{
    RecordSplitter records(text, delimiter);
    records.next();
    ColumnCells cells(decimalCommas);
    while (records.next()) {
        if (!isEmptyRow(records.fields()))
            cells.add(records.fields()[std::size_t(column)]);
    }
    if (cells.isTextColumn())
        failure.message += TableFailure::tr("; choose the columns to draw with --columns "
                                            "TIME,LAYER,…");
}

// Reads the table in one pass where the header, or the columns named, decide the layout; where
// the columns' contents must decide it, the first pass gathers what the layout rules need and a
// second reads the values. Errors in the records' shape come before errors in their cells.
bool readTable(std::string_view text, const QStringList &columns, Table &table,
               TableFailure &failure, LoadReport &report)
{
    const char delimiter = RecordSplitter::delimiterOf(text);
    // Where a comma cannot be the delimiter, it may be a decimal separator.
    const bool decimalCommas = delimiter != ',';
    RecordSplitter records(text, delimiter);
    const auto quoteLeftOpen = [&] {
        return failure.at(records.line(), TableFailure::tr("a quoted field is not closed"));
    };
    if (!records.next())
        return quoteLeftOpen();
    QStringList header;
    header.reserve(int(records.fields().size()));
    for (const std::string_view field : records.fields())
        appendMoved(header, decodeUtf8Inside(field));
    const int headerLine = records.line();

    TableFailure cellFailure;
    LayoutChooser chooser;
    const bool named = chooser.start(header, columns, decimalCommas, cellFailure);
    std::optional<RowReader> rows;
    const auto startRows = [&](const TableLayout &layout) {
        rows.emplace(header, layout, decimalCommas, table, cellFailure);
    };
    if (named && !chooser.needsCells())
        startRows(chooser.layout());

    int rowCount = 0;
    int wrongLine = 0;
    std::size_t wrongFields = 0;
    bool cellsRead = true;
    bool expected = false;
    // Reads the values of the rows up to lastLine, or of all rows when it is 0.
    const auto readAgain = [&](int lastLine) {
        RecordSplitter again(text, delimiter);
        again.next();
        while (cellsRead && again.next() && (lastLine == 0 || again.line() <= lastLine)) {
            if (!isEmptyRow(again.fields()))
                cellsRead = rows->read(again.fields(), again.line());
        }
    };
    while (records.next()) {
        const std::vector<std::string_view> &fields = records.fields();
        if (isEmptyRow(fields))
            continue;
        ++rowCount;
        if (wrongLine == 0 && fields.size() != std::size_t(header.size())) {
            wrongLine = records.line();
            wrongFields = fields.size();
        }
        if (wrongLine > 0 || !cellsRead || !named)
            continue;
        if (rows) {
            cellsRead = rows->read(fields, records.line());
            if (!expected && records.offset() >= text.size() / 16) {
                expected = true;
                rows->expectCells(records.offset(), text.size());
            }
            continue;
        }
        chooser.add(fields);
        // Once the cells make the table wide, the rows so far are read again and the rest in
        // this pass.
        if (chooser.settled()) {
            startRows(chooser.layout());
            readAgain(records.line());
        }
    }
    if (records.openQuote() && report.nulLine == 0)
        return quoteLeftOpen();
    report.nulCutRow = report.nulCutRow || records.openQuote();
    if (rowCount == 0)
        return failure.at(headerLine, TableFailure::tr("the header has no data rows below it"));
    if (wrongLine > 0)
        return failure.at(
                wrongLine,
                TableFailure::tr("%1 fields where the header has %2")
                        .arg(QString::number(wrongFields), QString::number(header.size())));
    if (!named) {
        failure = cellFailure;
        return false;
    }
    const TableLayout layout = chooser.layout();
    if (!rows) {
        startRows(layout);
        readAgain(0);
    }
    TableValues &values = rows->cells();
    cellsRead = values.checkSeparators(!cellsRead) && cellsRead;
    if (!cellsRead) {
        if (!layout.longForm && values.columnNotANumber() >= 0)
            hintAtColumns(text, delimiter, values.columnNotANumber(), decimalCommas, cellFailure);
        failure = cellFailure;
        return false;
    }
    table.timeOrder = rows->timeOrder();
    rows->nameLayers(header);
    report.missingValues = values.missingValues();
    report.firstMissingLine = values.firstMissingLine();
    return true;
}

// The layers in time order: sorted by time where every label is a time, else as they came. False,
// with the reason, when they would take more than memory bytes.
bool fill(const QString &fileName, Table &table, qint64 memory, DataSet &data, LoadReport &report)
{
    report.error = LoadSize::tooLarge(table.layerNames.size(), table.timeLabels.size(), memory);
    if (!report.error.isEmpty())
        return false;
    const std::vector<int> &order = table.timeOrder;
    QStringList labels;
    // Tables mostly list their time points in order.
    if (std::is_sorted(order.begin(), order.end())) {
        labels = table.timeLabels;
    } else {
        std::vector<int> timePointOf(order.size());
        labels.reserve(int(order.size()));
        for (std::size_t k = 0; k < order.size(); ++k) {
            timePointOf[std::size_t(order[k])] = int(k);
            labels.append(table.timeLabels.at(order[k]));
        }
        for (Cell &cell : table.cells)
            cell.timePoint = timePointOf[std::size_t(cell.timePoint)];
    }

    data.source = fileName;
    data.count = labels.size();
    data.layers = LayerCollector::layers(std::move(table.layerNames), labels.size(), table.cells,
                                         table.layersInOrder);
    data.timeLabels = labels;
    data.timeHeader = table.timeHeader;
    data.valueHeader = table.valueHeader;
    data.computeStatistics();
    return true;
}

} // namespace

bool TableReader::isTable(std::string_view text)
{
    return RecordSplitter::delimiterOf(text) != '\0';
}

bool TableReader::read(const QString &fileName, std::string_view text, const QStringList &columns,
                       qint64 memory, DataSet &data, LoadReport &report)
{
    TableFailure failure;
    Table table;
    if (!readTable(text, columns, table, failure, report)) {
        qWarning().noquote() << QStringLiteral("%1: %2").arg(fileName, failure.message);
        report.error = failure.message;
        report.errorLine = failure.line;
        return false;
    }
    return fill(fileName, table, memory, data, report);
}
