/*
 * Tests the log at three levels: the formatting of one line, the start and the message handler
 * inside this process, and the whole application in a child process whose log file cannot be
 * opened. The in-process tests share the globals logStream and previousHandler with the logging
 * code, so init() and cleanup() together reset these, the recorded messages and the application
 * name around each test. Tests of the handler either call messageHandler() directly or install it
 * and keep the replaced handler in previousHandler.
 */
#include "app/logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <thread>
#include <vector>

namespace {

struct ForwardedMessage
{
    QtMsgType type;
    QString text;
};
// Filled by recordForwarded() and emptied by init(), so a test sees its own messages alone.
QVector<ForwardedMessage> forwarded;

void recordForwarded(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    forwarded.append({type, msg});
}

// Worked out anew at each call, because DataLocation depends on the application name, which
// unopenableFileOnlyForwards() changes.
QString expectedLogPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DataLocation))
            .filePath(QStringLiteral("app.log"));
}

// Gives a null string if the file cannot be opened. The tests read while logStream is still open,
// so they also depend on lines reaching the file at once.
QString readLogFile()
{
    QFile file(expectedLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

const QRegularExpression timeOfDay(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
// Not anchored at the end: the tests check separately that nothing follows the banner.
const QRegularExpression banner(QStringLiteral(
        "^Corvella logging started on (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n"));

} // namespace

class tst_Logging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formatLogLine_data();
    void formatLogLine();
    void startWritesBanner();
    void secondStartTruncates();
    void handlerWritesLineAndForwards();
    void linesFromThreadsNeverInterleave();
    void unopenableFileOnlyForwards();
    void applicationRunsWithUnwritableLog_data();
    void applicationRunsWithUnwritableLog();

private:
    QTemporaryDir home;
    QtMessageHandler testHandler = nullptr;
};

void tst_Logging::initTestCase()
{
    QVERIFY(home.isValid());
    // Test mode and a private home keep the user's data folder out of reach.
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelta"));
    // Installing a handler is what returns the current one, so QtTest's own is taken out for a
    // moment and put straight back.
    testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(testHandler);
}

void tst_Logging::init()
{
    QCoreApplication::setApplicationName(QStringLiteral("Corvella"));
    forwarded.clear();
}

// Also called by secondStartTruncates() to end its first run.
void tst_Logging::cleanup()
{
    delete logStream;
    // Without this, the next cleanup() after a test that opens no log would delete the same stream
    // again.
    logStream = nullptr;
    qInstallMessageHandler(testHandler);
    previousHandler = nullptr;
}

void tst_Logging::formatLogLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectedAfterTime");

    QTest::newRow("debug without source file") << int(QtDebugMsg) << QByteArray() << 0 << "hello"
                                               << " [debug] hello";
    QTest::newRow("warning with source file")
            << int(QtWarningMsg) << QByteArray("model/fileloader.cpp") << 42 << "bad header"
            << " [warning][model/fileloader.cpp:42] bad header";
    QTest::newRow("critical with source file")
            << int(QtCriticalMsg) << QByteArray("main.cpp") << 7 << "no file"
            << " [critical][main.cpp:7] no file";
    // The type is only formatted here, not sent through qFatal(), so nothing aborts.
    QTest::newRow("fatal without source file") << int(QtFatalMsg) << QByteArray() << 0 << "the end"
                                               << " [fatal] the end";
    QTest::newRow("info has no type name") << int(QtInfoMsg) << QByteArray() << 0 << "note"
                                           << " [] note";
    // 7 names no message type but fits the three bits that the enumerators need, so the cast from
    // int is defined.
    QTest::newRow("unknown type has no type name") << 7 << QByteArray("a.cpp") << 1 << "odd"
                                                   << " [][a.cpp:1] odd";
    QTest::newRow("text with a line feed kept as is")
            << int(QtDebugMsg) << QByteArray() << 0 << "first\nsecond"
            << " [debug] first\nsecond";
    QTest::newRow("empty text keeps the separating blank")
            << int(QtDebugMsg) << QByteArray() << 0 << ""
            << " [debug] ";
}

void tst_Logging::formatLogLine()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, expectedAfterTime);

    // constData() of a null QByteArray points to an empty string, so a missing source file has to
    // be turned into nullptr here. The context keeps the bare pointer, and file must outlive it.
    const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), line, "function",
                                     "default");
    // The leading :: picks the function under test; the plain name would find this method.
    const QString logLine = ::formatLogLine(static_cast<QtMsgType>(type), context, text);

    QVERIFY2(timeOfDay.match(logLine.left(8)).hasMatch(), qPrintable(logLine));
    // The pattern alone would accept 99:99:99; parsing also checks the ranges.
    QVERIFY(QTime::fromString(logLine.left(8), Qt::TextDate).isValid());
    QCOMPARE(logLine.mid(8), expectedAfterTime);
}

void tst_Logging::startWritesBanner()
{
    // The banner holds whole seconds: a start at 12:00:05.700 reads back as 12:00:05.000, which
    // would lie before an exact lower bound.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    // QDebug puts quotes around a QString and a blank before it, hence the two blanks. The test
    // also fails if this message never comes.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Using logfile:  \"" + expectedLogPath() + '"'));
    messageHandlerInit();
    const QDateTime after = QDateTime::currentDateTime();

    QVERIFY(logStream);
    QCOMPARE(logFilePath(), expectedLogPath());
    const QString content = readLogFile();
    const QRegularExpressionMatch match = banner.match(content);
    QVERIFY2(match.hasMatch(), qPrintable(content));
    // Equal lengths mean that the file holds the banner and nothing else.
    QCOMPARE(match.capturedLength(), content.size());
    const QDateTime started = QDateTime::fromString(match.captured(1), Qt::ISODate);
    QVERIFY2(started >= before && started <= after, qPrintable(match.captured(1)));
}

void tst_Logging::secondStartTruncates()
{
    messageHandlerInit();
    QVERIFY(logStream);
    previousHandler = qInstallMessageHandler(messageHandler);
    qDebug("from the first run");
    QVERIFY(readLogFile().endsWith(QStringLiteral(" from the first run\n")));
    cleanup();

    messageHandlerInit();
    const QString content = readLogFile();
    QVERIFY2(banner.match(content).hasMatch(), qPrintable(content));
    // The banner ends in the one line feed; a line left from the first run would add another.
    QCOMPARE(content.count(QLatin1Char('\n')), 1);
}

void tst_Logging::handlerWritesLineAndForwards()
{
    messageHandlerInit();
    // Set by hand, with nothing installed: the direct call below controls the context, and
    // QtTest's handler never sees the warning.
    previousHandler = recordForwarded;

    const QMessageLogContext context("view/graphview.cpp", 12, "press", "default");
    messageHandler(QtWarningMsg, context, QStringLiteral("two\nlines"));

    const QStringList lines = readLogFile().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4); // banner, the message's two lines, and the empty rest
    // The prefix stands before the first line of a message only; its later lines follow bare.
    QCOMPARE(lines[1].mid(8), QStringLiteral(" [warning][view/graphview.cpp:12] two"));
    QCOMPARE(lines[2], QStringLiteral("lines"));
    QCOMPARE(lines[3], QString());
    QCOMPARE(forwarded.size(), 1);
    QCOMPARE(forwarded[0].type, QtWarningMsg);
    QCOMPARE(forwarded[0].text, QStringLiteral("two\nlines"));
}

void tst_Logging::linesFromThreadsNeverInterleave()
{
    messageHandlerInit();
    // The recorder is not thread-safe; these lines are forwarded to a handler that drops them.
    previousHandler = [](QtMsgType, const QMessageLogContext &, const QString &) {};

    constexpr int threadCount = 4;
    constexpr int messagesPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t] {
            // The thread number serves as the source line, which is why the pattern below accepts
            // 0 to 3. It is captured by value, since the loop changes t while the threads run.
            const QMessageLogContext context("worker.cpp", t, "run", "default");
            for (int m = 0; m < messagesPerThread; ++m)
                messageHandler(QtDebugMsg, context, QStringLiteral("message %1").arg(m));
        });
    }
    // The file is complete only after all threads have ended.
    for (std::thread &thread : threads)
        thread.join();

    QStringList lines = readLogFile().split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString());
    // The banner and 4 * 200 messages make 801 lines; a lost or split line changes the count.
    QCOMPARE(lines.size(), 1 + threadCount * messagesPerThread);
    const QRegularExpression wellFormed(QStringLiteral(
            "^\\d\\d:\\d\\d:\\d\\d \\[debug\\]\\[worker\\.cpp:[0-3]\\] message \\d+$"));
    // Starts at 1 to skip the banner, which has no time prefix.
    for (int i = 1; i < lines.size(); ++i)
        QVERIFY2(wellFormed.match(lines[i]).hasMatch(), qPrintable(lines[i]));
}

void tst_Logging::unopenableFileOnlyForwards()
{
    // A regular file where the log directory should be makes both mkpath and open fail.
    QCoreApplication::setApplicationName(QStringLiteral("CorvellaBlocked"));
    // Has to follow the name change, or the path would be the folder that the other tests log to.
    const QString blockedDir = QStandardPaths::writableLocation(QStandardPaths::DataLocation);
    // Creates the parent folder alone, leaving the last path component free for the blocking file.
    QVERIFY(QDir().mkpath(QFileInfo(blockedDir).path()));
    QFile blocker(blockedDir);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The path is escaped because characters such as the dot in app.log have a meaning in a
    // pattern.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^Could not create logging file '")
                                            + QRegularExpression::escape(expectedLogPath())
                                            + QStringLiteral("'\\. Error: .+")));
    messageHandlerInit();
    QCOMPARE(logStream, nullptr);
    QCOMPARE(logFilePath(), QString());

    // The second call returns the handler that the first one installed, so qDebug() runs through
    // messageHandler() to recordForwarded().
    qInstallMessageHandler(recordForwarded);
    previousHandler = qInstallMessageHandler(messageHandler);
    qDebug("still reported");
    QCOMPARE(forwarded.size(), 1);
    QCOMPARE(forwarded[0].text, QStringLiteral("still reported"));
    QVERIFY(blocker.remove());
}

void tst_Logging::applicationRunsWithUnwritableLog_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<bool>("folder");

    // Paths are relative to the child's data home. This row blocks the organization's folder, so
    // nothing can be created beneath it; the next leaves the folders usable and makes opening the
    // file itself fail.
    QTest::newRow("a file where the data folder should be") << "Mirelta" << false;
    QTest::newRow("a folder where the log file should be") << "Mirelta/Corvella/app.log" << true;
}

void tst_Logging::applicationRunsWithUnwritableLog()
{
    QFETCH(QString, blocker);
    QFETCH(bool, folder);
    QTemporaryDir dataHome;
    QVERIFY(dataHome.isValid());
    const QString blocked = dataHome.filePath(blocker);
    if (folder) {
        QVERIFY(QDir().mkpath(blocked));
    } else {
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QProcess application;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Test mode holds within this process only, so the child's data folder is redirected through
    // its environment.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    // Lets the child open its window without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    application.setProcessEnvironment(environment);
    application.setWorkingDirectory(dataHome.path());
    // waitForReadyRead() watches the current read channel, and the messages awaited below come on
    // standard error.
    application.setReadChannel(QProcess::StandardError);
    application.start(QStringLiteral(CORVELLA_APPLICATION), QStringList());
    QVERIFY(application.waitForStarted());

    // The last message before the event loop: once it is there, the window is up and running.
    QByteArray messages;
    // The loop also ends when the child exits or stays silent for 60 seconds; the limit applies to
    // each wait, not to the whole start.
    while (!messages.contains("Starting event loop") && application.waitForReadyRead(60000))
        messages += application.readAllStandardError();
    // Taken before terminate(), after which a healthy child would no longer be running either.
    const QProcess::ProcessState state = application.state();
    application.terminate();
    application.waitForFinished();

    QCOMPARE(state, QProcess::Running);
    QVERIFY2(messages.contains("Could not create logging file"), messages.constData());
    QVERIFY2(messages.contains("Data loaded successfully"), messages.constData());
    // The obstacle must still be of the same kind: the application may not replace a folder with
    // its log file.
    QCOMPARE(QFileInfo(blocked).isDir(), folder);
}

// Gives the tests a QCoreApplication without a GUI; the window exists in the child process alone.
QTEST_GUILESS_MAIN(tst_Logging)
#include "tst_logging.moc"
