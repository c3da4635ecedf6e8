/*
 * Tests how DataLoader deals with input other than a complete, unchanging text file: pipes,
 * devices, files that change during the load, NUL bytes and content larger than the memory
 * allowed. Helpers build data files and tables of known size, and the test class puts them into
 * its temporary directory or makes a named pipe there. LoadFile then fills a DataSet and a
 * LoadReport, whose text is compared with the exact message expected. LoadLimits carries a test's
 * conditions into the load: a hook, a memory limit or a demand for regular files. The last test
 * asks LoadSize directly and needs no file.
 */
#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/loadlimits.h"
#include "model/loadreport.h"

#include "loadedcontent.h"

#include <QtTest>

#include <sys/stat.h>

#include <thread>

namespace {

// Compared as a whole, so a new wording in the loader has to be repeated here.
const QString neither = QStringLiteral(
        "The file is neither a data file (first line #CORVELLA) nor a table (a first line with "
        "commas, semicolons or tabs).");
const QString changed = QStringLiteral("The file changed while it was read.");

// A data file of layers × time points, every layer named on every line; over 64 KB once it has
// enough lines, so that the first block read is not all of it.
QByteArray dataFile(int layers, int timePoints)
{
    // The value j + i differs between neighbouring layers and lines, so swapped cells show up.
    // dataFile(2, 2) gives the header, then "L0,0";"L1,1" and "L0,1";"L1,2".
    QByteArray text = "#CORVELLA\n";
    for (int j = 0; j < timePoints; ++j) {
        for (int i = 0; i < layers; ++i)
            text += (i > 0 ? ";\"L" : "\"L") + QByteArray::number(i) + ','
                    + QByteArray::number(j + i) + '"';
        text += '\n';
    }
    return text;
}

// The same data as a wide table.
QByteArray wideTable(int layers, int timePoints)
{
    // wideTable(2, 2) gives Time,L0,L1, then 0,0,1 and 1,1,2: the same values as dataFile(2, 2),
    // with the line number j as the time label.
    QByteArray text = "Time";
    for (int i = 0; i < layers; ++i)
        text += ",L" + QByteArray::number(i);
    text += '\n';
    for (int j = 0; j < timePoints; ++j) {
        text += QByteArray::number(j);
        for (int i = 0; i < layers; ++i)
            text += ',' + QByteArray::number(j + i);
        text += '\n';
    }
    return text;
}

// The two parts come separately because a const char pointer ends at its first NUL; one literal
// with the NUL inside would lose everything after it.
QByteArray withNul(const char *before, const char *after)
{
    return QByteArray(before) + '\0' + QByteArray(after);
}

// Little-endian UTF-16 with its byte order mark.
QByteArray utf16(const QString &text)
{
    // The low byte of each unit comes first, so U+0100 becomes the bytes 00 01.
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Collects the values in layer order, so that one comparison covers every layer and its position.
// Vectors of float compare exactly, without the tolerance QCOMPARE grants single floats.
QList<QVector<float>> valuesOf(const DataSet &data)
{
    QList<QVector<float>> values;
    for (const Layer &layer : data.layers)
        values.append(layer.values);
    return values;
}

} // namespace

// QtTest runs initTestCase first and each _data slot before the test it feeds, which then runs
// once per row. The temporary directory is shared by all of them and is removed along with the
// object.
class tst_LoadGuards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsPipesLikeFiles_data();
    void readsPipesLikeFiles();
    void refusesFileChangedWhileRead_data();
    void refusesFileChangedWhileRead();
    void refusesOtherThanRegularFilesWhenAsked();
    void refusesDevicesByTheirFirstBytes_data();
    void refusesDevicesByTheirFirstBytes();
    void endsTextAtNul_data();
    void endsTextAtNul();
    void refusesWhatWouldNotFit_data();
    void refusesWhatWouldNotFit();
    void sizeLimits_data();
    void sizeLimits();

private:
    QString write(const QByteArray &content, const QString &name);
    QString fifo(const QString &name);

    QTemporaryDir directory;
};

void tst_LoadGuards::initTestCase()
{
    // Drops all messages, so that the warnings of loads meant to fail stay out of the test output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QVERIFY(directory.isValid());
}

QString tst_LoadGuards::write(const QByteArray &content, const QString &name)
{
    const QString path = directory.filePath(name);
    QFile file(path);
    // QVERIFY returns without a value and so cannot be used in a function that returns a path;
    // qFatal ends the program instead. The file is closed on return, which puts the content in
    // place before the caller loads it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString tst_LoadGuards::fifo(const QString &name)
{
    const QString path = directory.filePath(name);
    // mkfifo fails on a path that already exists, so a pipe left by an earlier row has to go
    // first.
    QFile::remove(path);
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        qFatal("cannot make the named pipe %s", qPrintable(path));
    return path;
}

void tst_LoadGuards::readsPipesLikeFiles_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("data file") << dataFile(3, 2000);
    QTest::newRow("table") << wideTable(3, 2000);
    QTest::newRow("small data file") << dataFile(2, 2);
}

void tst_LoadGuards::readsPipesLikeFiles()
{
    QFETCH(QByteArray, content);

    DataSet fromFile;
    LoadReport fileReport;
    QVERIFY(DataLoader().LoadFile(write(content, QStringLiteral("file")), fromFile, fileReport));

    const QString pipe = fifo(QStringLiteral("pipe"));
    // Opening a pipe blocks until the other end is opened too, so the writer needs a thread of its
    // own; in one thread, neither the write nor the load could begin.
    std::thread writer([&] {
        QFile file(pipe);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    });
    DataSet fromPipe;
    LoadReport pipeReport;
    const bool loaded = DataLoader().LoadFile(pipe, fromPipe, pipeReport);
    // Joined before any check, since a failing QVERIFY returns at once, and destroying a thread
    // that is still joinable terminates the program.
    writer.join();

    QVERIFY(loaded);
    // The source is not compared, as the two loads were given different paths.
    QCOMPARE(fromPipe.count, fromFile.count);
    QCOMPARE(namesOf(fromPipe), namesOf(fromFile));
    QCOMPARE(valuesOf(fromPipe), valuesOf(fromFile));
    QCOMPARE(fromPipe.timeLabels, fromFile.timeLabels);
}

void tst_LoadGuards::refusesFileChangedWhileRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("newSize");

    const QByteArray data = dataFile(3, 6000);
    const QByteArray table = wideTable(3, 10000);
    // Both texts must exceed 131,072 bytes, so that cutting one to 102,400 bytes below takes away
    // text that lies beyond the first 64 KB.
    QVERIFY(data.size() > 2 * 64 * 1024 && table.size() > 2 * 64 * 1024);
    QTest::newRow("truncated while read") << data << qint64(0);
    QTest::newRow("truncated after the first block") << data << qint64(100 * 1024);
    QTest::newRow("table truncated while read") << table << qint64(0);
    // A single extra byte is enough to count as a change.
    QTest::newRow("grown while read") << data << qint64(data.size() + 1);
}

void tst_LoadGuards::refusesFileChangedWhileRead()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, newSize);

    const QString path = write(content, QStringLiteral("changing"));
    LoadLimits limits;
    // LoadFile calls this in the middle of its work, so the file changes under a load already
    // under way. The lambda holds references to path and newSize, which outlive the call.
    limits.afterFirstBlock = [&] {
        QFile file(path);
        // ReadWrite keeps the content, where WriteOnly alone would truncate the file before its
        // size is looked at.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Grown by text, since a NUL would end the text before the growth is seen.
        if (newSize > file.size())
            QVERIFY(file.seek(file.size()) && file.write(QByteArray(newSize - file.size(), 'x')));
        else
            QVERIFY(file.resize(newSize));
    };
    DataSet data;
    // A marker: it must still be there after the refused load.
    data.source = QStringLiteral("before");
    LoadReport report;
    QVERIFY(!DataLoader().LoadFile(path, data, report, QStringList(), limits));
    QCOMPARE(report.error, changed);
    QCOMPARE(data.source, QStringLiteral("before"));
}

void tst_LoadGuards::refusesOtherThanRegularFilesWhenAsked()
{
    // No one writes into the pipe: opening it as a reader that waits would never return.
    const QString pipe = fifo(QStringLiteral("unwritten"));
    LoadLimits limits;
    limits.regularFilesOnly = true;
    DataSet data;
    LoadReport report;
    QVERIFY(!DataLoader().LoadFile(pipe, data, report, QStringList(), limits));
    QCOMPARE(report.error,
             QStringLiteral("The file is not a regular file (a named pipe, a device or a "
                            "socket); only regular files can be opened here."));
}

void tst_LoadGuards::refusesDevicesByTheirFirstBytes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");

    // The very first byte is a NUL, so the text is empty and its first line has no delimiter.
    QTest::newRow("zeros") << "/dev/zero" << neither;
    // Random bytes hold a NUL within the first block, so little is read; whether the text before
    // it makes a first line of a table is chance.
    QTest::newRow("random bytes") << "/dev/urandom" << QString();
}

void tst_LoadGuards::refusesDevicesByTheirFirstBytes()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    if (!QFileInfo::exists(path))
        QSKIP("no such device here");

    DataSet data;
    LoadReport report;
    QVERIFY(!DataLoader().LoadFile(path, data, report));
    // An empty expectation stands for a message that cannot be foretold; the check below still
    // demands that there is one.
    if (!error.isEmpty())
        QCOMPARE(report.error, error);
    QVERIFY(!report.error.isEmpty());
    // LoadData takes data files only, so it misses the header where LoadFile also weighs up a
    // table. The report is used again, so this also shows that the earlier error is replaced.
    QVERIFY(!DataLoader().LoadData(path, data, report));
    QCOMPARE(report.error, QStringLiteral("The file has no valid #CORVELLA header."));
}

void tst_LoadGuards::endsTextAtNul_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("note");

    // The two notes differ in what becomes of the unfinished line: a data file keeps the part
    // before the NUL, a table drops the whole row.
    const QString cut = QStringLiteral(
            "The file holds a NUL byte on line %1; the text after it was not read.");
    const QString cutRow = QStringLiteral("The file holds a NUL byte on line %1; the text after "
                                          "it was not read, nor the row it cuts.");
    QTest::newRow("data file, NUL within a line")
            << withNul("#CORVELLA\n\"A,1\"\n\"A,2\";\"B,3", "\";\"C,4\"\n\"D,5\"\n")
            << QStringList {"A", "B"} << 2 << cut.arg(3);
    QTest::newRow("data file, NUL at a line's start")
            << withNul("#CORVELLA\n\"A,1\"\n", "\"B,2\"\n") << QStringList {"A"} << 1 << cut.arg(3);
    QTest::newRow("table, NUL after a row")
            << withNul("Year,A\n2001,1\n", "2002,2\n") << QStringList {"A"} << 1 << cut.arg(3);
    QTest::newRow("table, NUL within a row")
            << withNul("Year,A\n2001,1\n2002,2\n2003,", "3\n2004,4\n") << QStringList {"A"} << 2
            << cutRow.arg(4);
    QTest::newRow("table, NUL within a quoted field")
            << withNul("Year,A\n2001,1\n2002,\"2\n", "\"\n") << QStringList {"A"} << 1
            << cutRow.arg(4);
    // In UTF-16 a zero byte is only half a unit: U+0100 holds one and so does every ASCII
    // character. The text must not end there, so no note is expected.
    QTest::newRow("UTF-16 table, a unit with a zero byte")
            << utf16(QStringLiteral("Y,\u0100\n1,2\n")) << QStringList {QStringLiteral("\u0100")}
            << 1 << QString();
    QTest::newRow("UTF-16 table, a NUL unit")
            << utf16(QStringLiteral("Y,A\n1,2\n") + QChar(0) + QStringLiteral("2,3\n"))
            << QStringList {"A"} << 1 << cut.arg(3);
}

void tst_LoadGuards::endsTextAtNul()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(int, count);
    QFETCH(QString, note);

    DataSet data;
    LoadReport report;
    QVERIFY(DataLoader().LoadFile(write(content, QStringLiteral("nul")), data, report));
    QCOMPARE(namesOf(data), names);
    QCOMPARE(data.count, count);
    // The note is empty when the load met no NUL.
    QCOMPARE(nulNote(report), note);
}

void tst_LoadGuards::refusesWhatWouldNotFit_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("memory");
    QTest::addColumn<QString>("error");

    // The text itself takes its size from the memory given; the layers take 4 bytes a value.
    const QByteArray data = dataFile(30, 100);
    // 30 layers of 100 values at 4 bytes each are 12,000 bytes, the 12.0 KB of the messages.
    const qint64 dataValues = 30 * 100 * 4;
    QTest::newRow("data file that just fits") << data << data.size() + dataValues << QString();
    // 11,999 bytes are left once the text is held. Rounded to one decimal they also read 12.0 KB,
    // hence the two equal figures in the message.
    QTest::newRow("data file a byte too large")
            << data << data.size() + dataValues - 1
            << "30 layers × 100 time points need 12.0 KB; 12.0 KB are available.";
    const QByteArray table = wideTable(30, 100);
    QTest::newRow("table that just fits") << table << table.size() + dataValues << QString();
    QTest::newRow("table a byte too large")
            << table << table.size() + dataValues - 1
            << "30 layers × 100 time points need 12.0 KB; 12.0 KB are available.";
    // The text alone exceeds 1,000 bytes, so the load is refused for the file's size before any
    // layers are considered. KB are units of 1,000 here too.
    QTest::newRow("file larger than the memory")
            << data << qint64(1000)
            << QStringLiteral("The file takes %1 KB; 1.0 KB are available.")
                       .arg(QLocale::c().toString(data.size() / 1000.0, 'f', 1));
}

void tst_LoadGuards::refusesWhatWouldNotFit()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, memory);
    QFETCH(QString, error);

    LoadLimits limits;
    limits.memory = memory;
    DataSet data;
    LoadReport report;
    const bool loaded = DataLoader().LoadFile(write(content, QStringLiteral("sized")), data, report,
                                              QStringList(), limits);
    // The error is compared first, so that a failure prints the message and not just a wrong true
    // or false.
    QCOMPARE(report.error, error);
    QCOMPARE(loaded, error.isEmpty());
    QCOMPARE(data.layers.size(), error.isEmpty() ? 30 : 0);
}

void tst_LoadGuards::sizeLimits_data()
{
    QTest::addColumn<qint64>("layers");
    QTest::addColumn<qint64>("timePoints");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<QString>("error");

    const qint64 gigabytes = 1000 * 1000 * 1000;
    // 30,000 × 30,000 × 4 bytes are 3.6 GB. The product has to be formed in 64 bits, as it exceeds
    // the range of an int.
    QTest::newRow("many new layers")
            << qint64(30000) << qint64(30000) << qint64(2.1 * gigabytes)
            << "30,000 layers × 30,000 time points need 3.6 GB; 2.1 GB are available.";
    // Exactly the bytes needed: the limit itself still fits.
    QTest::newRow("as many as fit")
            << qint64(30000) << qint64(30000) << qint64(3.6 * gigabytes) << QString();
    // 2.8 GB would fit into the 100 GB given, so this row reaches the limit on the length of one
    // layer, which holds however much memory there is.
    QTest::newRow("more time points than a layer holds")
            << qint64(1) << qint64(700000000) << qint64(100 * gigabytes)
            << "700,000,000 time points are more than a layer can hold (at most 536,870,895).";
    // Nothing is needed, so even no memory at all is enough.
    QTest::newRow("no time points") << qint64(5) << qint64(0) << qint64(0) << QString();
}

void tst_LoadGuards::sizeLimits()
{
    QFETCH(qint64, layers);
    QFETCH(qint64, timePoints);
    QFETCH(qint64, available);
    QFETCH(QString, error);

    // An empty text means that the size is acceptable.
    QCOMPARE(LoadSize::tooLarge(layers, timePoints, available), error);
}

// These tests need no GUI, so a QCoreApplication will do. The class is defined in a source file,
// which is why its moc output is included at the end.
QTEST_GUILESS_MAIN(tst_LoadGuards)
#include "tst_loadguards.moc"
