/*
 * Tests how DataLoader reads delimited tables and how it tells them from data files. Each row of a
 * _data slot holds a small text, which is written to a temporary file and loaded. The resulting
 * DataSet and LoadReport are then compared with the layers, time labels, counts or error message
 * expected. Together the rows fix the rules for delimiters, quoting, number formats, time order,
 * wide and long form, and line numbers. Failed loads must leave the DataSet untouched, while
 * successful ones must replace the time labels of an earlier table.
 */
#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/loadreport.h"

#include <QtTest>

using Values = QList<QVector<float>>;
// Needed to use the type as a test data column. The macro specializes a Qt template and so has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Values)

namespace {

// The text in UTF-16 with its byte order mark, in either byte order.
QByteArray utf16(const QString &text, bool bigEndian)
{
    // The mark tells the reader which byte of a unit comes first. The letter Y is 59 00 in
    // little-endian order and 00 59 in big-endian.
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

// One layer as a table should give it, with the attributes that depend on its onset.
struct ExpectedLayer
{
    QString name;
    QVector<float> values;
    int firstIndex;
};

} // namespace

class tst_TableReader : public QObject
{
    Q_OBJECT

private slots:
    void readsTable_data();
    void readsTable();
    void reportsError_data();
    void reportsError();
    void dispatchesByFirstLine_data();
    void dispatchesByFirstLine();
    void countsMissingValues_data();
    void countsMissingValues();
    void dataFileAfterTableHasNoTimeLabels();
    void disasterSampleIsLongTable();

private:
    QTemporaryDir directory;

    QString write(const QByteArray &content, const QString &name = QStringLiteral("table.csv"));
};

// Gives an empty path when the file cannot be written. Calls without a name share table.csv, and
// each one replaces the content before it.
QString tst_TableReader::write(const QByteArray &content, const QString &name)
{
    const QString path = directory.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        return QString();
    return path;
}

void tst_TableReader::readsTable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("timeHeader");
    QTest::addColumn<QStringList>("timeLabels");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QVector<int>>("firstIndices");

    // An empty list names no columns, which leaves the choice of columns and form to the loader.
    const QStringList guess;
    const QStringList years {"2001", "2002"};

    QTest::newRow("wide, comma") << QByteArray("Year,A,B\n2001,1,2\n2002,3,4\n") << guess << "Year"
                                 << years << QStringList {"A", "B"} << Values {{1, 3}, {2, 4}}
                                 << QVector<int> {0, 0};
    QTest::newRow("wide, semicolon")
            << QByteArray("Year;A;B\n2001;1.5;2\n2002;3;4\n") << guess << "Year" << years
            << QStringList {"A", "B"} << Values {{1.5, 3}, {2, 4}} << QVector<int> {0, 0};
    QTest::newRow("wide, tab") << QByteArray("Year\tA\tB\n2001\t1\t2\n2002\t3\t4") << guess
                               << "Year" << years << QStringList {"A", "B"}
                               << Values {{1, 3}, {2, 4}} << QVector<int> {0, 0};
    // The header has one comma and one semicolon. Split at the comma, it gives the time header T;x
    // and the layer y.
    QTest::newRow("tie of comma and semicolon goes to the comma")
            << QByteArray("T;x,y\n1;2,3\n") << guess << "T;x" << QStringList {"1;2"}
            << QStringList {"y"} << Values {{3}} << QVector<int> {0};
    QTest::newRow("tie of semicolon and tab goes to the semicolon")
            << QByteArray("T\tx;y\n1\t2;3\n") << guess << "T\tx" << QStringList {"1\t2"}
            << QStringList {"y"} << Values {{3}} << QVector<int> {0};
    // Counting the quoted commas would make it two against two, and the tie would go to the comma;
    // without them the semicolon wins.
    QTest::newRow("delimiters inside quotes do not count")
            << QByteArray("\"T,a,b\";x;y\n1;2;3\n") << guess << "T,a,b" << QStringList {"1"}
            << QStringList {"x", "y"} << Values {{2}, {3}} << QVector<int> {0, 0};
    // A doubled quote stands for one quote character, and a line break inside quotes belongs to
    // the field and does not end the row.
    QTest::newRow("doubled quotes and line breaks inside quotes")
            << QByteArray("Year,\"Say \"\"hi\"\"\",\"two\nlines\"\n\"20\n01\",1,\"2\"\n") << guess
            << "Year" << QStringList {"20\n01"} << QStringList {"Say \"hi\"", "two\nlines"}
            << Values {{1}, {2}} << QVector<int> {0, 0};
    // The mark must not end up in the first header, nor a carriage return in the last field of a
    // line.
    QTest::newRow("byte order mark and CRLF")
            << QByteArray("\xEF\xBB\xBFYear,A\r\n2001,1\r\n2002,2\r\n") << guess << "Year" << years
            << QStringList {"A"} << Values {{1, 2}} << QVector<int> {0};
    // As text, 10 would come before 9. The labels keep their spelling, so -1e1 is sorted as -10
    // but shown as written, and the values move with their labels.
    QTest::newRow("numbers sorted by value")
            << QByteArray("t,A\n10,1\n9,2\n2.5,3\n-1e1,4\n") << guess << "t"
            << QStringList {"-1e1", "2.5", "9", "10"} << QStringList {"A"} << Values {{4, 3, 2, 1}}
            << QVector<int> {0};
    // A shorter date counts from its beginning: 2000 is the start of that year and 2001-03 the
    // first of March. On 15 January, 09:00 comes before 10:00.
    QTest::newRow("dates sorted by time")
            << QByteArray("Date,A\n2001-03,1\n2000,2\n2001-01-15T10:00,3\n2001-01-15 09:00Z,4\n")
            << guess << "Date"
            << QStringList {"2000", "2001-01-15 09:00Z", "2001-01-15T10:00", "2001-03"}
            << QStringList {"A"} << Values {{2, 4, 3, 1}} << QVector<int> {0};
    // A single label that is neither a number nor a date is enough to keep all of them in file
    // order.
    QTest::newRow("mixed labels keep their order")
            << QByteArray("t,A\nb,1\n2,2\n2001-01,3\n") << guess << "t"
            << QStringList {"b", "2", "2001-01"} << QStringList {"A"} << Values {{1, 2, 3}}
            << QVector<int> {0};
    // Were 30 February taken for a date, the two rows would be sorted and change places.
    QTest::newRow("impossible date is a plain label")
            << QByteArray("t,A\n2001-02-30,1\n2001-01-01,2\n") << guess << "t"
            << QStringList {"2001-02-30", "2001-01-01"} << QStringList {"A"} << Values {{1, 2}}
            << QVector<int> {0};
    // A written 0 starts a layer and an empty cell does not: B starts at index 0 with its 0, A at
    // index 1 with its 5. C has no value at all and gets the last index, 2.
    QTest::newRow("empty cells are 0 and do not start a layer")
            << QByteArray("t,A,B,C\n1,,0,\n2,5,,\n3,,1,\n") << guess << "t"
            << QStringList {"1", "2", "3"} << QStringList {"A", "B", "C"}
            << Values {{0, 5, 0}, {0, 0, 1}, {0, 0, 0}} << QVector<int> {1, 0, 2};
    // Both columns named b go into one layer, 1 + 3 = 4, which comes after a although it stands
    // first in the file.
    QTest::newRow("layers sorted by name, repeated headers add up")
            << QByteArray("t,b,a,b\n1,1,2,3\n") << guess << "t" << QStringList {"1"}
            << QStringList {"a", "b"} << Values {{2}, {4}} << QVector<int> {0, 0};
    QTest::newRow("blank lines skipped, numbers with sign and exponent")
            << QByteArray("t,A,B\n\n1, -2.5 ,1e3\n\n2,.5,5.\n\n") << guess << "t"
            << QStringList {"1", "2"} << QStringList {"A", "B"} << Values {{-2.5, 0.5}, {1000, 5}}
            << QVector<int> {0, 0};
    // Rows for the same layer and time add up: Flood has 1 + 2 = 3 in 2003. Drought's row for 2002
    // has an empty value and still starts the layer there, at index 1, unlike an empty cell in a
    // wide table.
    QTest::newRow("long, roles by name in any order")
            << QByteArray("Deaths,Entity,Year\n5,Flood,2001\n7,Drought,2003\n1,Flood,2003\n"
                          "2,Flood,2003\n,Drought,2002\n")
            << guess << "Year" << QStringList {"2001", "2002", "2003"}
            << QStringList {"Drought", "Flood"} << Values {{0, 0, 7}, {5, 0, 3}}
            << QVector<int> {1, 0};
    // The headers say nothing here; one column each of text, dates and numbers settles the roles.
    // Layer x has 7 in January and 5 in February, whatever the order of its rows.
    QTest::newRow("long, roles by content")
            << QByteArray("a,b,c\nx,2001-02,5\ny,2001-01,6\nx,2001-01,7\n") << guess << "b"
            << QStringList {"2001-01", "2001-02"} << QStringList {"x", "y"}
            << Values {{7, 5}, {6, 0}} << QVector<int> {0, 0};
    // Amount and When both hold numbers, so their content alone does not tell values from times.
    QTest::newRow("long, one role by name, two by content")
            << QByteArray("Amount;When;Who\n5;2;B\n6;1;A\n7;2;A\n") << guess << "When"
            << QStringList {"1", "2"} << QStringList {"A", "B"} << Values {{6, 7}, {0, 5}}
            << QVector<int> {0, 1};
    // Long form needs a column of names. Without one, each column after the time is a layer.
    QTest::newRow("three numeric columns stay wide")
            << QByteArray("Year,Total,Comedy\n2001,5,6\n2002,7,8\n") << guess << "Year" << years
            << QStringList {"Comedy", "Total"} << Values {{6, 8}, {5, 7}} << QVector<int> {0, 0};
    // Year and Month both suit the time, so the table is not taken for long form. The first
    // becomes the time and Month an ordinary layer.
    QTest::newRow("two headers naming one role stay wide")
            << QByteArray("Year,Month,Sales\n2001,1,6\n2002,1,8\n") << guess << "Year" << years
            << QStringList {"Month", "Sales"} << Values {{1, 1}, {6, 8}} << QVector<int> {0, 0};
    // A comma can be a decimal sign only where it does not delimit. Whole numbers such as 4 may
    // stand beside such values.
    QTest::newRow("decimal commas with semicolons")
            << QByteArray("year;Alpha;Beta\n2001;1,5;2,25\n2002;3,5;4\n") << guess << "year"
            << years << QStringList {"Alpha", "Beta"} << Values {{1.5, 3.5}, {2.25, 4}}
            << QVector<int> {0, 0};
    // A comma is not a thousands separator: 1,000 is 1 with three decimals, and ,5 is 0.5.
    QTest::newRow("decimal comma with tabs, 1,000 being one")
            << QByteArray("t\tA\n1\t1,000\n2\t,5\n") << guess << "t" << QStringList {"1", "2"}
            << QStringList {"A"} << Values {{1, 0.5}} << QVector<int> {0};
    // The time column need not come first. The columns on both sides of it become layers, and
    // sorting by date swaps the two rows.
    QTest::newRow("time column named after the first")
            << QByteArray("Alpha,date,Beta\n1,2001-01-02,2\n3,2001-01-01,4\n") << guess << "date"
            << QStringList {"2001-01-01", "2001-01-02"} << QStringList {"Alpha", "Beta"}
            << Values {{3, 1}, {4, 2}} << QVector<int> {0, 0};
    // Blanks count as empty, so the row with two of them is skipped as well. None of these rows
    // yields a time point with an empty label.
    QTest::newRow("rows of empty cells skipped")
            << QByteArray("Year,A,B\n,,\n2001,1,2\n , ,\n2002,3,4\n,,\n") << guess << "Year"
            << years << QStringList {"A", "B"} << Values {{1, 3}, {2, 4}} << QVector<int> {0, 0};
    QTest::newRow("row of empty cells in long form skipped")
            << QByteArray("Entity,Year,Deaths\nFlood,2001,5\n,,\nFlood,2002,6\n") << guess << "Year"
            << years << QStringList {"Flood"} << Values {{5, 6}} << QVector<int> {0};
    // Words for a missing value are accepted in any case and with blanks around them. They read as
    // 0 like an empty cell, so A starts only at its 2, at index 1.
    QTest::newRow("missing values are 0 and start no layer")
            << QByteArray("Year,A,B\n2001,NA,1\n2002,2, n/a \n2003,null,NaN\n2004,-,3\n") << guess
            << "Year" << QStringList {"2001", "2002", "2003", "2004"} << QStringList {"A", "B"}
            << Values {{0, 2, 0, 0}, {1, 0, 0, 3}} << QVector<int> {1, 0};
    // Fire has no value but remains a layer of zeros, starting at the last index. Flood starts at
    // 2002, since NA does not count as a start.
    QTest::newRow("missing value in long form starts no series")
            << QByteArray("Entity,Year,Deaths\nFlood,2001,NA\nFlood,2002,6\nFire,2001,N/A\n")
            << guess << "Year" << years << QStringList {"Fire", "Flood"} << Values {{0, 0}, {0, 6}}
            << QVector<int> {1, 1};
    QTest::newRow("UTF-16 little-endian with byte order mark")
            << utf16(QStringLiteral("Year\tZ\u00FCrich\n2001\t1\n2002\t2\n"), false) << guess
            << "Year" << years << QStringList {QStringLiteral("Z\u00FCrich")} << Values {{1, 2}}
            << QVector<int> {0};
    // The row of 2003 follows the NUL and must not appear.
    QTest::newRow("UTF-16 big-endian ends at a NUL")
            << utf16(QStringLiteral("Year,A\n2001,1\n2002,2\n") + QChar(0) + "2003,3\n", true)
            << guess << "Year" << years << QStringList {"A"} << Values {{1, 2}} << QVector<int> {0};
    // Without named columns this table is refused for its weather column, as a row of
    // reportsError_data shows. Three names do not force long form: the two after the date hold
    // numbers, so each is a layer.
    QTest::newRow("named columns pick a wide table's layers")
            << QByteArray("date,precipitation,temp_max,wind,weather\n2012-01-01,0,12.8,4.7,"
                          "drizzle\n2012-01-02,10.9,10.6,4.5,rain\n")
            << QStringList {"date", "precipitation", "wind"} << "date"
            << QStringList {"2012-01-01", "2012-01-02"} << QStringList {"precipitation", "wind"}
            << Values {{0, 10.9f}, {4.7f, 4.5f}} << QVector<int> {0, 0};
    QTest::newRow("two named columns read wide")
            << QByteArray("T,A,B\n1,2,3\n2,4,5\n") << QStringList {"T", "B"} << "T"
            << QStringList {"1", "2"} << QStringList {"B"} << Values {{3, 5}} << QVector<int> {0};
    // Names match headers whatever their case, and the time header is reported as the file spells
    // it. S holds text, so its entries become the layers; note is ignored. The labels b and a are
    // plain and keep their order.
    QTest::newRow("named columns read long form among others")
            << QByteArray("note,S,T,V\nn,x,b,1\nn,x,a,2\nm,y,a,3\n") << QStringList {"t", "s", "v"}
            << "T" << QStringList {"b", "a"} << QStringList {"x", "y"} << Values {{1, 2}, {0, 3}}
            << QVector<int> {0, 1};
}

void tst_TableReader::readsTable()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, columns);
    QFETCH(QString, timeHeader);
    QFETCH(QStringList, timeLabels);
    QFETCH(QStringList, names);
    QFETCH(Values, values);
    QFETCH(QVector<int>, firstIndices);

    const QString path = write(content);
    DataSet data;
    LoadReport report;
    // The report is checked after success too, as a load that works must leave its error empty.
    QVERIFY(DataLoader().LoadFile(path, data, report, columns));

    QCOMPARE(report.error, QString());
    QCOMPARE(data.source, path);
    QCOMPARE(data.timeHeader, timeHeader);
    QCOMPARE(data.timeLabels, timeLabels);
    QCOMPARE(data.count, timeLabels.size());
    QStringList actualNames;
    Values actualValues;
    QVector<int> actualFirstIndices;
    QVector<int> indices;
    for (const Layer &layer : qAsConst(data.layers)) {
        actualNames.append(layer.name);
        actualValues.append(layer.values);
        actualFirstIndices.append(layer.firstIndex);
        indices.append(layer.index);
    }
    QCOMPARE(actualNames, names);
    QCOMPARE(actualValues, values);
    QCOMPARE(actualFirstIndices, firstIndices);
    // The index of a layer must equal its position once the layers are sorted by name: 0, 1, 2 and
    // so on.
    QVector<int> masterOrder(names.size());
    std::iota(masterOrder.begin(), masterOrder.end(), 0);
    QCOMPARE(indices, masterOrder);
}

void tst_TableReader::reportsError_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("line");

    const QStringList guess;
    // The blank line below the header is not a data row.
    QTest::newRow("header without data rows")
            << QByteArray("Year,A\n\n") << guess << "line 1: the header has no data rows below it"
            << 1;
    QTest::newRow("too few fields") << QByteArray("Year,A,B\n2001,1,2\n\n2002,1\n") << guess
                                    << "line 4: 2 fields where the header has 3" << 4;
    QTest::newRow("too many fields") << QByteArray("Year,A\n2001,1,2\n") << guess
                                     << "line 2: 3 fields where the header has 2" << 2;
    QTest::newRow("decimal comma beside a decimal point")
            << QByteArray("Year;Drama;Comedy\n\"2001\n\";1.5;2\n2002;3;12,5\n") << guess
            << "line 4, column \"Comedy\": \"12,5\" is not a number" << 4;
    QTest::newRow("decimal comma where a comma delimits")
            << QByteArray("Year,Drama\n2001,\"12,5\"\n") << guess
            << "line 2, column \"Drama\": \"12,5\" is not a number" << 2;
    QTest::newRow("two decimal commas") << QByteArray("Year;A\n2001;1,000,5\n") << guess
                                        << "line 2, column \"A\": \"1,000,5\" is not a number" << 2;
    QTest::newRow("decimal comma and point in one value")
            << QByteArray("Year;A\n2001;1.000,5\n") << guess
            << "line 2, column \"A\": \"1.000,5\" is not a number" << 2;
    // Time, text and numbers could also be a long table. Cells such as $12 and 13% must be
    // reported as mistyped numbers, not turned into layers with those names.
    QTest::newRow("typos in a wide table of three columns")
            << QByteArray("year,Alpha,Beta\n2001,$12,7\n2002,13%,8\n") << guess
            << "line 2, column \"Alpha\": \"$12\" is not a number" << 2;
    // For a column of words the message adds how to choose columns, which the mistyped numbers
    // above do not get.
    QTest::newRow("column of text in a wide table")
            << QByteArray("date,precipitation,temp_max,wind,weather\n2012-01-01,0,12.8,4.7,"
                          "drizzle\n2012-01-02,10.9,10.6,4.5,rain\n2012-01-03,0.8,11.7,2.3,rain\n")
            << guess
            << "line 2, column \"weather\": \"drizzle\" is not a number; choose the columns to "
               "draw with --columns TIME,LAYER,\u2026"
            << 2;
    // Common number parsers accept inf, so it has to be ruled out explicitly.
    QTest::newRow("word as a value") << QByteArray("Year,A\n2001,inf\n") << guess
                                     << "line 2, column \"A\": \"inf\" is not a number" << 2;
    // A float ends near 3.4e38. The text is a proper number, so the message speaks of its range.
    QTest::newRow("value beyond a float") << QByteArray("Year,A\n2001,1e39\n") << guess
                                          << "line 2, column \"A\": \"1e39\" is out of range" << 2;
    QTest::newRow("long form value not a number")
            << QByteArray("Entity,Year,Deaths\nFlood,2001,5\nFlood,2002,many\n") << guess
            << "line 3, column \"Deaths\": \"many\" is not a number" << 3;
    // In wide form a time may occur only once, and the message names both lines. In long form,
    // repeated times are normal.
    QTest::newRow("repeated time label in wide form")
            << QByteArray("Year,A\n2001,1\n2002,1\n2001,3\n") << guess
            << "line 4, column \"Year\": time \"2001\" is already on line 2" << 4;
    QTest::newRow("named column missing")
            << QByteArray("T,S,V\n1,a,2\n") << QStringList {"T", "Series", "V"}
            << "line 1: no column \"Series\" in the header" << 1;
    // Case does not matter in column names, so s and S are the same column.
    QTest::newRow("column named twice")
            << QByteArray("T,S,V\n1,a,2\n") << QStringList {"T", "s", "S"}
            << "line 1: column \"S\" is named twice" << 1;
    QTest::newRow("one column name") << QByteArray("T,S,V\n1,a,2\n") << QStringList {"T"}
                                     << "line 1: name the time column and at least one more" << 1;
    // The line reported is the one where the quote opens; the field itself runs to the end of the
    // file.
    QTest::newRow("quote left open") << QByteArray("Year,A\n2001,1\n2002,\"2\n2003,3\n") << guess
                                     << "line 3: a quoted field is not closed" << 3;
    // The label holds a placeholder of QString::arg. It must appear in the message as it is, and
    // no later argument may be put in its place.
    QTest::newRow("placeholders in a repeated time label")
            << QByteArray("Year,A\na%1,1\nb,2\na%1,3\n") << guess
            << "line 4, column \"Year\": time \"a%1\" is already on line 2" << 4;
    // Control characters are written as escapes, which keeps the message on one line. The line
    // number is that of the row's start.
    QTest::newRow("quoted cell with a line break and a tab")
            << QByteArray("Year,A\n2001,\"1\n2\t3\x01\"\n") << guess
            << "line 2, column \"A\": \"1\\n2\\t3\\x01\" is not a number" << 2;
    // Only the first 60 characters are quoted, followed by an ellipsis, so a huge cell cannot make
    // a huge message.
    QTest::newRow("cell of 10 MB")
            << QByteArray("Year,A\n2001,") + QByteArray(10 * 1000 * 1000, 'x') + "\n"
            << guess
            << "line 2, column \"A\": \"" + QString(60, QLatin1Char('x'))
                    + "\u2026\" is not a number"
            << 2;
    QTest::newRow("header with a line break")
            << QByteArray("Year,\"A\nB\"\n2001,x\n") << guess
            << "line 3, column \"A\\nB\": \"x\" is not a number" << 3;
}

void tst_TableReader::reportsError()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, columns);
    QFETCH(QString, error);
    QFETCH(int, line);

    const QString path = write(content);
    DataSet data;
    // Earlier content, which the failed load must not change in any of these parts.
    data.source = QStringLiteral("previous");
    data.count = 3;
    data.timeLabels = QStringList {"x"};
    data.layers.append(Layer());
    // Has to be set before the load: the test then expects this very warning, path and message
    // together, and fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(path + ": " + error));
    LoadReport report;
    QVERIFY(!DataLoader().LoadFile(path, data, report, columns));

    QCOMPARE(report.error, error);
    QCOMPARE(report.errorLine, line);
    QCOMPARE(data.source, QStringLiteral("previous"));
    QCOMPARE(data.count, 3);
    QCOMPARE(data.timeLabels, QStringList {"x"});
    QCOMPARE(data.layers.size(), 1);
}

void tst_TableReader::dispatchesByFirstLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("timeHeader");
    QTest::addColumn<QString>("error");

    const QString neither = QStringLiteral(
            "The file is neither a data file (first line #CORVELLA) nor a table (a first line "
            "with commas, semicolons or tabs).");
    QTest::newRow("data file") << QByteArray("#CORVELLA\n\"A,1\";\"B,2\"\n") << true << 1
                               << QString() << QString();
    QTest::newRow("data file with byte order mark and CRLF")
            << QByteArray("\xEF\xBB\xBF#CORVELLA\r\n\"A,1\"\r\n\"A,2\"\r\n") << true << 2
            << QString() << QString();
    // The data file header must be the entire first line. With a semicolon after it, the line is a
    // table header whose time column is called #CORVELLA.
    QTest::newRow("data file header with a delimiter after it")
            << QByteArray("#CORVELLA;x\n1;2\n") << true << 1 << "#CORVELLA" << QString();
    QTest::newRow("UTF-16 data file") << utf16(QStringLiteral("#CORVELLA\r\n\"A,1\"\r\n"), false)
                                      << true << 1 << QString() << QString();
    QTest::newRow("empty file") << QByteArray() << false << 0 << QString()
                                << QStringLiteral("The file is empty.");
    // Only the first line decides; the comma on the second does not make this a table.
    QTest::newRow("first line without delimiter")
            << QByteArray("Year\n2001,1\n") << false << 0 << QString() << neither;
    QTest::newRow("delimiter only inside quotes")
            << QByteArray("\"Year,A\"\n2001,1\n") << false << 0 << QString() << neither;
    // The length is given because the text would otherwise end at the NUL. All 15 bytes reach the
    // file, and the comma after the NUL must not count as a delimiter.
    QTest::newRow("delimiter after a NUL byte")
            << QByteArray("Year\0,A\n2001,1\n", 15) << false << 0 << QString() << neither;
    // A trailing blank makes it a different line, and without a delimiter it is no table either.
    QTest::newRow("data file header with a blank after it")
            << QByteArray("#CORVELLA \n\"A,1\"\n") << false << 0 << QString() << neither;
}

void tst_TableReader::dispatchesByFirstLine()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    QFETCH(int, count);
    QFETCH(QString, timeHeader);
    QFETCH(QString, error);

    // The name gives no hint of the format, so the content alone has to decide.
    const QString path = write(content, QStringLiteral("any.txt"));
    DataSet data;
    LoadReport report;
    QCOMPARE(DataLoader().LoadFile(path, data, report), loaded);

    QCOMPARE(report.error, error);
    // These errors concern the whole file, so no line is given; a load that works leaves 0 as
    // well.
    QCOMPARE(report.errorLine, 0);
    QCOMPARE(data.count, count);
    QCOMPARE(data.timeHeader, timeHeader);
    QCOMPARE(data.source, loaded ? path : QString());
}

void tst_TableReader::countsMissingValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("firstLine");

    QTest::newRow("none, empty cells are not counted")
            << QByteArray("Year,A\n2001,\n2002,1\n") << 0 << 0;
    QTest::newRow("wide, in any case and with blanks")
            << QByteArray("Year,A,B\n2001,1,2\n2002,NA, nan \n2003,-,N/a\n") << 4 << 3;
    QTest::newRow("long, after an empty line")
            << QByteArray("Entity,Year,Deaths\n\nFlood,2001,null\nFlood,2002,1\n") << 1 << 3;
}

void tst_TableReader::countsMissingValues()
{
    QFETCH(QByteArray, content);
    QFETCH(int, missing);
    QFETCH(int, firstLine);

    DataSet data;
    LoadReport report;
    QVERIFY(DataLoader().LoadFile(write(content), data, report));
    QCOMPARE(report.missingValues, missing);
    QCOMPARE(report.firstMissingLine, firstLine);
}

// One data set goes through several loads here, since labels left over from a table would be wrong
// for content that has none. Both a data file and random data must clear them.
void tst_TableReader::dataFileAfterTableHasNoTimeLabels()
{
    DataSet data;
    LoadReport report;
    DataLoader loader;
    QVERIFY(loader.LoadFile(write("Year,A\n2001,1\n"), data, report));
    QCOMPARE(data.timeLabels, QStringList {"2001"});

    QVERIFY(loader.LoadFile(write("#CORVELLA\n\"A,1\"\n", QStringLiteral("data.dat")), data,
                            report));
    QCOMPARE(data.timeLabels, QStringList());
    QCOMPARE(data.timeHeader, QString());

    // The table is loaded again so that there are labels for the random data to clear.
    QVERIFY(loader.LoadFile(write("Year,A\n2001,1\n"), data, report));
    loader.GenerateRandomData(data);
    QCOMPARE(data.timeLabels, QStringList());
    QCOMPARE(data.timeHeader, QString());
}

void tst_TableReader::disasterSampleIsLongTable()
{
    // Looks the sample up relative to this source file, so the test does not depend on the
    // directory it is started in.
    const QString path = QFINDTESTDATA("../../data/disasters.csv");
    DataSet data;
    LoadReport report;
    QVERIFY(DataLoader().LoadFile(path, data, report));

    QCOMPARE(data.timeHeader, QStringLiteral("Year"));
    // 1900 to 2017 are 118 years, so one of them has no row in the file; time points come from the
    // rows, and gaps are not filled.
    QCOMPARE(data.count, 117);
    QCOMPARE(data.timeLabels.first(), QStringLiteral("1900"));
    QCOMPARE(data.timeLabels.last(), QStringLiteral("2017"));
    QStringList names;
    for (const Layer &layer : qAsConst(data.layers))
        names.append(layer.name);
    // The names come from the cells of one column, which shows that the long form was recognized,
    // and they are in order of name.
    QCOMPARE(names,
             (QStringList {"Drought", "Earthquake", "Epidemic", "Extreme temperature",
                           "Extreme weather", "Flood", "Landslide", "Mass movement (dry)",
                           "Volcanic activity", "Wildfire"}));
    // The first row of the file: drought deaths in 1900.
    QCOMPARE(data.layers.first().values.first(), 1261000.0f);
}

QTEST_GUILESS_MAIN(tst_TableReader)
#include "tst_tablereader.moc"
