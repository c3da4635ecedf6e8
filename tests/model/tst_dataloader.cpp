/*
 * Runs DataLoader::LoadData on fixture files and on small files written into a temporary
 * directory, then checks the resulting DataSet, the LoadReport and the messages logged. Most rules
 * are table driven: a slot ending in _data fills rows, and its partner fetches one row per run,
 * loads the bytes and compares. Failure tests start from a filled data set and keep a copy,
 * because a failed load must leave the target as it was. The loader, the directory and the file
 * counter are shared by the tests, and initTestCase must pass before a file can be written.
 */
#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/loadreport.h"

#include "loadedcontent.h"

#include <QtTest>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Returns an empty array when the file cannot be opened. The caller notices this by looking for a
// line feed in the bytes.
QByteArray readFixture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Adds to compareContent the fields that differ between two loads of equal text or that a load
// leaves alone. A failing QCOMPARE returns from this helper and not from the test that called it.
void compareWhole(const DataSet &actual, const DataSet &expected)
{
    compareContent(actual, expected);
    // A failure inside compareContent does not unwind to here, so the flag is asked before
    // comparing on.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(actual.source, expected.source);
    // The entries are pointers, so this compares addresses. It holds for an untouched copy because
    // both sets still share one layer buffer.
    QCOMPARE(actual.drawOrder, expected.drawOrder);
    QCOMPARE(actual.totals, expected.totals);
}

// Collects the warnings logged while it lives, so that a test can also see that none came.
class WarningRecorder
{
public:
    WarningRecorder() { previous = qInstallMessageHandler(record); }
    ~WarningRecorder() { qInstallMessageHandler(previous); }
    // Static because the message handler is a plain function without an object. The list outlives
    // the recorder, so it can be read afterwards but must be cleared before the next use.
    static QStringList warnings;

private:
    // Drops messages of other types and passes nothing on to the previous handler, so the log
    // stays silent while a recorder lives.
    static void record(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            warnings.append(text);
    }
    QtMessageHandler previous;
};
QStringList WarningRecorder::warnings;

} // namespace

// Qt Test runs initTestCase first and then the test slots, calling each _data slot before its
// partner. A new table therefore needs a slot with the partner's exact name plus _data.
class TestDataLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void logsLoadingMessage();
    void loadsTwoLineExample();
    void lineEndsAndByteOrderMark_data();
    void lineEndsAndByteOrderMark();
    void rejectsMissingHeader_data();
    void rejectsMissingHeader();
    void failsOnUnopenableFile_data();
    void failsOnUnopenableFile();
    void loadsHeaderOnly();
    void replacesPreviousLayers();
    void lineAndFieldRules_data();
    void lineAndFieldRules();
    void valueConversion_data();
    void valueConversion();
    void derivedAttributes_data();
    void derivedAttributes();
    void countsUnreadableValues_data();
    void countsUnreadableValues();

private:
    QString writeFile(const QByteArray &bytes);
    QString writeData(const QByteArray &lines) { return writeFile("#CORVELLA\n" + lines); }
    DataSet loadedExample();

    DataLoader loader;
    QTemporaryDir dir;
    // Numbers the written files, the first being written1.dat, so that no row overwrites the file
    // of an earlier one.
    int written = 0;
};

void TestDataLoader::initTestCase()
{
    // When this fails Qt Test runs none of the test functions, so writeFile can rely on the
    // directory.
    QVERIFY(dir.isValid());
}

QString TestDataLoader::writeFile(const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("written%1.dat").arg(++written));
    QFile file(path);
    // QVERIFY cannot be used in a function that returns a value, so a failed or short write aborts
    // the whole run. The file is closed when it goes out of scope, before the caller hands the
    // path to the loader.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A data set as a redraw leaves it, so that untouched drawOrder and totals can be checked too.
DataSet TestDataLoader::loadedExample()
{
    DataSet data;
    loader.LoadData(QFINDTESTDATA("data/two_lines.dat"), data);
    double xStep = 0.0;
    double yScale = 0.0;
    // Fills totals, and the next call fills drawOrder. With both left empty, a failed load that
    // cleared them would go unnoticed. The two scales are not needed here.
    data.computeTotals(xStep, yScale);
    data.resetDrawOrder();
    return data;
}

void TestDataLoader::logsLoadingMessage()
{
    const QString path = QFINDTESTDATA("data/two_lines.dat");
    // Must be registered before the load. The test fails if the message does not come, and the
    // text has to match exactly, with two blanks after the colon and quotes around the path.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Loading file:  \"%1\"").arg(path)));
    DataSet data;
    QVERIFY(loader.LoadData(path, data));
}

void TestDataLoader::loadsTwoLineExample()
{
    const QString path = QFINDTESTDATA("data/two_lines.dat");
    DataSet data;
    // A marker that the load has to leave in place; it is checked again at the end.
    data.totals = {7.0f};
    QVERIFY(loader.LoadData(path, data));

    QCOMPARE(data.source, path);
    QCOMPARE(data.count, 2);
    QCOMPARE(data.layers.size(), 2);

    const Layer &a = data.layers.at(0);
    QCOMPARE(a.name, QStringLiteral("A"));
    QCOMPARE(a.values, QVector<float>({1.0f, 3.0f}));
    QCOMPARE(a.firstIndex, 0);
    QCOMPARE(a.lastIndex, 1);
    QCOMPARE(a.maxValue, 3.0f);
    QCOMPARE(a.maxIndex, 1);
    QCOMPARE(a.volatility, 2.0f);
    QCOMPARE(a.sum, 4.0f);
    QCOMPARE(a.index, 0);

    const Layer &b = data.layers.at(1);
    QCOMPARE(b.name, QStringLiteral("B"));
    // The 0 at time point 1 does not extend the layer: lastIndex stays 0, and the drop from 5 to 0
    // adds nothing to volatility.
    QCOMPARE(b.values, QVector<float>({5.0f, 0.0f}));
    QCOMPARE(b.firstIndex, 0);
    QCOMPARE(b.lastIndex, 0);
    QCOMPARE(b.maxValue, 5.0f);
    QCOMPARE(b.maxIndex, 0);
    QCOMPARE(b.volatility, 0.0f);
    QCOMPARE(b.sum, 5.0f);
    QCOMPARE(b.index, 1);

    for (const Layer &layer : data.layers) {
        QVERIFY(!layer.color.isValid());
        QVERIFY(layer.path.isEmpty());
        QCOMPARE(layer.labelPos, QPointF(0, 0));
    }

    // Each range spans both layers: volatility runs from 0 (B) to 2 (A), and the sum from 4 (A) to
    // 5 (B).
    QCOMPARE(data.minFirstIndex, 0);
    QCOMPARE(data.maxFirstIndex, 0);
    QCOMPARE(data.minVolatility, 0.0f);
    QCOMPARE(data.maxVolatility, 2.0f);
    QCOMPARE(data.minSum, 4.0f);
    QCOMPARE(data.maxSum, 5.0f);
    QVERIFY(data.drawOrder.isEmpty());
    QCOMPARE(data.totals, QVector<float>({7.0f}));
}

// The combination of no mark and plain LF is left out because it is the fixture that the others
// are compared with.
void TestDataLoader::lineEndsAndByteOrderMark_data()
{
    QTest::addColumn<bool>("bom");
    QTest::addColumn<bool>("crlf");

    QTest::newRow("CRLF line ends") << false << true;
    QTest::newRow("byte order mark and LF line ends") << true << false;
    QTest::newRow("byte order mark and CRLF line ends") << true << true;
}

void TestDataLoader::lineEndsAndByteOrderMark()
{
    QFETCH(bool, bom);
    QFETCH(bool, crlf);

    const QString plainPath = QFINDTESTDATA("data/two_lines.dat");
    QByteArray bytes = readFixture(plainPath);
    // Guards against an unreadable fixture and makes sure that the CRLF rows really change
    // something.
    QVERIFY(bytes.contains('\n'));
    if (crlf)
        bytes.replace("\n", "\r\n");
    if (bom)
        bytes.prepend("\xEF\xBB\xBF");

    DataSet plain;
    QVERIFY(loader.LoadData(plainPath, plain));
    DataSet variant;
    QVERIFY(loader.LoadData(writeFile(bytes), variant));
    // Compares content only, since the two sets come from different paths and their source
    // differs.
    compareContent(variant, plain);
}

// The header must match exactly, including case and trailing blanks. One byte order mark is
// skipped but a second one counts as text, and a NUL as first byte leaves no text at all.
void TestDataLoader::rejectsMissingHeader_data()
{
    QTest::addColumn<QString>("fixture");

    QTest::newRow("header in lower case") << "data/header_lowercase.dat";
    QTest::newRow("header with a trailing blank") << "data/header_trailing_blank.dat";
    QTest::newRow("empty file") << "data/empty.dat";
    QTest::newRow("first byte NUL") << "data/nul_first.dat";
    QTest::newRow("data lines without header") << "data/no_header.dat";
    QTest::newRow("second byte order mark before the header") << "data/double_bom.dat";
}

void TestDataLoader::rejectsMissingHeader()
{
    QFETCH(QString, fixture);

    const QString path = QFINDTESTDATA(fixture);
    // QFINDTESTDATA gives an empty string for a missing fixture. Stopping here reports that,
    // instead of a puzzling error text further down.
    QVERIFY(!path.isEmpty());
    DataSet data = loadedExample();
    const DataSet before = data;

    LoadReport report;
    QVERIFY(!loader.LoadData(path, data, report));
    compareWhole(data, before);
    QCOMPARE(report.error, QStringLiteral("The file has no valid #CORVELLA header."));
}

// The reasons are the system's own error texts as Unix words them, so these rows depend on the
// platform.
void TestDataLoader::failsOnUnopenableFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << dir.filePath(QStringLiteral("missing.dat"))
                                  << "No such file or directory";
    QTest::newRow("directory") << dir.path() << "Is a directory";

    const QString locked = writeData("\"A,1\"\n");
    // Read permission is taken away only after the content has been written. The owner keeps write
    // permission, so reading is what fails.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    QTest::newRow("no read permission") << locked << "Permission denied";
}

void TestDataLoader::failsOnUnopenableFile()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);

    QFile probe(path);
    // Some users, such as root, can read the file in spite of its permissions, and then there is
    // no failure to test. The isFile check limits the skip to that row, as the other two paths are
    // a missing file and a directory.
    if (QFileInfo(path).isFile() && probe.open(QIODevice::ReadOnly))
        QSKIP("this user reads files without read permission");

    DataSet data = loadedExample();
    const DataSet before = data;
    // Passing both strings in one arg call replaces them in a single pass, so a percent sign in
    // the path is not taken for a placeholder. The warning names the path, while report.error
    // holds the bare reason.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("Could not load \"%1\": %2").arg(path, reason)));
    LoadReport report;
    QVERIFY(!loader.LoadData(path, data, report));
    compareWhole(data, before);
    QCOMPARE(report.error, reason);
}

// A header without data lines is a valid file. The load succeeds and replaces the filled set with
// an empty one.
void TestDataLoader::loadsHeaderOnly()
{
    const QString path = QFINDTESTDATA("data/header_only.dat");
    DataSet data = loadedExample();
    QVERIFY(loader.LoadData(path, data));

    QCOMPARE(data.source, path);
    QCOMPARE(data.count, 0);
    QVERIFY(data.layers.isEmpty());
    // With no layers the ranges keep their start values, so each minimum is larger than its
    // maximum. FLT_MIN is the smallest positive normal float, not the most negative one.
    QCOMPARE(data.minFirstIndex, INT_MAX);
    QCOMPARE(data.maxFirstIndex, INT_MIN);
    QCOMPARE(data.minVolatility, FLT_MAX);
    QCOMPARE(data.maxVolatility, FLT_MIN);
    QCOMPARE(data.minSum, FLT_MAX);
    QCOMPARE(data.maxSum, FLT_MIN);
}

void TestDataLoader::replacesPreviousLayers()
{
    const QString path = QFINDTESTDATA("data/other.dat");
    DataSet data = loadedExample();
    QVERIFY(loader.LoadData(path, data));

    QCOMPARE(data.source, path);
    QCOMPARE(data.count, 1);
    // Layers left over from the first load would make this four.
    QCOMPARE(data.layers.size(), 2);
    QCOMPARE(data.layers.at(0).name, QStringLiteral("C"));
    QCOMPARE(data.layers.at(1).name, QStringLiteral("D"));
    QCOMPARE(data.minSum, 2.0f);
    QCOMPARE(data.maxSum, 7.0f);
}

// Each row gives the data lines, the expected number of time points, and the values and sum of the
// one layer to look up. A field loses one character at each end, its name runs to the first comma
// and its value starts after the last one.
void TestDataLoader::lineAndFieldRules_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<float>("sum");

    QTest::newRow("letter as value text")
            << QByteArray("\"A,1\"\n\"A,x\"\n") << 2 << "A" << QVector<float> {1, -1} << 0.0f;
    // The semicolon opens a second, empty field. It becomes a layer with an empty name and the
    // value -1.
    QTest::newRow("trailing semicolon")
            << QByteArray("\"A,1\";\n") << 1 << "" << QVector<float> {-1} << -1.0f;
    // An empty line still takes a time point and holds one empty field, so the unnamed layer gets
    // -1 at index 1 and 0 elsewhere.
    QTest::newRow("empty line between data lines")
            << QByteArray("\"A,1\"\n\n\"A,2\"\n") << 3 << "" << QVector<float> {0, -1, 0} << -1.0f;
    // Two empty fields fall into the same unnamed layer. The value is overwritten and stays -1,
    // while the sum adds up to -2.
    QTest::newRow("lone semicolon") << QByteArray(";\n") << 1 << "" << QVector<float> {-1} << -2.0f;
    QTest::newRow("fields of one and two characters")
            << QByteArray("x;\"\"\n") << 1 << "" << QVector<float> {-1} << -2.0f;
    // The later value 2 replaces the 1 in values, but the sum counts both: 1 + 2 = 3.
    QTest::newRow("same name twice on a line")
            << QByteArray("\"A,1\";\"A,2\"\n") << 1 << "A" << QVector<float> {2} << 3.0f;
    QTest::newRow("layer missing from a line") << QByteArray("\"A,1\";\"B,2\"\n\"B,3\"\n") << 2
                                               << "A" << QVector<float> {1, 0} << 1.0f;
    QTest::newRow("name with commas")
            << QByteArray("\"Smith, John,7\"\n") << 1 << "Smith" << QVector<float> {7} << 7.0f;
    QTest::newRow("name taken untrimmed")
            << QByteArray("\" A ,3\"\n") << 1 << " A " << QVector<float> {3} << 3.0f;
    // The blank is the first character of the field and is cut in place of the quote, which leaves
    // the name with a leading quote.
    QTest::newRow("blank after semicolon keeps the opening quote")
            << QByteArray("\"A,1\"; \"B,2\"\n") << 1 << "\"B" << QVector<float> {2} << 2.0f;
    // Without a comma the whole body serves as both name and value.
    QTest::newRow("body without comma")
            << QByteArray("\"12\"\n") << 1 << "12" << QVector<float> {12} << 12.0f;
    QTest::newRow("last line without terminator")
            << QByteArray("\"A,1\"\n\"A,2\"") << 2 << "A" << QVector<float> {1, 2} << 3.0f;
    // One CR is dropped together with the LF. The other is cut as the last character of the field,
    // so the value text keeps its closing quote and cannot be read.
    QTest::newRow("second CR before LF stays in the line")
            << QByteArray("\"A,1\"\r\r\n") << 1 << "A" << QVector<float> {-1} << -1.0f;
    // Both entries form one field. Its name ends at the first comma and its value follows the
    // last, which gives A with 2 at a single time point.
    QTest::newRow("lone CR does not end a line")
            << QByteArray("\"A,1\"\r\"A,2\"\n") << 1 << "A" << QVector<float> {2} << 2.0f;
    // QByteArrayLiteral keeps the bytes behind the NUL, where a QByteArray built from a plain
    // literal would end at it and the row would test nothing.
    QTest::newRow("text ends at a NUL byte") << QByteArrayLiteral("\"A,1\"\n\"A,2\"\0\n\"A,3\"\n")
                                             << 2 << "A" << QVector<float> {1, 2} << 3.0f;
    QTest::newRow("UTF-8 name") << QByteArray("\"Z\xC3\xBCrich,4\"\n") << 1
                                << QStringLiteral("Z\u00FCrich") << QVector<float> {4} << 4.0f;
    QTest::newRow("invalid UTF-8 becomes a replacement character")
            << QByteArray("\"\xFF,5\"\n") << 1 << QStringLiteral("\uFFFD") << QVector<float> {5}
            << 5.0f;
}

void TestDataLoader::lineAndFieldRules()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, count);
    QFETCH(QString, name);
    QFETCH(QVector<float>, values);
    QFETCH(float, sum);

    DataSet data;
    QVERIFY(loader.LoadData(writeData(lines), data));
    QCOMPARE(data.count, count);
    const auto layer = std::find_if(data.layers.cbegin(), data.layers.cend(),
                                    [&](const Layer &l) { return l.name == name; });
    // Stops before the end iterator is dereferenced, and prints the name that was not found.
    QVERIFY2(layer != data.layers.cend(), qPrintable(name));
    QCOMPARE(layer->values, values);
    QCOMPARE(layer->sum, sum);
}

// Text that gives no usable float is expected to load as -1. Unlike names, numbers may have blanks
// around them.
void TestDataLoader::valueConversion_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<float>("value");

    QTest::newRow("integer") << QByteArray("120") << 120.0f;
    QTest::newRow("decimal point") << QByteArray("75.5") << 75.5f;
    QTest::newRow("exponent") << QByteArray("1.5e3") << 1500.0f;
    QTest::newRow("minus sign") << QByteArray("-3") << -3.0f;
    QTest::newRow("plus sign") << QByteArray("+4") << 4.0f;
    QTest::newRow("blanks around the number") << QByteArray(" 12 ") << 12.0f;
    QTest::newRow("largest float") << QByteArray("3.4028234663852886e38") << FLT_MAX;
    // This lies just above FLT_MAX and would round down to it as a float. Expecting -1 means that
    // the range is judged before rounding.
    QTest::newRow("beyond the largest float") << QByteArray("3.4028235e38") << -1.0f;
    QTest::newRow("negative beyond the largest float") << QByteArray("-1e39") << -1.0f;
    QTest::newRow("double range only") << QByteArray("1e300") << -1.0f;
    // The number is valid and not zero but would become 0 as a float, so it counts as unreadable
    // instead of silently turning into zero.
    QTest::newRow("underflow to zero") << QByteArray("1e-60") << -1.0f;
    QTest::newRow("letters") << QByteArray("x") << -1.0f;
    QTest::newRow("empty") << QByteArray("") << -1.0f;
    QTest::newRow("trailing letters") << QByteArray("12abc") << -1.0f;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << -1.0f;
    QTest::newRow("inf") << QByteArray("inf") << -1.0f;
    QTest::newRow("signed infinity in capitals") << QByteArray("-INF") << -1.0f;
    QTest::newRow("plus infinity spelled out") << QByteArray("+Infinity") << -1.0f;
    QTest::newRow("nan") << QByteArray("nan") << -1.0f;
    QTest::newRow("signed nan in mixed case") << QByteArray("-NaN") << -1.0f;
}

void TestDataLoader::valueConversion()
{
    QFETCH(QByteArray, text);
    QFETCH(float, value);

    DataSet data;
    QVERIFY(loader.LoadData(writeData("\"V," + text + "\"\n"), data));
    QCOMPARE(data.layers.size(), 1);
    const float loaded = data.layers.first().values.at(0);
    QVERIFY(std::isfinite(loaded));
    QCOMPARE(loaded, value);
}

void TestDataLoader::derivedAttributes_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("firstIndex");
    QTest::addColumn<int>("lastIndex");
    QTest::addColumn<float>("maxValue");
    QTest::addColumn<int>("maxIndex");
    QTest::addColumn<float>("volatility");

    // A has the values 0, 0, 0, 40. The rise from 0 to its first value counts, hence the
    // volatility of 40.
    QTest::newRow("first named at time point 3 with 40")
            << QByteArray("\"B,1\"\n\"B,1\"\n\"B,1\"\n\"A,40\"\n") << 3 << 3 << 40.0f << 3 << 40.0f;
    // Being named is enough for firstIndex, even with the value 0. lastIndex and maxIndex both
    // fall on the 6.
    QTest::newRow("first named with zero")
            << QByteArray("\"B,1\"\n\"A,0\"\n\"A,6\"\n") << 1 << 2 << 6.0f << 2 << 6.0f;
    // No value is above zero, so maxIndex stays -1 and lastIndex is the last time point, 2,
    // although A is last named at 1.
    QTest::newRow("all values zero")
            << QByteArray("\"A,0\"\n\"A,0\"\n\"B,1\"\n") << 0 << 2 << 0.0f << -1 << 0.0f;
    // maxValue starts at 0 and negative values do not lower it. Volatility is the step from -5 to
    // -1, which is 4; the start at -5 adds no step from zero.
    QTest::newRow("only negative values")
            << QByteArray("\"A,-5\"\n\"A,-1\"\n") << 0 << 1 << 0.0f << -1 << 4.0f;
    // The earlier of two equal maxima keeps maxIndex.
    QTest::newRow("largest value twice")
            << QByteArray("\"A,7\"\n\"A,3\"\n\"A,7\"\n") << 0 << 2 << 7.0f << 0 << 4.0f;
    QTest::newRow("fall to zero after the last appearance")
            << QByteArray("\"A,50\"\n\"A,10\"\n\"B,1\"\n") << 0 << 1 << 50.0f << 0 << 40.0f;
    // The -1 put in for x does not move lastIndex, but the step from 3 to -1 counts as 4.
    QTest::newRow("unconvertible value after a positive one")
            << QByteArray("\"A,3\"\n\"A,x\"\n") << 0 << 0 << 3.0f << 0 << 4.0f;
}

void TestDataLoader::derivedAttributes()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, firstIndex);
    QFETCH(int, lastIndex);
    QFETCH(float, maxValue);
    QFETCH(int, maxIndex);
    QFETCH(float, volatility);

    DataSet data;
    QVERIFY(loader.LoadData(writeData(lines), data));
    QVERIFY(!data.layers.isEmpty());
    const Layer &a = data.layers.first();
    // Holds also for the rows whose file names B first, so the layers stand in order of name and
    // not of appearance.
    QCOMPARE(a.name, QStringLiteral("A"));
    QCOMPARE(a.firstIndex, firstIndex);
    QCOMPARE(a.lastIndex, lastIndex);
    QCOMPARE(a.maxValue, maxValue);
    QCOMPARE(a.maxIndex, maxIndex);
    QCOMPARE(a.volatility, volatility);
}

// Lines are counted from 1 with the header included, and a first line of 0 means that nothing was
// unreadable.
void TestDataLoader::countsUnreadableValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<QString>("warning");

    // The path is known only once the test has written the file. The rows therefore put the text
    // %1 back in its place, and the test fills it in with a second arg call.
    const QString one = "1 value in \"%1\" could not be read and counts as -1 (first on line %2)";
    const QString many = "%3 values in \"%1\" could not be read and count as -1 (first on line %2)";

    // A -1 that is written in the file is an ordinary value and must not be counted.
    QTest::newRow("every value readable")
            << QByteArray("#CORVELLA\n\"A,1\";\"B,-1\"\n\"A, +2.5e1 \"\n") << 0 << 0 << QString();
    QTest::newRow("header only") << QByteArray("#CORVELLA\n") << 0 << 0 << QString();
    QTest::newRow("letter on the third line")
            << QByteArray("#CORVELLA\n\"A,1\"\n\"A,x\"\n") << 1 << 3 << one.arg("%1", "3");
    QTest::newRow("empty value text")
            << QByteArray("#CORVELLA\n\"A,\"\n") << 1 << 2 << one.arg("%1", "2");
    QTest::newRow("empty line and trailing semicolon")
            << QByteArray("#CORVELLA\n\"A,1\"\n\n\"A,2\";\n") << 2 << 3 << many.arg("%1", "3", "2");
    QTest::newRow("beyond the float range, inf and nan")
            << QByteArray("#CORVELLA\n\"A,1\"\n\"A,1\"\n\"A,1e39\";\"B,inf\"\n\"C,-nan\"\n") << 3
            << 4 << many.arg("%1", "4", "3");
    QTest::newRow("underflow to zero")
            << QByteArray("#CORVELLA\n\"A,1e-60\"\n") << 1 << 2 << one.arg("%1", "2");
    QTest::newRow("byte order mark and CRLF line ends")
            << QByteArray("\xEF\xBB\xBF#CORVELLA\r\n\"A,1\"\r\n\"A,2\"\r\n\"A,?\";\"B,!\"\r\n") << 2
            << 4 << many.arg("%1", "4", "2");
    QTest::newRow("lines after a NUL byte are not read")
            << QByteArrayLiteral("#CORVELLA\n\"A,1\"\0\n\"A,x\"\n") << 0 << 0 << QString();
}

void TestDataLoader::countsUnreadableValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, unreadable);
    QFETCH(int, firstLine);
    QFETCH(QString, warning);

    const QString path = writeFile(bytes);
    DataSet data;
    LoadReport report;
    // Stale numbers show that the load resets the report, also in the rows that expect 0.
    report.unreadableValues = 9;
    report.firstUnreadableLine = 9;
    {
        // The inner block puts the previous handler back before the comparisons below.
        WarningRecorder recorder;
        WarningRecorder::warnings.clear();
        QVERIFY(loader.LoadData(path, data, report));
    }
    QCOMPARE(report.unreadableValues, unreadable);
    QCOMPARE(report.firstUnreadableLine, firstLine);
    QCOMPARE(report.error, QString());
    // An empty list demands that no warning at all was logged.
    const QStringList expected
            = warning.isEmpty() ? QStringList() : QStringList {warning.arg(path)};
    QCOMPARE(WarningRecorder::warnings, expected);
}

QTEST_GUILESS_MAIN(TestDataLoader)
#include "tst_dataloader.moc"
