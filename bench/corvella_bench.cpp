// Measures every stage the user waits for, on the sample and on synthetic data files of the
// shapes that streamgraphs are made for. Each data set runs in a process of its own, so that
// its peak memory is its own.
//
//     corvella_bench [--runs N] [--data-dir DIR] [data set ...]
//
// Data sets: sample, 200x120, 1000x1000, 2x100000, 100000x2, 100000x150, 100MB (all when none
// is named).

#include "bench/benchdata.h"
#include "bench/benchstages.h"

#include "app/freedmemory.h"
#include "raster/usablecores.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QThreadPool>

namespace {

// One data set and one column of the printed table. The name is at once the argument that selects
// it, the column heading and the stem of its file.
struct BenchData
{
    QString name;
    BenchShape shape; // no layers: the sample file
    QStringList stages;
};

// The lists are built at start-up in the order they stand, so this one has to stay before
// allStages, and both before benchData.
const QStringList loadStages = {BenchStage::load, BenchStage::loadLong, BenchStage::loadWide};
const QStringList allStages
        = loadStages + QStringList {BenchStage::redrawPlain,   BenchStage::redrawLabelled,
                                    BenchStage::render,        BenchStage::paint,
                                    BenchStage::paintZoomedIn, BenchStage::paintZoomedOut,
                                    BenchStage::panStep,       BenchStage::details};

// Columns are printed in this order, whatever order the command line uses. The error message in
// main repeats the names and has to follow a change here.
const QVector<BenchData> benchData = {
        {QStringLiteral("sample"), {0, 0, 0}, allStages},
        {QStringLiteral("200x120"), {200, 120, 0}, allStages},
        {QStringLiteral("1000x1000"), {1000, 1000, 0}, allStages},
        {QStringLiteral("2x100000"), {2, 100000, 0}, allStages},
        {QStringLiteral("100000x2"), {100000, 2, 0}, allStages},
        // Names that come and go over 150 years, each in use for up to 40 of them.
        {QStringLiteral("100000x150"), {100000, 150, 40}, allStages},
        // Over 100 MB, for the loaders alone.
        {QStringLiteral("100MB"), {1000, 12000, 0}, loadStages},
};

struct Row
{
    QString key;
    QString title;
};

// Printed from top to bottom. A key without a figure gives a dash, so a set that is only loaded
// still fills its column.
const QVector<Row> rows = {
        {QStringLiteral("size"), QStringLiteral("data file (MB)")},
        {BenchStage::load, QStringLiteral("loading (MB/s)")},
        {BenchStage::loadLong + QStringLiteral("-mb"), QStringLiteral("long table (MB)")},
        {BenchStage::loadLong, QStringLiteral("loading it (MB/s)")},
        {BenchStage::loadWide + QStringLiteral("-mb"), QStringLiteral("wide table (MB)")},
        {BenchStage::loadWide, QStringLiteral("loading it (MB/s)")},
        {BenchStage::redrawPlain, QStringLiteral("full redraw, labels off (ms)")},
        {BenchStage::redrawLabelled, QStringLiteral("full redraw, labels on (ms)")},
        {BenchStage::render, QStringLiteral("rendering 1920 × 1080 (ms)")},
        {BenchStage::renderFirst, QStringLiteral("  the first in the process (ms)")},
        {BenchStage::pngByQt, QStringLiteral("PNG encoding, Qt's writer (ms)")},
        {BenchStage::png, QStringLiteral("PNG encoding (ms)")},
        {BenchStage::pngByQtSize, QStringLiteral("PNG file, Qt's writer (KB)")},
        {BenchStage::pngSize, QStringLiteral("PNG file (KB)")},
        {BenchStage::paint, QStringLiteral("painting the view 1600 × 1000 (ms)")},
        {BenchStage::paintFirst, QStringLiteral("  the first in the process (ms)")},
        {BenchStage::paintZoomedIn, QStringLiteral("  at the zoom-in limit (ms)")},
        {BenchStage::paintZoomedOut, QStringLiteral("  at the zoom-out limit (ms)")},
        {BenchStage::panStep, QStringLiteral("a pan step of 100 px in the view (ms)")},
        {BenchStage::details, QStringLiteral("details of a selected layer (ms)")},
        {BenchStage::peakMemory, QStringLiteral("peak memory (MB)")},
};

QString cpuModel()
{
    QFile cpuInfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuInfo.open(QIODevice::ReadOnly)) {
        // The option lets ^ and $ match at every line; without it, only a model name on the very
        // first line would be found.
        const QRegularExpression model(QStringLiteral("^model name\\s*:\\s*(.*)$"),
                                       QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = model.match(QString::fromUtf8(cpuInfo.readAll()));
        if (match.hasMatch())
            return match.captured(1).trimmed();
    }
    return QStringLiteral("unknown processor");
}

// Keeps about three digits: 123.4 becomes 123, 12.34 becomes 12.3 and 1.234 becomes 1.23. The
// precision is chosen before rounding, so 99.96 comes out as 100.0.
QString format(double figure)
{
    return QString::number(figure, 'f', figure >= 100.0 ? 0 : figure >= 10.0 ? 1 : 2);
}

// The figures of one data set, measured by a child process of this program.
QMap<QString, QString> measureInChild(const QString &fileName, const QStringList &stages, int runs)
{
    QProcess child;
    // The child's error output passes straight through, which keeps it out of the figures read
    // below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The same executable takes the other branch of main when it sees --measure. The stage keys
    // travel as one comma-separated argument, so no key may contain a comma.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--runs"), QString::number(runs), QStringLiteral("--measure"),
                 fileName, QStringLiteral("--stages"), stages.join(QLatin1Char(','))});
    // -1 waits without limit; the default gives up after 30 seconds.
    child.waitForFinished(-1);

    QMap<QString, QString> figures;
    figures.insert(QStringLiteral("size"), format(QFileInfo(fileName).size() / 1e6));
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // A line of "load", a tab and "123.4" is stored as load = 123; lines without exactly two
        // parts are passed over.
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 2)
            figures.insert(parts.at(0), format(parts.at(1).toDouble()));
    }
    // A crash or a non-zero exit is shown in the row of the peak memory, while the figures printed
    // before it are kept.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        figures.insert(BenchStage::peakMemory, QStringLiteral("failed"));
    return figures;
}

QString fileOf(const BenchData &set, const QDir &dataDir)
{
    // No layers marks the sample, whose path is fixed when the program is built.
    if (set.shape.layers == 0)
        return QStringLiteral(CORVELLA_SAMPLE_FILE);
    return dataDir.filePath(set.name + QStringLiteral(".dat"));
}

// Writes a Markdown table. Headings come from sets and cells from figures, matched by position
// alone, so both need the same length and order.
void printTable(QTextStream &out, const QVector<BenchData> &sets,
                const QVector<QMap<QString, QString>> &figures)
{
    out << "| Stage |";
    for (const BenchData &set : sets)
        out << ' ' << set.name << " |";
    out << "\n|---|";
    for (int s = 0; s < sets.size(); ++s)
        out << "---:|";
    out << '\n';
    for (const Row &row : rows) {
        out << "| " << row.title << " |";
        for (const QMap<QString, QString> &f : figures)
            out << ' ' << f.value(row.key, QStringLiteral("—")) << " |";
        out << '\n';
    }
}

} // namespace

// Runs in two roles: started by a user, it writes the data files, starts a child per set and
// prints the table; with --measure it prints the raw figures of one file. It returns 1 when a file
// cannot be written or measured, and 2 when no data set matches.
int main(int argc, char *argv[])
{
    // Has to come before QApplication, which loads the platform plugin as it is constructed. The
    // children inherit the setting.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the window does, so that each load is measured as a user's next file is read.
    keepFreedMemory();
    QApplication app(argc, argv);
    // The stages on all cores run no more threads than the bench may run on.
    QThreadPool::globalInstance()->setMaxThreadCount(usableCores());
    // The loader logs every file it opens; the figures are all that matters here.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Medians of each stage, per data set."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Runs per stage (default 5)."),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption dirOption(QStringLiteral("data-dir"),
                                       QStringLiteral("Where the data files are written."),
                                       QStringLiteral("DIR"), QStringLiteral("bench-data"));
    const QCommandLineOption measureOption(QStringLiteral("measure"),
                                           QStringLiteral("Measure one data file (internal)."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption stagesOption(QStringLiteral("stages"),
                                          QStringLiteral("Stages to measure (internal)."),
                                          QStringLiteral("LIST"));
    parser.addOptions({runsOption, dirOption, measureOption, stagesOption});
    parser.addPositionalArgument(QStringLiteral("sets"), QStringLiteral("Data sets to measure."),
                                 QStringLiteral("[data set ...]"));
    parser.process(app);
    // Text that is no number converts to 0 and so, like a negative number, gives one run.
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTextStream out(stdout);
    // The child's branch, taken before data sets are chosen. Whatever out still buffers is flushed
    // when it is destroyed on return.
    if (parser.isSet(measureOption)) {
        const QStringList stages = parser.value(stagesOption).split(QLatin1Char(','));
        return measureStages(parser.value(measureOption), stages, runs, out) ? 0 : 1;
    }

    QVector<BenchData> sets;
    const QStringList names = parser.positionalArguments();
    // Goes through the known sets rather than the names, so a name given twice is measured once.
    for (const BenchData &set : benchData) {
        if (names.isEmpty() || names.contains(set.name))
            sets.append(set);
    }
    if (sets.isEmpty()) {
        QTextStream(stderr) << "unknown data set; known: sample 200x120 1000x1000 2x100000 "
                               "100000x2 100000x150 100MB\n";
        return 2;
    }

    const QDir dataDir(parser.value(dirOption));
    QDir().mkpath(dataDir.path());
    QVector<QMap<QString, QString>> figures;
    for (const BenchData &set : qAsConst(sets)) {
        const QString fileName = fileOf(set, dataDir);
        // The layer test comes first, so the sample is never written over. A failed write ends the
        // bench before the table, and figures already measured are not printed.
        if (set.shape.layers > 0 && !writeBenchData(fileName, set.shape, 2013)) {
            QTextStream(stderr) << "cannot write " << fileName << '\n';
            return 1;
        }
        // The temporary stream flushes at the end of the statement, so the message shows before
        // the wait for the child.
        QTextStream(stderr) << "measuring " << set.name << "...\n";
        // One child at a time, so the sets do not compete for cores, and one entry per set to keep
        // figures in step with sets.
        figures.append(measureInChild(fileName, set.stages, runs));
    }

    out << "Medians of " << runs << " runs; " << cpuModel() << ", "
        << QThreadPool::globalInstance()->maxThreadCount() << " cores\n\n";
    printTable(out, sets, figures);
    return 0;
}
