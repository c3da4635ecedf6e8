#include "model/dataset.h"
#include "model/loadreport.h"
#include "model/tablereader.h"

#include "loadedcontent.h"
#include "referencetablereader.h"

#include <QtTest>

#include <algorithm>
#include <limits>
#include <random>

namespace {

// Cells that are plain, and cells at the edges of the number, date, blank and text rules. The
// tables stay clear of what the rules for exported tables changed: values with a decimal comma,
// marks for missing values, rows of blank cells, a wide table's time column that is not its
// first, and columns of text where numbers belong.
const QList<QByteArray> numbers {
        "12",     "-2.5",     ".5",           "5.",    "+4",    "1e3",
        "1.5E-3", " 7 ",      "\t8",          "0",     "-0",    "1e39",
        "1e400",  "1e-400",   "3.4028235e38", "00012", "1e+05", "123456789012345678901234567890e-5",
        "4e-324", "7\xC2\xA0"};
const QList<QByteArray> oddValues {"",
                                   " ",
                                   "x",
                                   "inf",
                                   "1e",
                                   "--1",
                                   ".",
                                   "0x10",
                                   "1 2",
                                   "\xEF\xBC\x91",
                                   "\xC2\xA0",
                                   "\xE2\x80\x83"
                                   "3",
                                   "\xFF",
                                   "2001-01-01"};
const QList<QByteArray> dates {"2001",
                               "2001-02",
                               "2001-02-03",
                               "2001-02-03T04:05",
                               "2001-02-03 04:05:06",
                               "2001-02-03T04:05:06.7Z",
                               "2001-02-03T04:05:06.789123+02:00",
                               "2001-02-03T04:05-0230",
                               "2001-02-30",
                               "2001-13",
                               "2001-02-03T24:00",
                               "2001-02-03T04:05+Z",
                               "2001-02-03T04:05Z-0100",
                               " 2002-01-01 ",
                               "99999",
                               "2001-2-3"};
const QList<QByteArray> names {"A",
                               "B",
                               "Alpha",
                               "Beta",
                               "Series 001",
                               "a b",
                               " A ",
                               "Z\xC3\xBCrich",
                               "\xE6\x97\xA5",
                               "\xFF",
                               "\xC3",
                               "\xEF\xBB\xBF"
                               "A",
                               "\xEF\xBF\xBD",
                               "Ex\"tra",
                               "com,ma",
                               "semi;colon",
                               "tab\there",
                               "line\nbreak",
                               "cr\rhere",
                               "12",
                               "",
                               "\xC0\xAF"};
// Names that are text, as a series column needs.
const QList<QByteArray> seriesNames = [] {
    // The copy relies on names being defined above: constants of one source file are initialised
    // in the order they are written.
    QList<QByteArray> text = names;
    text.removeAll("12");
    text.removeAll("");
    return text;
}();
const QList<QList<QByteArray>> roleNames {{"time", "Date", " year ", "WEEK"},
                                          {"name", "Series", "entity", "group"},
                                          {"value", "COUNT", "total", "amount"}};
// Headers that name no role; the invalid bytes read as the same header.
const QList<QByteArray> headers {"Alpha", "Beta", "x",    "",    "\xC3\xA9t\xC3\xA9",
                                 "Drama", " B ",  "\xFF", "\xFE"};

class TableWriter
{
public:
    // ascendingHeaders: a wide table's layer columns in ascending order of their names, as
    // generated tables have them, which the reader takes as distinct and in order.
    TableWriter(quint32 seed, bool ascendingHeaders)
        : random(seed)
        , ascendingHeaders(ascendingHeaders)
    { }

    QByteArray table()
    {
        delimiter = pick({",", ";", "\t"});
        ending = chance(20) ? "\r\n" : "\n";
        const bool longForm = chance(50);
        const int columns = longForm ? 3 : between(2, 5);
        QByteArray text = chance(10) ? "\xEF\xBB\xBF" : "";
        // Which role each column of a long table plays, and whether its header names it.
        roleOfColumn = {0, 1, 2};
        std::shuffle(roleOfColumn.begin(), roleOfColumn.end(), random);
        QByteArrayList header;
        for (int c = 0; c < columns; ++c) {
            const bool named = longForm && chance(60);
            header.append(named ? pick(roleNames.at(roleOfColumn[c])) : pick(headers));
        }
        if (ascendingHeaders && !longForm)
            std::sort(header.begin() + 1, header.end(),
                      [](const QByteArray &a, const QByteArray &b) {
                          return QString::fromUtf8(a) < QString::fromUtf8(b);
                      });
        for (QByteArray &name : header)
            name = field(name);
        text += header.join(delimiter);
        const int rows = between(longForm ? 2 : 0, 30);
        // A long table's time labels are numbers or dates, which its time column needs.
        labelKind = chance(15) ? 3 : between(0, longForm ? 1 : 2);
        labelsMustBeTimes = longForm;
        // Most tables read; the rest fail on a cell, a row's width or a quote.
        oddPercent = chance(70) ? 0 : 3;
        const int widthPercent = chance(85) ? 0 : 5;
        QByteArrayList firstRow;
        bool repeated = false;
        for (int r = 0; r < rows; ++r) {
            text += chance(5) ? ending + ending : ending;
            QByteArrayList cells;
            const int width = chance(widthPercent) ? between(1, 6) : columns;
            for (int c = 0; c < width; ++c)
                cells.append(longForm ? longCell(roleOfColumn[c % 3]) : wideCell(c, r));
            // The second full row of a long table repeats the first's time and series, which
            // the roles by content need.
            if (longForm && width == 3 && firstRow.size() == 3 && !repeated) {
                for (int c = 0; c < 3; ++c) {
                    if (roleOfColumn[c] != 2)
                        cells[c] = firstRow[c];
                }
                repeated = true;
            }
            if (width == columns && firstRow.isEmpty())
                firstRow = cells;
            if (std::all_of(cells.begin(), cells.end(),
                            [](const QByteArray &cell) { return cell.trimmed().isEmpty(); }))
                cells.last() = "1";
            text += cells.join(delimiter);
        }
        if (chance(70))
            text += ending;
        if (chance(3))
            text += "\"open";
        return text;
    }

private:
    // Both bounds are included. chance() compares a draw from 0 to 99, so 0 percent never
    // succeeds, yet still uses up a draw.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool chance(int percent) { return between(0, 99) < percent; }
    // The list must not be empty: the upper bound would be -1, below the lower one, which the
    // distribution does not allow.
    QByteArray pick(const QList<QByteArray> &choices)
    {
        return choices.at(between(0, choices.size() - 1));
    }

    // Quoted when it must be, and sometimes when it need not.
    QByteArray field(const QByteArray &text)
    {
        // Tested against the current delimiter: "com,ma" must be quoted in a comma table but may
        // stay bare in a semicolon table.
        const bool special = text.contains(delimiter) || text.contains('\n') || text.contains('"')
                || text.contains('\r');
        if (!special && !chance(10))
            return text;
        QByteArray quoted = text;
        // Quotes inside are doubled, so Ex"tra becomes "Ex""tra". A few quoted cells then get text
        // after the closing quote, as in "A"tail.
        quoted.replace("\"", "\"\"");
        return '"' + quoted + '"' + (chance(3) ? "tail" : "");
    }

    QByteArray label()
    {
        switch (labelKind) {
        case 0:
            return QByteArray::number(between(1990, 2010));
        case 1:
            return chance(95) || labelsMustBeTimes
                    ? QByteArray("2001-01-") + QByteArray::number(between(10, 28))
                    : pick(dates);
        case 3:
            // Numbers of every form among the years, and now and then a date or a name.
            if (chance(3) && !labelsMustBeTimes)
                return chance(50) ? pick(dates) : pick(names);
            return chance(70) ? QByteArray::number(between(1990, 2010)) : pick(numbers);
        default:
            return chance(90) ? pick(names) : pick(dates);
        }
    }

    // Gives an odd cell at the table's odd share, else an edge-case number in 20 of 100 cases,
    // else a plain amount: a draw of 12345 becomes 123.45.
    QByteArray value()
    {
        // Where a comma may be a decimal separator, it is left out.
        if (chance(oddPercent))
            return delimiter == "," && chance(10) ? QByteArray("12,5") : pick(oddValues);
        if (chance(20))
            return pick(numbers);
        return QByteArray::number(between(0, 100000) / 100.0);
    }

    QByteArray longCell(int column)
    {
        if (column == 0)
            return field(label());
        // Mostly the first six names, so that series recur across the rows; the rest come from the
        // longer list of text names.
        if (column == 1)
            return field(chance(95) ? pick(names.mid(0, 6)) : pick(seriesNames));
        return field(value());
    }

    QByteArray wideCell(int column, int row)
    {
        // The first column mostly counts up by row, so row 3 is 2003. The labels mixed in can
        // repeat a time or break the order.
        if (column > 0)
            return field(value());
        return field(chance(90) ? QByteArray::number(2000 + row) : label());
    }

    std::mt19937 random;
    const bool ascendingHeaders;
    QByteArray delimiter;
    QByteArray ending;
    // 0 gives years, 1 gives days and 2 gives names; the last is for wide tables only.
    int labelKind = 0;
    bool labelsMustBeTimes = false;
    int oddPercent = 0;
    std::vector<int> roleOfColumn;
};

} // namespace

class tst_TableReaderEquivalence : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // QtTest runs init() and cleanup() around every data row, so messages logged while a table
        // is read are dropped, and a null handler then brings back Qt's default.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
    void cleanup() { qInstallMessageHandler(nullptr); }
    void readsAsStringReaderDid_data();
    void readsAsStringReaderDid();
};

void tst_TableReaderEquivalence::readsAsStringReaderDid_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("ascendingHeaders");
    for (quint32 seed = 1; seed <= 4000; ++seed)
        QTest::addRow("seed %u", seed) << seed << false;
    for (quint32 seed = 1; seed <= 1000; ++seed)
        QTest::addRow("ascending headers, seed %u", seed) << seed << true;
}

void tst_TableReaderEquivalence::readsAsStringReaderDid()
{
    QFETCH(quint32, seed);
    QFETCH(bool, ascendingHeaders);
    const QByteArray bytes = TableWriter(seed, ascendingHeaders).table();
    const QString text = QString::fromUtf8(bytes);
    std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    if (view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    const bool table = Reference::TableReader::isTable(text);
    QCOMPARE(TableReader::isTable(view), table);
    if (!table)
        return;
    const QStringList columns
            = seed % 7 == 0 ? QStringList {"time", "name", "value"} : QStringList();

    DataSet expected;
    LoadReport expectedReport;
    const bool expectedRead
            = Reference::TableReader::read("t.csv", text, columns, expected, expectedReport);
    DataSet actual;
    LoadReport actualReport;
    const bool actualRead = TableReader::read(
            "t.csv", view, columns, std::numeric_limits<qint64>::max(), actual, actualReport);
    // The hint at --columns is new; the rest of the message is as before.
    QString error = actualReport.error;
    error.remove(QStringLiteral("; choose the columns to draw with --columns TIME,LAYER,…"));
    QCOMPARE(error, expectedReport.error);
    QCOMPARE(actualReport.errorLine, expectedReport.errorLine);
    QCOMPARE(actualRead, expectedRead);
    compareContent(actual, expected);
    QCOMPARE(actual.timeLabels, expected.timeLabels);
    QCOMPARE(actual.timeHeader, expected.timeHeader);
}

QTEST_GUILESS_MAIN(tst_TableReaderEquivalence)
#include "tst_tablereaderequivalence.moc"
