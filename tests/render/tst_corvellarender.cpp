/*
 * Runs the corvella-render program as a separate process and judges it by its exit status, its
 * output streams and the files it leaves behind. Before each row, init builds a temporary working
 * directory with data files and an empty home, and records the files present; tests then compare
 * the directory with that record plus the files they expect. Drawings are checked through single
 * pixels, by parsing the SVG, with the poppler and librsvg tools, or byte for byte against another
 * drawing, among them the export of the application's own window.
 */
#include "app/mainform.h"

#include "workingdirectory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSpinBox>
#include <QStack>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <sys/stat.h>

#include <thread>

namespace {

// What one run of the program left: its exit code, its standard output as one text and its
// standard error as lines.
struct Run
{
    // Stays -1 when the program did not start or crashed, a value no row expects, so such a run
    // cannot pass for a regular failure with status 1 or 2.
    int status = -1;
    QString out;
    QStringList errorLines;
};

// Every file below dir, as a sorted list of paths relative to it.
QStringList filesBelow(const QString &dir)
{
    QStringList files;
    // Hidden files are listed too, so a dot file left behind by the program shows up. Directories
    // are not: an empty folder goes unnoticed.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dir).relativeFilePath(it.next()));
    // QDirIterator promises no order, so lists can be compared only once they are sorted; expected
    // lists are sorted the same way.
    files.sort();
    return files;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. Tests that compare two outputs therefore check
    // first that one of them is not empty, or two absent files would count as equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a poppler tool on a PDF document and returns what it prints.
QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // waitForFinished also returns false when the tool could not be started. That and a failing
    // exit code both give an empty text, which then fails the caller's comparison.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The value after "Name:" in pdfinfo's report.
QString pdfInfoField(const QString &info, const QString &name)
{
    // With the multiline option ^ and $ match at each line, so "Page size" finds its own line in
    // the report. The padding after the colon is skipped: "Page size:      500 x 700 pts" gives
    // "500 x 700 pts".
    const QRegularExpression field(QStringLiteral("^%1:\\s*(.*)$").arg(name),
                                   QRegularExpression::MultilineOption);
    return field.match(info).captured(1).trimmed();
}

// What an SVG document holds: its root size, its title, the fill of each path and the label
// texts with their font sizes.
struct SvgContent
{
    QString width;
    QString height;
    QString viewBox;
    QString title;
    QStringList pathFills;
    QStringList texts;
    QVector<double> fontSizes;
    QString error;
};

// Reads the document once from front to back and collects values in document order, so the lists
// also show the order in which things were drawn.
SvgContent readSvg(const QByteArray &svg)
{
    SvgContent content;
    QXmlStreamReader xml(svg);
    // Qt's generator puts each drawing state on a group around what it draws.
    QStack<QString> groupFills;
    // atEnd is also true after a parse error, so a broken document ends the loop and is reported
    // through the error field below. An empty input ends there as well.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == QLatin1String("svg")) {
                content.width = attributes.value(QLatin1String("width")).toString();
                content.height = attributes.value(QLatin1String("height")).toString();
                content.viewBox = attributes.value(QLatin1String("viewBox")).toString();
            } else if (xml.name() == QLatin1String("title")) {
                content.title = xml.readElementText();
            } else if (xml.name() == QLatin1String("g")) {
                // A group without a fill pushes an empty string, so pushes and pops stay paired
                // with the group tags.
                groupFills.push(attributes.value(QLatin1String("fill")).toString());
            } else if (xml.name() == QLatin1String("path")) {
                // A path takes the fill of the innermost group around it. Fills further out are
                // not searched, so an inner group without one yields an empty string.
                content.pathFills.append(groupFills.isEmpty() ? QString() : groupFills.top());
            } else if (xml.name() == QLatin1String("text")) {
                content.fontSizes.append(
                        attributes.value(QLatin1String("font-size")).toString().toDouble());
                // readElementText moves the reader past the closing tag, so attributes have to be
                // read before it, as the font size is.
                content.texts.append(xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("g")) {
            groupFills.pop();
        }
    }
    if (xml.hasError())
        content.error = xml.errorString();
    return content;
}

// Runs a tool in dir that turns a vector document there into an image and reads that image.
QImage rasterised(const QString &tool, const QStringList &arguments, const QDir &dir,
                  const QString &image)
{
    QProcess process;
    // The arguments name files relative to dir, so the tool has to run there.
    process.setWorkingDirectory(dir.path());
    process.start(tool, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return QImage();
    return QImage(dir.filePath(image));
}

bool whiteAround(const QImage &image, int x, int y)
{
    // Looks at the pixel and its neighbours, up to nine, with the ranges cut at the image borders:
    // at (0, 0) four pixels are checked. White has to be exact and opaque.
    for (int ny = std::max(0, y - 1); ny <= std::min(image.height() - 1, y + 1); ++ny) {
        for (int nx = std::max(0, x - 1); nx <= std::min(image.width() - 1, x + 1); ++nx) {
            if (image.pixel(nx, ny) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

bool tinted(QRgb pixel)
{
    // A pixel counts as tinted when its darkest channel is below 235: 234 gives 21 and passes the
    // limit, 235 gives 20 and does not. Faint rounding differences between renderers stay under
    // it.
    return 255 - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) > 20;
}

// The pixels tinted in a rendering of a vector document where the bitmap of the same drawing
// is white all around: how many, and the first of them; empty when there are none.
QString strayPixels(const QImage &rendered, const QImage &bitmap)
{
    int count = 0;
    QPoint first;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            // The one-pixel margin of whiteAround keeps edges that two renderers smooth
            // differently from counting. The counter moves only when both conditions hold, so the
            // first hit in reading order sets the position. Both images need the same size, which
            // the caller compares beforehand.
            if (tinted(rendered.pixel(x, y)) && whiteAround(bitmap, x, y) && count++ == 0)
                first = QPoint(x, y);
        }
    }
    return count == 0 ? QString()
                      : QStringLiteral("%1 pixels, the first at (%2, %3)")
                                .arg(count)
                                .arg(first.x())
                                .arg(first.y());
}

// Full-line patterns for the lines that a row expects on stderr.
QStringList exactly(const QStringList &lines)
{
    QStringList patterns;
    for (const QString &line : lines)
        patterns.append(QRegularExpression::escape(line));
    return patterns;
}

// The two ends of the colour range. With two layers the lower one gets the first colour and the
// upper one the second, which the two constants below repeat as pixel values.
const QString layerColors = QStringLiteral("#0000ff,#00ff00");
const QRgb lowerColor = qRgb(0, 0, 255);
const QRgb upperColor = qRgb(0, 255, 0);

} // namespace

// Runs corvella-render as a user does, on a copy of the fixtures in a directory of its own.
class tst_CorvellaRender : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each row of each test, so a row cannot see files written by an
    // earlier one.
    void init();

    void commandLines_data();
    void commandLines();
    void readsStreams_data();
    void readsStreams();
    void helpAndVersion_data();
    void helpAndVersion();
    void writesNoLogFile();
    void failureKeepsExistingOutput_data();
    void failureKeepsExistingOutput();
    void bitmapFormats_data();
    void bitmapFormats();
    void svgDocument();
    void pdfDocument();
    void vectorFillsWithoutStrayLines_data();
    void vectorFillsWithoutStrayLines();
    void sameImageAsWindowExport_data();
    void sameImageAsWindowExport();
    void topKeepsDataOfAtMostThatManyLayers_data();
    void topKeepsDataOfAtMostThatManyLayers();
    void topDrawsRestAsOneLoadedLayer_data();
    void topDrawsRestAsOneLoadedLayer();
    void readmeExamplesRun();

private:
    QProcessEnvironment serverEnvironment() const;
    Run render(const QStringList &arguments, const QByteArray &input = QByteArray());
    bool write(const QString &name, const QByteArray &content) const;
    QString path(const QString &name) const { return work->filePath(name); }

    // Held by pointer so that init can replace them: QTemporaryDir deletes its directory when it
    // is destroyed, which clears away the files of the previous row.
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<QTemporaryDir> home;
    // The sorted files init put into the working directory; tests add what they expect to be
    // written and compare with what is there.
    QStringList fixtures;
};

void tst_CorvellaRender::init()
{
    work = std::make_unique<QTemporaryDir>();
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid() && home->isValid());
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("other")));
    const QString two = QFINDTESTDATA("data/two.dat");
    QVERIFY(QFile::copy(two, path(QStringLiteral("two.dat"))));
    QVERIFY(QFile::copy(two, path(QStringLiteral("second.dat"))));
    // Shares its base name with two.dat in the directory above, which the row about two inputs
    // with one output name needs.
    QVERIFY(QFile::copy(two, path(QStringLiteral("other/two.dat"))));
    QVERIFY(QFile::copy(QFINDTESTDATA("data/header_only.dat"),
                        path(QStringLiteral("header_only.dat"))));
    QVERIFY(QFile::copy(QFINDTESTDATA("data/empty.dat"), path(QStringLiteral("empty.dat"))));
    QVERIFY(QFile::copy(QFINDTESTDATA("data/unreadable.dat"),
                        path(QStringLiteral("unreadable.dat"))));
    // The name contains %2, a placeholder to QString::arg, to show that messages quote file names
    // unchanged.
    QVERIFY(QFile::copy(QFINDTESTDATA("data/unreadable.dat"), path(QStringLiteral("a%2b.dat"))));
    QVERIFY(write(QStringLiteral("nul.dat"), QByteArray("#CORVELLA\n\"A,1\"\n\0\"B,2\"\n", 21)));
    for (const char *table : {"observations.csv", "wide.csv", "missing.csv"})
        QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("data/") + QLatin1String(table)),
                            path(QLatin1String(table))));
    QVERIFY(QFile::copy(QFINDTESTDATA("../../data/disasters.csv"),
                        path(QStringLiteral("disasters.csv"))));
    // Taken last, after the copies, so that these files are not mistaken for output.
    fixtures = filesBelow(work->path());
}

// Without a display and without a platform chosen, as on a server, with a home of its own.
QProcessEnvironment tst_CorvellaRender::serverEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without XDG_DATA_HOME the per-user data location falls back to a folder below HOME, so data
    // written there lands in the temporary home, where writesNoLogFile looks.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("HOME"), home->path());
    return environment;
}

// Runs the program to its end in the working directory and collects what it printed. There is no
// time limit: a program that hangs holds up the test.
Run tst_CorvellaRender::render(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.setProcessEnvironment(serverEnvironment());
    process.setWorkingDirectory(work->path());
    // CORVELLA_RENDER is a macro from the build that holds the program's path as a string literal.
    process.start(QStringLiteral(CORVELLA_RENDER), arguments);
    process.write(input);
    // Closing the channel gives the program an end of file on standard input. Without it, a run
    // that reads "-" would keep waiting, and the wait below with it.
    process.closeWriteChannel();
    Run run;
    // Returns the untouched Run, with status -1, when the program failed to start or crashed.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    // Empty lines are dropped, so the number of lines a row expects leaves out blank ones.
    run.errorLines = QString::fromUtf8(process.readAllStandardError())
                             .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

bool tst_CorvellaRender::write(const QString &name, const QByteArray &content) const
{
    QFile file(path(name));
    // A short write counts as failure too. The file is flushed and closed when the QFile goes out
    // of scope, before the program gets to read it.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

void tst_CorvellaRender::commandLines_data()
{
    // Status 0 stands for success, also with warnings, 1 for an input or output that failed and 2
    // for a command line that was not understood.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("errorPatterns");
    QTest::addColumn<QStringList>("written");

    const QString usage = QStringLiteral("corvella-render: ");
    // A usage error always means status 2, one exact line on standard error and no file written,
    // so these rows name just the arguments and the message.
    const auto usageError = [&](const char *name, const QStringList &arguments,
                                const QString &message) {
        QTest::newRow(name) << arguments << 2 << exactly({usage + message}) << QStringList();
    };

    // A single input prints no progress line; the "[1/2]" lines appear in the rows with several
    // inputs.
    QTest::newRow("data file to png, quietly") << QStringList {"two.dat", "-o", "two.png"} << 0
                                               << QStringList() << QStringList {"two.png"};
    QTest::newRow("random data") << QStringList {"--random", "-o", "random.svg", "--size", "30x20"}
                                 << 0 << QStringList() << QStringList {"random.svg"};
    QTest::newRow("random data into a directory")
            << QStringList {"--random", "-o", "other/", "--format", "pdf", "--size", "30x20"} << 0
            << QStringList() << QStringList {"other/random.pdf"};
    // The suffix is in capitals to show that the format is recognised regardless of case while the
    // file keeps the name as given.
    QTest::newRow("every option") << QStringList {"two.dat",         "-o",
                                                  "all.PNG",         "--baseline",
                                                  "themeriver",      "--order",
                                                  "weighted",        "--attribute",
                                                  "volatility-desc", "--interpolation",
                                                  "linear",          "--coloring",
                                                  "volatility",      "--colors",
                                                  "#102030,navy",    "--opacity-by-total",
                                                  "--no-labels",     "--size",
                                                  "64x48",           "--keep-aspect",
                                                  "--background",    "white"}
                                  << 0 << QStringList() << QStringList {"all.PNG"};
    QTest::newRow("several inputs with progress")
            << QStringList {"two.dat",  "second.dat", "-o",     "other",
                            "--format", "jpg",        "--size", "30x20"}
            << 0
            << exactly({"[1/2] two.dat -> other/two.jpg", "[2/2] second.dat -> other/second.jpg"})
            << QStringList {"other/second.jpg", "other/two.jpg"};
    QTest::newRow("several inputs, quiet")
            << QStringList {"-q", "two.dat", "second.dat", "-o", "other/", "--size", "30x20"} << 0
            << QStringList() << QStringList {"other/second.png", "other/two.png"};
    QTest::newRow("diagnostics only when verbose")
            << QStringList {"-v", "two.dat", "-o", "two.bmp", "--size", "30x20"} << 0
            << QStringList {".*Loading file: .*two\\.dat.*"} << QStringList {"two.bmp"};

    // Values that cannot be read bring a warning, not a failure: the drawing is still written and
    // the status stays 0. The same file with -q is expected to print nothing.
    QTest::newRow("values that could not be read")
            << QStringList {"unreadable.dat", "-o", "unreadable.png", "--size", "30x20"} << 0
            << exactly({usage
                        + "unreadable.dat: values that could not be read count as -1: 2, the "
                          "first on line 2."})
            << QStringList {"unreadable.png"};
    QTest::newRow("missing values in a table")
            << QStringList {"missing.csv", "-o", "missing.png", "--size", "30x20"} << 0
            << exactly({usage
                        + "missing.csv: 1 value was missing and counts as 0 (first on line 2)."})
            << QStringList {"missing.png"};
    QTest::newRow("placeholders in a file name")
            << QStringList {"a%2b.dat", "-o", "a.png", "--size", "30x20"} << 0
            << exactly({usage
                        + "a%2b.dat: values that could not be read count as -1: 2, the first on "
                          "line 2."})
            << QStringList {"a.png"};
    QTest::newRow("NUL byte")
            << QStringList {"nul.dat", "-o", "nul.png", "--size", "30x20"} << 0
            << exactly({usage
                        + "nul.dat: The file holds a NUL byte on line 3; the text after it was "
                          "not read."})
            << QStringList {"nul.png"};
    QTest::newRow("values that could not be read, quiet")
            << QStringList {"-q", "unreadable.dat", "-o", "unreadable.png", "--size", "30x20"} << 0
            << QStringList() << QStringList {"unreadable.png"};
    // One good input among three bad ones is still drawn, and the status is 1 nevertheless. The
    // messages follow the order of the inputs, and the progress line counts the failing ones:
    // two.dat is [2/4].
    QTest::newRow("failing inputs are skipped")
            << QStringList {"missing.dat", "two.dat", "header_only.dat", "empty.dat",
                            "-o",          "./",      "--size",          "30x20"}
            << 1
            << exactly({usage + "Cannot load missing.dat: No such file or directory",
                        "[2/4] two.dat -> ./two.png", usage + "header_only.dat holds no data.",
                        usage + "Cannot load empty.dat: The file is empty."})
            << QStringList {"two.png"};
    QTest::newRow("tables: wide, and the long sample")
            << QStringList {"wide.csv", "disasters.csv", "-o", "./", "-q", "--size", "30x20"} << 0
            << QStringList() << QStringList {"disasters.png", "wide.png"};
    QTest::newRow("table by named columns")
            << QStringList {"observations.csv",
                            "-o",
                            "observations.png",
                            "--columns",
                            "when,who,how many",
                            "--size",
                            "30x20"}
            << 0 << QStringList() << QStringList {"observations.png"};
    QTest::newRow("wide table from named columns")
            << QStringList {"wide.csv",    "-o",     "wide.png", "--columns",
                            "year,comedy", "--size", "30x20"}
            << 0 << QStringList() << QStringList {"wide.png"};
    // The trailing slash marks the output as a folder, which is made together with its parents.
    // The next row shows that a file name does not have its folder made.
    QTest::newRow("missing folder of the output made")
            << QStringList {"two.dat", "-o", "figures/new/", "-q", "--size", "30x20"} << 0
            << QStringList() << QStringList {"figures/new/two.png"};
    QTest::newRow("missing folder of an output file not made")
            << QStringList {"two.dat", "-o", "missing/two.png", "--size", "30x20"} << 1
            << QStringList {QRegularExpression::escape(usage + "Cannot write missing/two.png: ")
                            + ".*"}
            << QStringList();
    QTest::newRow("table that names no roles read as wide")
            << QStringList {"observations.csv", "-o", "observations.png"} << 1
            << exactly({usage
                        + "Cannot load observations.csv: line 2, column \"who\": \"a\" is not "
                          "a number; choose the columns to draw with --columns TIME,LAYER,…"})
            << QStringList();
    QTest::newRow("named column not in the header")
            << QStringList {"observations.csv", "-o", "observations.png", "--columns",
                            "when,who,amount"}
            << 1
            << exactly({usage
                        + "Cannot load observations.csv: line 1: no column \"amount\" in the "
                          "header"})
            << QStringList();
    QTest::newRow("largest layers")
            << QStringList {"two.dat", "-o", "two.png", "--top", "1", "--size", "30x20"} << 0
            << QStringList() << QStringList {"two.png"};
    // The number is larger than a 32-bit int can hold, 2147483647, and still has to be accepted
    // rather than rejected or wrapped around.
    QTest::newRow("more layers than any data set holds")
            << QStringList {"two.dat", "-o", "two.png", "--top", "99999999999", "--size", "30x20"}
            << 0 << QStringList() << QStringList {"two.png"};
    QTest::newRow("input that is a directory")
            << QStringList {"other", "-o", "other.png"} << 1
            << exactly({usage + "Cannot load other: Is a directory"}) << QStringList();
    QTest::newRow("output folder missing")
            << QStringList {"two.dat", "-o", "missing/two.png"} << 1
            << exactly({usage + "Cannot write missing/two.png: No such file or directory"})
            << QStringList();

    // The rows from here on are rejected command lines; the messages quote the offending word as
    // it was typed.
    usageError("unknown option", {"two.dat", "-o", "x.png", "--colour", "red"},
               "Unknown option 'colour'.");
    usageError("option without its value", {"two.dat", "-o", "x.png", "--size"},
               "Missing value after '--size'.");
    usageError("unknown baseline", {"two.dat", "-o", "x.png", "--baseline", "Stacked"},
               "Unknown baseline 'Stacked': use stacked, themeriver, minwiggle or stream.");
    usageError("unknown order", {"two.dat", "-o", "x.png", "--order", "none"},
               "Unknown layer order 'none': use unsorted, ontop, insideout or weighted.");
    usageError("unknown attribute", {"two.dat", "-o", "x.png", "--attribute", "onset"},
               "Unknown sort attribute 'onset': use onset-asc, onset-desc, volatility-asc or "
               "volatility-desc.");
    usageError("unknown interpolation", {"two.dat", "-o", "x.png", "--interpolation", "spline"},
               "Unknown interpolation 'spline': use cubic or linear.");
    usageError("unknown coloring", {"two.dat", "-o", "x.png", "--coloring", "sum"},
               "Unknown coloring attribute 'sum': use onset or volatility.");
    // Covers a zero, one more than the limit of 10000, an absent height, a wrong separator, a
    // negative value and a number with too many digits.
    for (const char *size : {"0x10", "10x10001", "10x", "10*10", "-5x5", "123456x1"})
        usageError(qPrintable(QStringLiteral("size %1").arg(QLatin1String(size))),
                   {"two.dat", "-o", "x.png", "--size", size},
                   QStringLiteral("Invalid size '%1': use WIDTHxHEIGHT, each 1 to 10000.")
                           .arg(QLatin1String(size)));
    // Only plain digits from 1 upwards are accepted, so a sign, a fraction and an empty argument
    // are refused along with zero.
    for (const char *top : {"0", "x", "-1", "1.5", "+3", ""})
        usageError(qPrintable(QStringLiteral("top '%1'").arg(QLatin1String(top))),
                   {"two.dat", "-o", "x.png", "--top", top},
                   QStringLiteral("Invalid number of layers '%1': use a whole number of at "
                                  "least 1.")
                           .arg(QLatin1String(top)));
    // The wrong value itself holds %1, and the message has to show it unchanged instead of filling
    // it in.
    usageError("size with a placeholder", {"two.dat", "-o", "x.png", "--size", "%1x"},
               "Invalid size '%1x': use WIDTHxHEIGHT, each 1 to 10000.");
    usageError("standard input twice", {"-", "two.dat", "-", "-o", "other/"},
               "Standard input (-) can be read only once.");
    usageError("one colour", {"two.dat", "-o", "x.png", "--colors", "red"},
               "Invalid colors 'red': use BEGIN,END with colour names or #rrggbb.");
    // Five digits after # are no colour notation; the first colour is valid, so the second one
    // causes the refusal.
    usageError("unknown colour", {"two.dat", "-o", "x.png", "--colors", "red,#12345"},
               "Invalid colors 'red,#12345': use BEGIN,END with colour names or #rrggbb.");
    usageError("one column", {"two.dat", "-o", "x.png", "--columns", "when"},
               "Invalid columns 'when': use TIME,SERIES,VALUE for a long table or TIME,LAYER,… "
               "for a wide one.");
    usageError("empty column name", {"two.dat", "-o", "x.png", "--columns", "when,,value"},
               "Invalid columns 'when,,value': use TIME,SERIES,VALUE for a long table or "
               "TIME,LAYER,… for a wide one.");
    usageError("unknown background", {"two.dat", "-o", "x.png", "--background", "paper"},
               "Invalid background colour 'paper': use a colour name or #rrggbb.");
    usageError("unknown output suffix", {"two.dat", "-o", "x.gif"},
               "Cannot tell the format of 'x.gif': end it in .png, .jpg, .bmp, .svg or .pdf.");
    usageError("output without suffix", {"two.dat", "-o", "x"},
               "Cannot tell the format of 'x': end it in .png, .jpg, .bmp, .svg or .pdf.");
    usageError("unknown format", {"two.dat", "-o", "other/", "--format", "tiff"},
               "Unknown format 'tiff': use png, jpg, bmp, svg or pdf.");
    usageError("format against the output suffix", {"two.dat", "-o", "x.png", "--format", "svg"},
               "--format svg does not match the output file 'x.png'.");
    usageError("no output", {"two.dat"}, "No output given: use -o FILE or -o DIR/.");
    usageError("no input", {"-o", "x.png"}, "No input given: name a data file, or use --random.");
    usageError("random data and an input", {"--random", "two.dat", "-o", "x.png"},
               "--random takes no input files.");
    // Without a folder as output the second drawing would overwrite the first, so the command line
    // is refused before anything is drawn.
    usageError("several inputs into one file", {"two.dat", "second.dat", "-o", "x.png"},
               "Several inputs need an output directory: use -o DIR/.");
    // Only the base name goes into the output folder, so both inputs lead to ./two.png.
    usageError("two inputs of the same name", {"two.dat", "other/two.dat", "-o", "./"},
               "'two.dat' and 'other/two.dat' would both be written to './two.png'.");
}

void tst_CorvellaRender::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, errorPatterns);
    QFETCH(QStringList, written);

    const Run run = render(arguments);

    QCOMPARE(run.status, status);
    // Messages, progress included, belong on standard error, so standard output has to stay empty.
    QCOMPARE(run.out, QString());
    // The sizes are compared first because a failing QCOMPARE leaves the function, which keeps the
    // index in the loop within errorLines.
    QCOMPARE(run.errorLines.size(), errorPatterns.size());
    for (int i = 0; i < errorPatterns.size(); ++i) {
        // Anchoring makes the pattern match the whole line, so extra text before or after an
        // expected message fails the row.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(errorPatterns[i]));
        QVERIFY2(pattern.match(run.errorLines[i]).hasMatch(), qPrintable(run.errorLines[i]));
    }
    // The comparison works both ways: an output that was not written fails, and so does a
    // temporary file left behind or a fixture that disappeared.
    QStringList expectedFiles = fixtures + written;
    expectedFiles.sort();
    QCOMPARE(filesBelow(work->path()), expectedFiles);
}

void tst_CorvellaRender::readsStreams_data()
{
    QTest::addColumn<QStringList>("arguments");
    // True sends the data through a named pipe given as an input file, false through standard
    // input.
    QTest::addColumn<bool>("throughPipe");
    QTest::addColumn<QStringList>("errorLines");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("standard input") << QStringList {"-", "-o", "in.png", "--size", "30x20"} << false
                                    << QStringList() << QStringList {"in.png"};
    // Standard input has no file name: progress shows it as "-" and the output folder gets
    // stdin.png.
    QTest::newRow("standard input into a folder")
            << QStringList {"-", "two.dat", "-o", "other/", "--size", "30x20"} << false
            << QStringList {"[1/2] - -> other/stdin.png", "[2/2] two.dat -> other/two.png"}
            << QStringList {"other/stdin.png", "other/two.png"};
    QTest::newRow("named pipe") << QStringList {"pipe", "-o", "pipe.png", "--size", "30x20"} << true
                                << QStringList() << QStringList {"pipe.png"};
}

void tst_CorvellaRender::readsStreams()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, throughPipe);
    QFETCH(QStringList, errorLines);
    QFETCH(QStringList, written);

    const QByteArray content = contentOf(path(QStringLiteral("two.dat")));
    // Declared outside the branch because it has to outlive the run below; it stays without a
    // thread when no pipe is used.
    std::thread writer;
    if (throughPipe) {
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
        // Opening a pipe for writing blocks until somebody opens it for reading, and render blocks
        // until the program ends. The writer therefore needs a thread of its own, or the two would
        // wait for each other.
        writer = std::thread([&] {
            QFile pipe(path(QStringLiteral("pipe")));
            if (pipe.open(QIODevice::WriteOnly))
                pipe.write(content);
        });
    }
    // In the pipe row standard input stays empty, so the drawing can come only from the pipe.
    const Run run = render(arguments, throughPipe ? QByteArray() : content);
    if (throughPipe) {
        // Joined before any check can leave the function, since destroying a std::thread that is
        // still joinable ends the whole test program. The pipe is removed next so that it cannot
        // disturb the file list.
        writer.join();
        QVERIFY(QFile::remove(path(QStringLiteral("pipe"))));
    }

    QCOMPARE(run.status, 0);
    QCOMPARE(run.errorLines, errorLines);
    QStringList expectedFiles = fixtures + written;
    expectedFiles.sort();
    QCOMPARE(filesBelow(work->path()), expectedFiles);
    // Reading the image back shows that the first output is a real drawing of the requested size
    // and not just a file with the right name.
    const QImage drawn(path(written.first()));
    QCOMPARE(drawn.size(), QSize(30, 20));
}

void tst_CorvellaRender::helpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");

    // One option that takes a value stands for the whole help text, which is searched and not
    // compared, so its wording elsewhere may change.
    QTest::newRow("help") << "--help"
                          << "--baseline <WORD>";
    QTest::newRow("version") << "--version"
                             << "corvella-render 1.0\n";
}

void tst_CorvellaRender::helpAndVersion()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);

    const Run run = render({option});

    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(expected), qPrintable(run.out));
    QCOMPARE(run.errorLines, QStringList());
    QCOMPARE(filesBelow(work->path()), fixtures);
}

void tst_CorvellaRender::writesNoLogFile()
{
    // One verbose run that succeeds and one run that fails, the two occasions on which a log would
    // most likely be written.
    QCOMPARE(render({"-v", "two.dat", "-o", "two.png", "--size", "30x20"}).status, 0);
    QCOMPARE(render({"missing.dat", "-o", "two.png"}).status, 1);

    QCOMPARE(filesBelow(home->path()), QStringList());
}

void tst_CorvellaRender::failureKeepsExistingOutput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");

    // Each row pairs a different reason for failing with a different output format.
    QTest::newRow("missing input") << "missing.dat"
                                   << "kept.png";
    QTest::newRow("input without data") << "header_only.dat"
                                        << "kept.svg";
    QTest::newRow("input that is not a data file") << "empty.dat"
                                                   << "kept.pdf";
}

void tst_CorvellaRender::failureKeepsExistingOutput()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    const QByteArray previous("previous drawing");
    QFile file(path(output));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(previous), previous.size());
    // Closing writes the buffered bytes to disk before the program runs, so the comparison below
    // does not depend on when the file is flushed.
    file.close();

    QCOMPARE(render({input, "-o", output}).status, 1);

    // The old bytes have to survive, so the output may not be opened for writing before the input
    // has proved usable. The file list below shows that no partial file stays beside it.
    QCOMPARE(contentOf(path(output)), previous);
    QStringList expectedFiles = fixtures + QStringList {output};
    expectedFiles.sort();
    QCOMPARE(filesBelow(work->path()), expectedFiles);
}

void tst_CorvellaRender::bitmapFormats_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("extraArguments");
    // The colour expected where no layer is drawn. PNG keeps it transparent, while the JPEG and
    // BMP rows expect black unless a background is given.
    QTest::addColumn<QColor>("outside");
    QTest::addColumn<int>("tolerance");

    const QColor transparent(0, 0, 0, 0);
    QTest::newRow("png") << "out.png" << QStringList() << transparent << 0;
    // The colour is written with its alpha first: 80 in hexadecimal is 128, followed by full red.
    // One step of tolerance allows for rounding of half-transparent colours.
    QTest::newRow("png on a background") << "out.png" << QStringList {"--background", "#80ff0000"}
                                         << QColor(255, 0, 0, 128) << 1;
    // JPEG compression changes colours slightly, hence the tolerance of 8; the BMP rows demand
    // exact values.
    QTest::newRow("jpeg") << "out.jpg" << QStringList() << QColor(Qt::black) << 8;
    QTest::newRow("jpeg on white")
            << "out.jpg" << QStringList {"--background", "white"} << QColor(Qt::white) << 8;
    QTest::newRow("bmp") << "out.bmp" << QStringList() << QColor(Qt::black) << 0;
    QTest::newRow("bmp on white") << "out.bmp" << QStringList {"--background", "white"}
                                  << QColor(Qt::white) << 0;
}

// Two bands over three time points, stacked on linear segments: "Lower" fills the bottom half,
// "Upper" rises from the left edge to the top over the first half and stays there, so the top
// left corner is left empty.
void tst_CorvellaRender::bitmapFormats()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, extraArguments);
    QFETCH(QColor, outside);
    QFETCH(int, tolerance);

    // At 320 by 200 "Lower" fills rows 100 to 199, and the top of "Upper" climbs from row 100 at
    // the left edge to row 0 at column 160.
    const Run run = render(QStringList {"two.dat", "-o", fileName, "--size", "320x200",
                                        "--interpolation", "linear", "--colors", layerColors}
                           + extraArguments);
    QCOMPARE(run.status, 0);

    const QImage image(path(fileName));
    QCOMPARE(image.size(), QSize(320, 200));
    // Alpha is compared as well, so a transparent pixel does not pass for an opaque black one.
    const auto near = [&](QRgb actual, QRgb expected) {
        return qAbs(qRed(actual) - qRed(expected)) <= tolerance
                && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
                && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance
                && qAbs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
    };
    // The three points lie well inside their areas, away from smoothed edges and from each other.
    // At column 5 the top of "Upper" is still near row 97, so (5, 5) shows the ground.
    QVERIFY2(near(image.pixel(160, 150), lowerColor),
             qPrintable(QString::number(image.pixel(160, 150), 16)));
    QVERIFY2(near(image.pixel(240, 50), upperColor),
             qPrintable(QString::number(image.pixel(240, 50), 16)));
    QVERIFY2(near(image.pixel(5, 5), outside.rgba()),
             qPrintable(QString::number(image.pixel(5, 5), 16)));
}

void tst_CorvellaRender::svgDocument()
{
    const Run run = render({"two.dat", "-o", "two.svg", "--size", "320x200", "--interpolation",
                            "linear", "--colors", layerColors});
    QCOMPARE(run.status, 0);

    const SvgContent svg = readSvg(contentOf(path(QStringLiteral("two.svg"))));
    // Checked first, because after a parse error the other fields may hold just the part read so
    // far.
    QCOMPARE(svg.error, QString());
    QCOMPARE(svg.width, QStringLiteral("320px"));
    QCOMPARE(svg.height, QStringLiteral("200px"));
    QCOMPARE(svg.viewBox, QStringLiteral("0 0 320 200"));
    QCOMPARE(svg.title, QStringLiteral("two.dat"));
    // Each layer's fill, then its outline stroked on its own.
    QCOMPARE(svg.pathFills, (QStringList {"#0000ff", "none", "#00ff00", "none"}));
    // The texts come in drawing order, bottom layer first, unlike the words that pdftotext returns
    // in pdfDocument.
    QCOMPARE(svg.texts, (QStringList {"Lower", "Upper"}));
    // Both labels fit at 12 points, measured at the screen's resolution as in the window.
    const double labelPixels
            = 12.0 * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0;
    QCOMPARE(svg.fontSizes.size(), 2);
    for (double size : svg.fontSizes)
        QVERIFY2(qAbs(size - labelPixels) < 0.01, qPrintable(QString::number(size)));
}

void tst_CorvellaRender::pdfDocument()
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The test fails when a tool is not installed instead of being skipped, so a machine without
    // poppler cannot pass for one that checked the PDF.
    QVERIFY2(!pdfinfo.isEmpty() && !pdftotext.isEmpty(), "poppler-utils is not installed");

    const Run run = render({"two.dat", "-o", "two.pdf", "--size", "500x700"});
    QCOMPARE(run.status, 0);

    const QString info = popplerOutput(pdfinfo, {path(QStringLiteral("two.pdf"))});
    QCOMPARE(pdfInfoField(info, QStringLiteral("Pages")), QStringLiteral("1"));
    // One pixel of the requested size becomes one point on the page.
    QCOMPARE(pdfInfoField(info, QStringLiteral("Page size")), QStringLiteral("500 x 700 pts"));
    QCOMPARE(pdfInfoField(info, QStringLiteral("Title")), QStringLiteral("two.dat"));
    const QStringList words
            = popplerOutput(pdftotext, {path(QStringLiteral("two.pdf")), "-"})
                      .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The words come in reading order from the top of the page, so the upper band's label is first
    // although it is drawn last.
    QCOMPARE(words, (QStringList {"Upper", "Lower"}));
}

void tst_CorvellaRender::vectorFillsWithoutStrayLines_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("toolArguments");
    QTest::addColumn<QString>("image");

    // Both at twice the document's size, the size of the bitmap they are compared with.
    QTest::newRow("PDF through poppler at 144 dpi")
            << "sample.pdf"
            << "pdftoppm" << QStringList {"-png", "-r", "144", "-singlefile", "sample.pdf", "pdf"}
            << "pdf.png";
    QTest::newRow("SVG through librsvg at twice its size")
            << "sample.svg"
            << "rsvg-convert" << QStringList {"--zoom", "2",       "--background-color", "white",
                                              "-o",     "svg.png", "sample.svg"}
            << "svg.png";
}

// Renderers that fill each open subpath of a layer on its own drew hairlines along the lines
// that close them, across the white ground.
void tst_CorvellaRender::vectorFillsWithoutStrayLines()
{
    QFETCH(QString, document);
    QFETCH(QString, tool);
    QFETCH(QStringList, toolArguments);
    QFETCH(QString, image);
    const QString toolPath = QStandardPaths::findExecutable(tool);
    // As in pdfDocument, a tool that is not installed is a failure that names the tool.
    QVERIFY2(!toolPath.isEmpty(), qPrintable(tool + QStringLiteral(" is not installed")));
    const QString sample = QFINDTESTDATA("../../data/boxoffice2013.dat");
    QVERIFY(!sample.isEmpty());

    const QStringList drawing {"--keep-aspect", "--background", "white"};
    // The bitmap is drawn directly at the doubled size, so it can be compared with the enlarged
    // document pixel by pixel.
    QCOMPARE(render(QStringList {sample, "-o", "sample.png", "--size", "1684x1190"} + drawing)
                     .status,
             0);
    QCOMPARE(render(QStringList {sample, "-o", document, "--size", "842x595"} + drawing).status, 0);
    const QImage rendered = rasterised(toolPath, toolArguments, QDir(work->path()), image);
    const QImage bitmap(path(QStringLiteral("sample.png")));
    // strayPixels reads both images at the same coordinates, so their sizes have to agree before
    // it is called. A null image from a tool that failed is caught here too.
    QCOMPARE(rendered.size(), QSize(1684, 1190));
    QCOMPARE(bitmap.size(), rendered.size());

    // The drawing keeps its aspect, so a good part of the page is white ground.
    int whiteGround = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x)
            whiteGround += whiteAround(bitmap, x, y);
    }
    // Stray lines can be found only on white ground, so more than a quarter of the page, 500990
    // pixels, has to be white for the check to mean something.
    QVERIFY2(whiteGround > bitmap.width() * bitmap.height() / 4,
             qPrintable(QString::number(whiteGround)));
    // An empty text means no stray pixel; otherwise the failure prints how many there are and
    // where the first one lies.
    QCOMPARE(strayPixels(rendered, bitmap), QString());
}

void tst_CorvellaRender::sameImageAsWindowExport_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Baseline and sorting are positions in the window's combo boxes and have to name the same
    // choice as the words in the arguments: "stream" is 3, "themeriver" 1, "insideout" 2 and
    // "weighted" 3. Reordering a list in the window means changing these rows.
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("sorting");
    QTest::addColumn<bool>("labels");
    QTest::addColumn<bool>("keepAspect");
    // The entry of the window's choice of layers.
    QTest::addColumn<int>("top");

    QTest::newRow("start-up state") << QStringList() << 0 << 0 << true << false << 0;
    QTest::newRow("stream, weighted, no labels, aspect kept")
            << QStringList {"--baseline", "stream",      "--order",
                            "weighted",   "--no-labels", "--keep-aspect"}
            << 3 << 3 << false << true << 0;
    QTest::newRow("themeriver, inside out")
            << QStringList {"--baseline", "themeriver", "--order", "insideout"} << 1 << 2 << true
            << false << 0;
    QTest::newRow("largest 10, stream, inside out")
            << QStringList {"--top", "10", "--baseline", "stream", "--order", "insideout"} << 3 << 2
            << true << false << 1;
}

void tst_CorvellaRender::sameImageAsWindowExport()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, baseline);
    QFETCH(int, sorting);
    QFETCH(bool, labels);
    QFETCH(bool, keepAspect);
    QFETCH(int, top);
    const QString sample = QFINDTESTDATA("../../data/boxoffice2013.dat");
    QVERIFY(!sample.isEmpty());

    const Run run = render(QStringList {sample, "-o", "cli.png", "--size", "640x360"} + arguments);
    QCOMPARE(run.status, 0);

    WorkingDirectory windowDirectory(sample);
    QVERIFY(windowDirectory.isReady());
    MainForm window;
    // The widgets are found by object name, so a rename in the form has to be repeated here, down
    // to the spelling of exportHeigthSpinBox. findChild returns null for a name it does not know.
    window.findChild<QComboBox *>("baseLineComboBox")->setCurrentIndex(baseline);
    window.findChild<QComboBox *>("sortingComboBox")->setCurrentIndex(sorting);
    window.findChild<QComboBox *>("topLayersComboBox")->setCurrentIndex(top);
    // click toggles the box and sends the signals a user's click would, so it turns labels off
    // only because the box starts checked.
    if (!labels)
        window.findChild<QCheckBox *>("labelCheckBox")->click();
    window.findChild<QSpinBox *>("exportWidthSpinBox")->setValue(640);
    window.findChild<QSpinBox *>("exportHeigthSpinBox")->setValue(360);
    window.findChild<QCheckBox *>("exportAspectCheckBox")->setChecked(keepAspect);
    QVERIFY(window.exportImage(path(QStringLiteral("window.png"))));

    const QByteArray cli = contentOf(path(QStringLiteral("cli.png")));
    // Without this, two files that could not be read would both give empty contents and compare
    // equal.
    QVERIFY(!cli.isEmpty());
    // Compares whole files, not pixels, so the PNG's encoding and text entries have to agree as
    // well.
    QCOMPARE(cli, contentOf(path(QStringLiteral("window.png"))));
}

void tst_CorvellaRender::topKeepsDataOfAtMostThatManyLayers_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QString>("top");

    const QString sample = QFINDTESTDATA("../../data/boxoffice2013.dat");
    // The limit itself is tested, not only a number above it: with 36 layers, --top 36 leaves
    // nothing over and must not add a layer for the rest. The random data is tested at its own
    // limit of 20.
    QTest::newRow("as many as the sample's layers") << QStringList {sample} << "36";
    QTest::newRow("more than the sample's layers") << QStringList {sample} << "1000";
    QTest::newRow("as many as the random layers") << QStringList {"--random"} << "20";
}

void tst_CorvellaRender::topKeepsDataOfAtMostThatManyLayers()
{
    QFETCH(QStringList, input);
    QFETCH(QString, top);

    const QStringList options {"--size", "640x360", "--order", "insideout"};
    // The same drawing without --top is the reference. Inside-out order makes a superfluous layer
    // show, since it could move the others.
    QCOMPARE(render(input + options + QStringList {"-o", "all.png"}).status, 0);
    QCOMPARE(render(input + options + QStringList {"-o", "top.png", "--top", top}).status, 0);

    const QByteArray all = contentOf(path(QStringLiteral("all.png")));
    QVERIFY(!all.isEmpty());
    QCOMPARE(contentOf(path(QStringLiteral("top.png"))), all);
}

void tst_CorvellaRender::topDrawsRestAsOneLoadedLayer_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("unsorted") << QStringList();
    QTest::newRow("inside out by onset, stream")
            << QStringList {"--order", "insideout", "--baseline", "stream"};
    QTest::newRow("weighted by volatility, coloured by volatility") << QStringList {
            "--order", "weighted", "--attribute", "volatility-desc", "--coloring", "volatility"};
}

// The rest is a layer like any other: ordered, coloured and labelled as a loaded layer of the
// same values, named on every line from the first onset of those it holds, would be.
void tst_CorvellaRender::topDrawsRestAsOneLoadedLayer()
{
    QFETCH(QStringList, options);
    // The totals are Alpha 35, Gamma 25, Delta 16 and Beta 9, so --top 2 keeps Alpha and Gamma.
    // Beta and Delta add up line by line to 3, 2 + 2 = 4, 4 + 5 = 9 and 9, the values of "Other"
    // in the second file.
    QVERIFY(write(QStringLiteral("full.dat"),
                  "#CORVELLA\n"
                  "\"Alpha,10\";\"Beta,3\";\"Gamma,8\"\n"
                  "\"Alpha,12\";\"Beta,2\";\"Delta,2\";\"Gamma,9\"\n"
                  "\"Alpha,11\";\"Beta,4\";\"Delta,5\";\"Gamma,7\"\n"
                  "\"Alpha,2\";\"Delta,9\";\"Gamma,1\"\n"));
    // "Other" is present from the first line because Beta is, although Delta starts on the second.
    // Its name has to be the one the program gives the rest, since it is drawn as a label.
    QVERIFY(write(QStringLiteral("equivalent.dat"),
                  "#CORVELLA\n"
                  "\"Alpha,10\";\"Gamma,8\";\"Other,3\"\n"
                  "\"Alpha,12\";\"Gamma,9\";\"Other,4\"\n"
                  "\"Alpha,11\";\"Gamma,7\";\"Other,9\"\n"
                  "\"Alpha,2\";\"Gamma,1\";\"Other,9\"\n"));

    // Added to both runs, so the two drawings differ in nothing but where the combined layer comes
    // from.
    options += QStringList {"--size", "640x360"};
    QCOMPARE(render(QStringList {"full.dat", "-o", "top.png", "--top", "2"} + options).status, 0);
    QCOMPARE(render(QStringList {"equivalent.dat", "-o", "equivalent.png"} + options).status, 0);

    const QByteArray expected = contentOf(path(QStringLiteral("equivalent.png")));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(contentOf(path(QStringLiteral("top.png"))), expected);
}

// The command-line examples of README, run as a shell runs them from the repository root, with
// corvella-render on the PATH.
void tst_CorvellaRender::readmeExamplesRun()
{
    const QString readme = QString::fromUtf8(contentOf(QFINDTESTDATA("../../README.md")));
    // Takes the first sh block after the heading "## Command line". The dot has to match line
    // breaks, as both the text before the block and the block itself span several lines; the lazy
    // quantifiers stop at the nearest fence.
    const QRegularExpression block(QStringLiteral("## Command line\n.*?```sh\n(.*?)```"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QString script = block.match(readme).captured(1);
    // If the heading or the fence changes, the capture is empty, and bash would run an empty
    // script successfully. This stops the test before that.
    QVERIFY2(script.contains(QStringLiteral("corvella-render ")), qPrintable(script));
    // The examples name their inputs as data/..., so the samples go into a folder of that name
    // below the working directory.
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("data")));
    for (const char *sample : {"boxoffice2013.dat", "disasters.csv"})
        QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("../../data/") + QLatin1String(sample)),
                            path(QStringLiteral("data/") + QLatin1String(sample))));

    QProcessEnvironment environment = serverEnvironment();
    // The folder of the built program goes first, so that it is found before a corvella-render
    // installed on the machine.
    environment.insert(QStringLiteral("PATH"),
                       QFileInfo(QStringLiteral(CORVELLA_RENDER)).absolutePath() + QLatin1Char(':')
                               + environment.value(QStringLiteral("PATH")));
    QProcess shell;
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(work->path());
    // With -e the script stops at the first command that fails and with -u an unset variable is an
    // error; without them the exit code would tell about the last command alone.
    shell.start(QStringLiteral("bash"), {"-euc", script});
    QVERIFY(shell.waitForFinished(-1));
    // Compared before the exit code, so that a failing example shows its message and not just a
    // number.
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    QCOMPARE(shell.exitCode(), 0);

    // The outputs of the examples in README, in sorted order. An example added there that writes
    // another file needs an entry here.
    const QStringList written {"boxoffice.bmp",
                               "boxoffice.jpg",
                               "boxoffice.pdf",
                               "boxoffice.png",
                               "boxoffice.svg",
                               "disasters.png",
                               "figures/boxoffice2013.svg",
                               "random.png"};
    // The two samples copied above came after init recorded the fixtures, so they have to be added
    // by hand.
    QStringList expected
            = fixtures + written + QStringList {"data/boxoffice2013.dat", "data/disasters.csv"};
    expected.sort();
    QCOMPARE(filesBelow(work->path()), expected);
    for (const QString &file : written)
        QVERIFY2(QFileInfo(path(file)).size() > 0, qPrintable(file));
}

// QTEST_MAIN would measure fonts at 96 dots per inch whatever the screen says; the window here
// must measure them at the screen's resolution, as corvella-render does.
int main(int argc, char *argv[])
{
    // A QApplication and not a plain QGuiApplication, because sameImageAsWindowExport creates
    // widgets. It has to exist before the tests ask for the primary screen.
    QApplication application(argc, argv);
    tst_CorvellaRender test;
    // QTEST_MAIN would do this itself. It tells QFINDTESTDATA where the sources are, so it has to
    // come before qExec starts the tests.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_corvellarender.moc"
