/*
 * Tests the main window from outside, through its child widgets found by object name and through
 * loadFile and exportImage. Most tests start in a temporary directory that holds the sample file,
 * act on a control and then look at the scene, the message boxes that were answered and the files
 * left behind. A text item added to the scene serves as a marker: a redraw deletes it, so a
 * guarded pointer to it tells whether one took place. Expected log messages must be announced
 * before the action that causes them, and a dialog's answer set before the click that opens it.
 */
#include "app/logging.h"
#include "app/mainform.h"
#include "view/graphscene.h"
#include "view/graphview.h"

#include "../paintrecorder.h"
#include "modalanswerer.h"
#include "workingdirectory.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// qgraphicsitem_cast compares the value of type(), so subclasses of a path item that keep its type
// are counted, while text items such as the sentinel and the rectangle of CursorProbe are not.
int layerItemCount(const QGraphicsScene *scene)
{
    const QList<QGraphicsItem *> items = scene->items();
    return int(std::count_if(items.begin(), items.end(), [](QGraphicsItem *item) {
        return qgraphicsitem_cast<QGraphicsPathItem *>(item) != nullptr;
    }));
}

// A set, so layers of equal colour count once and stacking order plays no part. It is meant for
// comparing a drawing before and after a change.
QSet<QRgb> layerColors(const QGraphicsScene *scene)
{
    QSet<QRgb> colors;
    for (QGraphicsItem *item : scene->items()) {
        if (auto *layer = qgraphicsitem_cast<QGraphicsPathItem *>(item))
            colors.insert(layer->brush().color().rgba());
    }
    return colors;
}

// Gives an empty string when the test data is not found.
QString fixture(const char *name)
{
    return QFINDTESTDATA(QStringLiteral("data/") + QLatin1String(name));
}

// Relative on purpose of its use: the window looks for it from the current directory, and one test
// places it below the application's directory.
const QString defaultDataFile = QStringLiteral("data/boxoffice2013.dat");

// Writes a data file of layers "L01" to "L<count>" over two time points, each layer's sum its
// number, so that the last ones are the largest.
bool writeNumberedLayers(const QString &path, int count)
{
    // Each field holds a quoted name and value, and the same line is written twice, once per time
    // point. Layer 7 becomes "L07,3.5" in both lines, which sums to 7. The two-digit padding fits
    // counts up to 99.
    QStringList fields;
    for (int i = 1; i <= count; ++i)
        fields.append(QStringLiteral("\"L%1,%2\"").arg(i, 2, 10, QLatin1Char('0')).arg(i / 2.0));
    QFile file(path);
    const QByteArray line = fields.join(QLatin1Char(';')).toUtf8() + '\n';
    return file.open(QIODevice::WriteOnly) && file.write("#CORVELLA\n" + line + line) > 0;
}

// Reads the names from the data that was drawn, so after a choice of the largest layers the list
// includes the collected "Other" layer.
QStringList drawnNames(const GraphScene *scene)
{
    QStringList names;
    for (const Layer &layer : scene->lastDrawnData().layers)
        names << layer.name;
    return names;
}

// Looks at the application-wide override cursor, the one that covers all windows, and turns it
// into a word that can be compared in a list. No override at all counts as normal.
QString cursorNow()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return QStringLiteral("normal");
    return cursor->shape() == Qt::WaitCursor ? QStringLiteral("busy") : QStringLiteral("other");
}

// A message handler is a plain function and cannot capture anything, so the list it writes to is
// reached through this pointer. It is null except while busyCursorWhileWorking records.
QStringList *readingCursors = nullptr;
// The handler that was in place before, kept so that messages can be forwarded and the handler put
// back afterwards.
QtMessageHandler testMessageHandler = nullptr;

// Notes the cursor while the loader reads, which it announces, and passes every message on.
void noteReadingCursor(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (readingCursors && message.startsWith(QLatin1String("Loading file:")))
        readingCursors->append(QStringLiteral("reading: ") + cursorNow());
    // Forwarding keeps QTest::ignoreMessage working, since expected messages are matched in the
    // test library's own handler.
    testMessageHandler(type, context, message);
}

// Notes the cursor when a redraw removes it and when an export paints it.
class CursorProbe : public QGraphicsRectItem
{
public:
    // The list is held by reference and must outlive the probe, which writes to it even while
    // being destroyed.
    explicit CursorProbe(QStringList &cursors)
        : QGraphicsRectItem(0.0, 0.0, 10.0, 10.0)
        , cursors(cursors)
    { }
    // Runs whenever the item is deleted, so it also notes an entry when the window is torn down
    // with the probe still in the scene. That entry comes after the test's comparison, and init
    // clears it before the next test.
    ~CursorProbe() override { cursors.append(QStringLiteral("redraw: ") + cursorNow()); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        // The view paints onto its viewport, an export onto no widget.
        if (!widget)
            cursors.append(QStringLiteral("export: ") + cursorNow());
        QGraphicsRectItem::paint(painter, option, widget);
    }

private:
    QStringList &cursors;
};

} // namespace

// Each data row gets a fresh answerer from init and, once the test calls createWindow, a fresh
// window, so no control setting carries over from one row to the next. cleanup takes everything
// down again, also after a failed check.
class tst_MainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void optionLists_data();
    void optionLists();
    void startupDrawsDefaultFileUnsorted();
    void startupWithoutDefaultFileReportsIt();
    void startupFindsSampleBesideApplication();
    void badDefaultFileThenRandomDataStaysInteractive();
    void loadFileOutcomes_data();
    void loadFileOutcomes();
    void failedLoadKeepsDrawingInteractive_data();
    void failedLoadKeepsDrawingInteractive();
    void loadErrorNamesOpenLogFile();
    void loadingLeavesInputUntouched_data();
    void loadingLeavesInputUntouched();
    void loadButton_data();
    void loadButton();
    void randomDataRedrawsOnOptionChange();
    void sortingSwitchesAttributeControls();
    void checkBoxesRedrawOnlyWhenClicked();
    void controlChangePaintsViewOnce_data();
    void controlChangePaintsViewOnce();
    void colourSwatches_data();
    void colourSwatches();
    void exportWritesImageOfChosenSize_data();
    void exportWritesImageOfChosenSize();
    void exportFailureIsReported_data();
    void exportFailureIsReported();
    void failedExportKeepsExistingFile();
    void exportOnFullDiskNamesCause_data();
    void exportOnFullDiskNamesCause();
    void exportButton_data();
    void exportButton();
    void topLayersRedrawWithoutReading_data();
    void topLayersRedrawWithoutReading();
    void topLayersChoiceKeptAcrossLoads();
    void busyCursorWhileWorking_data();
    void busyCursorWhileWorking();

private:
    // Adds an item that only a redraw removes.
    QPointer<QGraphicsTextItem> addSentinel() { return scene->addText(QStringLiteral("sentinel")); }
    // Separate from init because the directory has to be prepared first, and the content of that
    // directory differs between tests.
    void createWindow();

    // Must exist before the window does, as the window looks for its default file while it is
    // constructed.
    std::unique_ptr<WorkingDirectory> workingDirectory;
    // Holds a named pipe no one writes into.
    QTemporaryDir pipes;
    // Declared ahead of the window, so it is still there while the window is destroyed.
    std::unique_ptr<ModalAnswerer> answerer;
    std::unique_ptr<MainForm> window;
    // Belongs to the window; valid between createWindow and cleanup only.
    GraphScene *scene = nullptr;
    // One log shared by the probe in the scene and the message handler, which is what makes the
    // order of reading and redrawing visible.
    QStringList cursors;
};

void tst_MainForm::initTestCase()
{
    // The answers cast dialogs to QFileDialog and QColorDialog and set their contents, which
    // requires Qt's own dialogs instead of those of the platform.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// The answerer has to be in place before a window is made, because a failing default file brings
// up a modal box inside the constructor.
void tst_MainForm::init()
{
    answerer = std::make_unique<ModalAnswerer>();
    cursors.clear();
}

// Takes things down in reverse order of dependence. The scene pointer is dropped first, as it
// dangles once the window is gone, and the directory goes last.
void tst_MainForm::cleanup()
{
    scene = nullptr;
    window.reset();
    answerer.reset();
    workingDirectory.reset();
}

void tst_MainForm::createWindow()
{
    // When this returns, the default file has been read and drawn or its failure reported, so
    // tests can check boxes and layers at once.
    window = std::make_unique<MainForm>();
    scene = window->findChild<GraphScene *>();
}

// Most tests start like the application in a directory that holds the sample.
#define START_WITH_DEFAULT_FILE() \
    do { \
        workingDirectory = std::make_unique<WorkingDirectory>(fixture("boxoffice2013.dat")); \
        QVERIFY(workingDirectory->isReady()); \
        createWindow(); \
        QCOMPARE(answerer->boxes.size(), 0); \
        QCOMPARE(layerItemCount(scene), 3); \
    } while (false)

// Pins the texts and their order. The order matters beyond the display, since the other tests
// choose entries by index.
void tst_MainForm::optionLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("baseline") << "baseLineComboBox"
                              << QStringList {"Stacked", "ThemeRiver", "MinWiggle", "Stream"};
    QTest::newRow("sorting") << "sortingComboBox"
                             << QStringList {"Unsorted", "OnTop", "InsideOut", "Weighted"};
    QTest::newRow("interpolation") << "interpolationComboBox" << QStringList {"Cubic", "Linear"};
    QTest::newRow("sort attribute")
            << "sortattributeComboBox"
            << QStringList {"OnsetTime asc", "OnsetTime desc", "Volatility asc", "Volatility desc"};
    QTest::newRow("coloring") << "coloringComboBox" << QStringList {"OnsetTime", "Volatility"};
    QTest::newRow("top layers") << "topLayersComboBox"
                                << QStringList {"All layers",  "Largest 10",  "Largest 20",
                                                "Largest 50",  "Largest 100", "Largest 500",
                                                "Largest 1000"};
}

void tst_MainForm::optionLists()
{
    QFETCH(QString, list);
    QFETCH(QStringList, entries);
    // A macro instead of a function, because a failing QVERIFY or QCOMPARE returns from the
    // function it stands in. Expanded here, it ends the test itself.
    START_WITH_DEFAULT_FILE();

    const auto *comboBox = window->findChild<QComboBox *>(list);
    QVERIFY(comboBox);
    QStringList shown;
    for (int i = 0; i < comboBox->count(); ++i)
        shown << comboBox->itemText(i);
    QCOMPARE(shown, entries);
    // The first entry must be the current one in every list, which the start-up tests and the
    // redraw tests build on.
    QCOMPARE(comboBox->currentIndex(), 0);
}

// Checks that the controls agree with the drawing from the start: no sorting, hence no use for the
// sort attribute, and a gradient from yellow to red shown in the swatches as well.
void tst_MainForm::startupDrawsDefaultFileUnsorted()
{
    START_WITH_DEFAULT_FILE();

    QVERIFY(window->isVisible());
    QCOMPARE(window->findChild<QComboBox *>("sortingComboBox")->currentText(),
             QStringLiteral("Unsorted"));
    QCOMPARE(window->findChild<QLabel *>("sortattributeLabel")->isEnabled(), false);
    QCOMPARE(window->findChild<QComboBox *>("sortattributeComboBox")->isEnabled(), false);

    // The two colours exist twice, as properties that code reads and as a style sheet the user
    // sees, so both are compared.
    const auto *gradient = window->findChild<QLabel *>("gradientLabel");
    QCOMPARE(gradient->property("Color1").value<QColor>(), QColor(255, 255, 0));
    QCOMPARE(gradient->property("Color2").value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(gradient->styleSheet(),
             QStringLiteral("background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                            "stop:0 #ffff00, stop:1 #ff0000);"));
    QCOMPARE(window->findChild<QLabel *>("begincolorLabel")->styleSheet(),
             QStringLiteral("background-color: #ffff00"));
    QCOMPARE(window->findChild<QLabel *>("endcolorLabel")->styleSheet(),
             QStringLiteral("background-color: #ff0000"));
}

// With neither the current directory nor the application's directory holding the sample, the
// window must still come up, with one error box and an empty scene.
void tst_MainForm::startupWithoutDefaultFileReportsIt()
{
    workingDirectory = std::make_unique<WorkingDirectory>();
    QVERIFY(workingDirectory->isReady());

    // Announced before the window is made, as the warning comes from its constructor. The test
    // also fails if the message never appears.
    QTest::ignoreMessage(QtWarningMsg, "Data file could not be opened");
    createWindow();

    QCOMPARE(answerer->boxes.size(), 1);
    QCOMPARE(answerer->boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(answerer->boxes[0].title, QStringLiteral("Error loading data file"));
    QCOMPARE(answerer->boxes[0].text,
             QStringLiteral("There was an error loading the data file data/boxoffice2013.dat. "
                            "Check the log for more information. No log file could be opened."));
    QCOMPARE(scene->items().size(), 0);
}

// The current directory is empty here, so the sample can only come from the folder next to the
// test program.
void tst_MainForm::startupFindsSampleBesideApplication()
{
    workingDirectory = std::make_unique<WorkingDirectory>();
    QVERIFY(workingDirectory->isReady());
    const QDir applicationDir(QCoreApplication::applicationDirPath());
    // Checked before the guard below exists, so the cleanup can never delete a folder that this
    // test did not create.
    QVERIFY2(!applicationDir.exists(QStringLiteral("data")), "left over from an earlier run");
    QVERIFY(applicationDir.mkdir(QStringLiteral("data")));
    const auto removeSample = qScopeGuard(
            [&] { QDir(applicationDir.filePath(QStringLiteral("data"))).removeRecursively(); });
    const QString besideApplication = applicationDir.filePath(defaultDataFile);
    QVERIFY(QFile::copy(fixture("boxoffice2013.dat"), besideApplication));

    // The two spaces and the quotes are how qDebug prints the text followed by a QString: one
    // space belongs to the text, one is inserted between the arguments, and strings are quoted.
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable("Loading default file:  \"" + besideApplication + '"'));
    createWindow();

    QCOMPARE(answerer->boxes.size(), 0);
    QCOMPARE(layerItemCount(scene), 3);
}

// Starts from a scene without data and follows it to a drawn one, to show that a bad default file
// does not leave the controls dead.
void tst_MainForm::badDefaultFileThenRandomDataStaysInteractive()
{
    workingDirectory = std::make_unique<WorkingDirectory>(fixture("lowercaseheader.dat"));
    QVERIFY(workingDirectory->isReady());

    QTest::ignoreMessage(QtWarningMsg,
                         "Data file could not be loaded due to an invalid or empty file header");
    createWindow();
    QCOMPARE(answerer->boxes.size(), 1);
    QCOMPARE(answerer->boxes[0].title, QStringLiteral("Error loading data file"));
    QCOMPARE(scene->items().size(), 0);

    QSignalSpy redrawRequired(scene, &GraphScene::redrawRequired);
    QPointer<QGraphicsTextItem> sentinel = addSentinel();
    window->findChild<QComboBox *>("interpolationComboBox")->setCurrentIndex(1);
    // The scene asks for a redraw even though there is nothing to draw. The window answers without
    // touching the scene, so the sentinel survives.
    QCOMPARE(redrawRequired.count(), 1);
    QVERIFY2(sentinel, "nothing to draw, yet the scene was redrawn");

    QTest::mouseClick(window->findChild<QPushButton *>("btnRandom"), Qt::LeftButton);
    // Random data is drawn directly, without the signal, so the count stays at 1 while 20 layers
    // appear.
    QCOMPARE(redrawRequired.count(), 1);
    QCOMPARE(layerItemCount(scene), 20);

    // The first sentinel went with the drawing of the random data, so a new one is needed to
    // detect the next redraw.
    sentinel = addSentinel();
    window->findChild<QComboBox *>("baseLineComboBox")->setCurrentIndex(3);
    QCOMPARE(redrawRequired.count(), 2);
    QVERIFY2(!sentinel, "the random data was not redrawn");
    QCOMPARE(layerItemCount(scene), 20);
    QCOMPARE(answerer->boxes.size(), 1);
}

// Each row gives the complete outcome of one load. An empty warning means no message is expected,
// and an empty title means no box. A failed load expects 3 layers, those of the default file that
// must stay on screen.
void tst_MainForm::loadFileOutcomes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("showSuccessMessage");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("layers");

    // The tests open no log file.
    const QString errorText = QStringLiteral("There was an error loading the data file %1. Check "
                                             "the log for more information. No log file could be "
                                             "opened.");
    const QString noDataText = QStringLiteral("There was an error loading the data file %1. Check "
                                              "the log for more information. The file holds no "
                                              "data. No log file could be opened.");
    const QString successText = QStringLiteral("Data file %1 loaded successfully.");
    const QString headerWarning = QStringLiteral(
            "Data file could not be loaded due to an invalid or empty file header");
    // The icons are stored as int to match the column type; the test casts the shown icon the same
    // way.
    const int critical = QMessageBox::Critical;
    const int information = QMessageBox::Information;

    // The loader warns once per file, %1 standing for the file, about values it could not read.
    const auto confirmed = [&](const char *tag, const char *file, const QString &warning,
                               const QString &note, int layers) {
        const QString path = fixture(file);
        // The path is filled in only when there is a warning, because arg on a string without a
        // place marker makes Qt print a warning of its own.
        QTest::newRow(tag) << path << true << true
                           << (warning.isEmpty() ? QString() : warning.arg(path)) << information
                           << "Data loaded successfully" << successText.arg(path) + note << layers;
    };
    confirmed("valid file confirmed", "boxoffice2013.dat", QString(), QString(), 3);
    confirmed("unreadable values counted", "unreadablevalues.dat",
              "2 values in \"%1\" could not be read and count as -1 (first on line 3)",
              " 2 values could not be read and count as -1 (first on line 3).", 2);
    confirmed("one unreadable value", "oneunreadablevalue.dat",
              "1 value in \"%1\" could not be read and counts as -1 (first on line 3)",
              " 1 value could not be read and counts as -1 (first on line 3).", 2);
    // Each blank line is a field: a layer with an empty name whose values do not convert.
    confirmed("header and blank lines", "headerblanklines.dat",
              "2 values in \"%1\" could not be read and count as -1 (first on line 2)",
              " 2 values could not be read and count as -1 (first on line 2).", 1);
    // Loads the same file as the first row but asks for no confirmation, so there is no box. The
    // icon given here is not compared.
    QTest::newRow("valid file silently")
            << fixture("boxoffice2013.dat") << false << true << QString()
            << int(QMessageBox::NoIcon) << QString() << QString() << 3;
    // Reading succeeds as far as the header, but a file without layers counts as failed and must
    // not replace the drawing.
    const QString headerOnly = fixture("headeronly.dat");
    QTest::newRow("header only") << headerOnly << true << false << "Data file holds no layers"
                                 << critical << "Error loading data file"
                                 << noDataText.arg(headerOnly) << 3;
    const QString lowercase = fixture("lowercaseheader.dat");
    // A file that is read but is neither a data file nor a table says why.
    const QString reasonText = QStringLiteral("There was an error loading the data file %1. Check "
                                              "the log for more information. %2 No log file could "
                                              "be opened.");
    QTest::newRow("header in lower case")
            << lowercase << false << false << headerWarning << critical << "Error loading data file"
            << reasonText.arg(lowercase,
                              "The file is neither a data file (first line #CORVELLA) nor a table "
                              "(a first line with commas, semicolons or tabs).")
            << 3;
    const QString empty = fixture("empty.dat");
    QTest::newRow("empty file") << empty << true << false << headerWarning << critical
                                << "Error loading data file"
                                << reasonText.arg(empty, "The file is empty.") << 3;
    QTest::newRow("missing file") << "no/such/file.dat" << true << false
                                  << "Data file could not be opened" << critical
                                  << "Error loading data file" << errorText.arg("no/such/file.dat")
                                  << 3;
    confirmed("table", "threeseries.csv", QString(), QString(), 3);
    confirmed("missing values counted", "missingvalues.csv", QString(),
              " 3 values were missing and count as 0 (first on line 2).", 2);
    const QString badTable = fixture("decimalcomma.csv");
    // The same text has to reach both the log, behind the path, and the message box, so it is
    // written once.
    const QString tableError = QStringLiteral("line 3, column \"Gamma\": \"12,5\" is not a number");
    QTest::newRow("table with a value that is not a number")
            << badTable << true << false << badTable + ": " + tableError << critical
            << "Error loading data file"
            << QStringLiteral("There was an error loading the data file %1. Check the log for more "
                              "information. Table error: %2. No log file could be opened.")
                       .arg(badTable, tableError)
            << 3;
    // The pipe is made here because the data function runs once, ahead of all rows; a second
    // mkfifo for the same path would fail. Opening a pipe that has no writer normally blocks, so a
    // load that merely opened it would hang instead of failing.
    const QString pipe = pipes.filePath(QStringLiteral("pipe.dat"));
    if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
        qFatal("cannot make the named pipe %s", qPrintable(pipe));
    QTest::newRow("named pipe refused")
            << pipe << true << false << headerWarning << critical << "Error loading data file"
            << reasonText.arg(pipe,
                              "The file is not a regular file (a named pipe, a device or a "
                              "socket); only regular files can be opened here.")
            << 3;
    // Relative to the working directory, where "data" is the folder that holds the sample.
    QTest::newRow("directory instead of a file")
            << "data" << true << false << "Data file could not be opened" << critical
            << "Error loading data file" << errorText.arg("data") << 3;
}

// Compares one load with its row on all sides: return value, log, box and drawing.
void tst_MainForm::loadFileOutcomes()
{
    QFETCH(QString, path);
    QFETCH(bool, showSuccessMessage);
    QFETCH(bool, loaded);
    QFETCH(QString, warning);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, layers);
    START_WITH_DEFAULT_FILE();

    const QPointer<QGraphicsTextItem> sentinel = addSentinel();
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(window->loadFile(path, showSuccessMessage), loaded);

    QCOMPARE(answerer->boxes.size(), title.isEmpty() ? 0 : 1);
    if (!title.isEmpty()) {
        QCOMPARE(int(answerer->boxes[0].icon), icon);
        QCOMPARE(answerer->boxes[0].title, title);
        QCOMPARE(answerer->boxes[0].text, text);
    }
    // The drawing is replaced exactly when the load succeeds.
    QCOMPARE(sentinel.isNull(), loaded);
    QCOMPARE(layerItemCount(scene), layers);
}

// One file that cannot be opened and one that opens but has no layers, so the failure comes before
// reading in one case and after it in the other.
void tst_MainForm::failedLoadKeepsDrawingInteractive_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("warning");

    QTest::newRow("missing file") << "missing.dat"
                                  << "Data file could not be opened";
    QTest::newRow("header only") << fixture("headeronly.dat") << "Data file holds no layers";
}

// After a failed load the window must still hold the earlier data, not just its picture. An option
// is changed to force a new drawing from that data.
void tst_MainForm::failedLoadKeepsDrawingInteractive()
{
    QFETCH(QString, path);
    QFETCH(QString, warning);
    START_WITH_DEFAULT_FILE();
    // This local hides the helper function of the same name within the test.
    const QStringList drawnNames
            = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(window->loadFile(path, false), false);
    QCOMPARE(answerer->boxes.size(), 1);

    // Labels off: the previous data is drawn again, and its details are what a selection shows.
    QSignalSpy redrawRequired(scene, &GraphScene::redrawRequired);
    const QPointer<QGraphicsTextItem> sentinel = addSentinel();
    // click is used because these boxes redraw on a user's click, not on setChecked.
    window->findChild<QCheckBox *>("labelCheckBox")->click();
    QCOMPARE(redrawRequired.count(), 1);
    QVERIFY2(!sentinel, "the previous data was not redrawn");
    QCOMPARE(layerItemCount(scene), 3);
    // Equal to the number of layers: with labels off and the sentinel gone, nothing else is left
    // in the scene.
    QCOMPARE(scene->items().size(), 3);
    QStringList names;
    for (const Layer &layer : scene->lastDrawnData().layers)
        names << layer.name;
    QCOMPARE(names, drawnNames);
}

// Puts an open file behind the global log stream, which changes the last sentence of the error box
// from "no log file" to the path of the log.
void tst_MainForm::loadErrorNamesOpenLogFile()
{
    START_WITH_DEFAULT_FILE();
    QFile log(workingDirectory->filePath(QStringLiteral("app.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    logStream = new QTextStream(&log);
    // Declared after the file, so it runs first and the stream is deleted while its file still
    // exists. Resetting the pointer brings back the state without a log that other tests expect.
    const auto closeLog = qScopeGuard([] {
        delete logStream;
        logStream = nullptr;
    });

    QTest::ignoreMessage(QtWarningMsg, "Data file could not be opened");
    QCOMPARE(window->loadFile(QStringLiteral("missing.dat"), true), false);

    QCOMPARE(answerer->boxes.size(), 1);
    QCOMPARE(answerer->boxes[0].text,
             QStringLiteral("There was an error loading the data file missing.dat. Check the log "
                            "for more information. The log file is %1.")
                     .arg(QFileInfo(log).absoluteFilePath()));
}

// Covers loads that succeed and loads that fail, since either could write next to the input or
// alter it.
void tst_MainForm::loadingLeavesInputUntouched_data()
{
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("loads");

    QTest::newRow("read-only data file") << "boxoffice2013.dat" << false << true;
    QTest::newRow("read-only data file in a read-only folder")
            << "boxoffice2013.dat" << true << true;
    QTest::newRow("read-only file with a bad header") << "lowercaseheader.dat" << false << false;
    QTest::newRow("read-only empty file") << "empty.dat" << true << false;
}

// Prepares a copy with known bytes, an old time and no write permission, loads it and then
// compares content, time, permissions and the list of files in the folder.
void tst_MainForm::loadingLeavesInputUntouched()
{
    QFETCH(QString, fixtureName);
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, loads);
    START_WITH_DEFAULT_FILE();
    const QString folder = workingDirectory->filePath(QStringLiteral("input"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = QDir(folder).filePath(fixtureName);
    QVERIFY(QFile::copy(fixture(qPrintable(fixtureName)), path));
    QFile input(path);
    QVERIFY(input.open(QIODevice::ReadOnly));
    const QByteArray bytes = input.readAll();
    input.close();
    // An old time, so that any write would show.
    const QDateTime modified(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    // Opened again because setFileTime works only on an open file.
    QVERIFY(input.open(QIODevice::ReadOnly));
    QVERIFY(input.setFileTime(modified, QFileDevice::FileModificationTime));
    input.close();
    // Applied last, after the copy has been read and its time set.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser
            | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(input.setPermissions(readOnly));
    const QFileDevice::Permissions folderPermissions = QFile(folder).permissions();
    // The execute bits stay, as a folder needs them for files inside it to be reached. Without
    // write permission no file can be created beside the input, unless the test runs as root.
    if (readOnlyFolder)
        QVERIFY(QFile(folder).setPermissions(readOnly | QFileDevice::ExeOwner
                                             | QFileDevice::ExeUser));
    // Gives the folder its permissions back even if a check fails, so that its content can be
    // removed with the working directory.
    const auto restore = qScopeGuard([&] { QFile(folder).setPermissions(folderPermissions); });
    if (!loads)
        QTest::ignoreMessage(
                QtWarningMsg,
                "Data file could not be loaded due to an invalid or empty file header");

    QCOMPARE(window->loadFile(path, false), loads);

    QCOMPARE(answerer->boxes.size(), loads ? 0 : 1);
    QVERIFY(input.open(QIODevice::ReadOnly));
    QCOMPARE(input.readAll(), bytes);
    input.close();
    const QFileInfo after(path);
    QCOMPARE(after.lastModified().toUTC(), modified);
    // The mode bits only: what the current user may do depends on who runs the test.
    const QFileDevice::Permissions mode(0x7077);
    // The mask keeps the bits for owner, group and others and leaves out the separate set for the
    // current user.
    QCOMPARE(after.permissions() & mode, readOnly & mode);
    // Hidden files are listed too, so a lock or backup file left behind would show.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {fixtureName});
}

void tst_MainForm::loadButton_data()
{
    QTest::addColumn<bool>("choose");

    QTest::newRow("file chosen") << true;
    QTest::newRow("dialog cancelled") << false;
}

// Goes through the button and the file dialog instead of calling loadFile, and records what the
// dialog offered before answering it.
void tst_MainForm::loadButton()
{
    QFETCH(bool, choose);
    START_WITH_DEFAULT_FILE();

    const QString chosen = fixture("boxoffice2013.dat");
    QString caption;
    QStringList filters;
    QString directory;
    // Capturing by reference works because the dialog opens and closes within the mouse click
    // below, while these locals exist. A failing QVERIFY in here marks the test as failed but
    // leaves only this function.
    answerer->dialogAnswer = [&](QDialog *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(fileDialog);
        caption = fileDialog->windowTitle();
        filters = fileDialog->nameFilters();
        directory = fileDialog->directory().absolutePath();
        if (choose) {
            fileDialog->selectFile(chosen);
            dialog->accept();
        } else {
            dialog->reject();
        }
    };
    if (choose)
        QTest::ignoreMessage(QtDebugMsg, qPrintable("User selected file  \"" + chosen + '"'));
    else
        QTest::ignoreMessage(QtDebugMsg, "User canceled file loading");
    const QPointer<QGraphicsTextItem> sentinel = addSentinel();
    QTest::mouseClick(window->findChild<QPushButton *>("btnLoad"), Qt::LeftButton);

    QCOMPARE(caption, QStringLiteral("Select data file to open"));
    QCOMPARE(filters,
             (QStringList {QStringLiteral("Data files (*.dat *.csv *.tsv *.txt)"),
                           QStringLiteral("Corvella metadata (*.dat)")}));
    // The dialog opens in the folder of the default file.
    QCOMPARE(directory, workingDirectory->filePath(QStringLiteral("data")));
    QCOMPARE(sentinel.isNull(), choose);
    // A load through the button asks for the confirmation box; a cancelled dialog shows nothing.
    QCOMPARE(answerer->boxes.size(), choose ? 1 : 0);
    if (choose) {
        QCOMPARE(answerer->boxes[0].title, QStringLiteral("Data loaded successfully"));
        QCOMPARE(answerer->boxes[0].text,
                 QStringLiteral("Data file %1 loaded successfully.").arg(chosen));
    }
}

// Checks that the random data takes the place of the file's data in later redraws: after an option
// change there are still 20 layers, not the 3 of the default file.
void tst_MainForm::randomDataRedrawsOnOptionChange()
{
    START_WITH_DEFAULT_FILE();
    QSignalSpy redrawRequired(scene, &GraphScene::redrawRequired);

    QTest::mouseClick(window->findChild<QPushButton *>("btnRandom"), Qt::LeftButton);
    // The button draws directly and sends no redraw request, so the one counted below comes from
    // the option alone.
    QCOMPARE(redrawRequired.count(), 0);
    QCOMPARE(layerItemCount(scene), 20);

    const QPointer<QGraphicsTextItem> sentinel = addSentinel();
    window->findChild<QComboBox *>("coloringComboBox")->setCurrentIndex(1);
    QCOMPARE(redrawRequired.count(), 1);
    QVERIFY2(!sentinel, "the option change did not redraw");
    QCOMPARE(layerItemCount(scene), 20);
    QCOMPARE(answerer->boxes.size(), 0);
}

// Follows the count of redraw requests through a fixed series of changes, so the expected numbers
// depend on the order of the steps.
void tst_MainForm::sortingSwitchesAttributeControls()
{
    START_WITH_DEFAULT_FILE();
    auto *sorting = window->findChild<QComboBox *>("sortingComboBox");
    auto *attributeLabel = window->findChild<QLabel *>("sortattributeLabel");
    auto *attribute = window->findChild<QComboBox *>("sortattributeComboBox");
    QSignalSpy redrawRequired(scene, &GraphScene::redrawRequired);

    // The list is disabled while unsorted, but setting its index from code still takes effect and
    // asks for a redraw.
    attribute->setCurrentIndex(2);
    QCOMPARE(redrawRequired.count(), 1);
    for (int sorter = 1; sorter <= 3; ++sorter) {
        sorting->setCurrentIndex(sorter);
        // One request came from the attribute above, so the three sorters bring the count to 2, 3
        // and 4.
        QCOMPARE(redrawRequired.count(), 1 + sorter);
        QCOMPARE(attributeLabel->isEnabled(), true);
        QCOMPARE(attribute->isEnabled(), true);
    }

    const QPointer<QGraphicsTextItem> sentinel = addSentinel();
    sorting->setCurrentIndex(0);
    QCOMPARE(redrawRequired.count(), 5);
    QVERIFY(!sentinel);
    QCOMPARE(attributeLabel->isEnabled(), false);
    QCOMPARE(attribute->isEnabled(), false);
    // Switching sorting off disables the attribute but must not reset it; the choice is still
    // there when sorting returns below.
    QCOMPARE(attribute->currentIndex(), 2);

    sorting->setCurrentIndex(2);
    QCOMPARE(redrawRequired.count(), 6);
    QCOMPARE(attribute->isEnabled(), true);
    QCOMPARE(attribute->currentIndex(), 2);
}

// Distinguishes a state set by code, which must not redraw, from a click, which must redraw once.
void tst_MainForm::checkBoxesRedrawOnlyWhenClicked()
{
    START_WITH_DEFAULT_FILE();
    QSignalSpy redrawRequired(scene, &GraphScene::redrawRequired);

    for (const char *name : {"labelCheckBox", "twodcoloringCheckBox"}) {
        auto *checkBox = window->findChild<QCheckBox *>(name);
        const QPointer<QGraphicsTextItem> untouched = addSentinel();
        // Set twice, so the box is back in its original state before the clicks, and both
        // directions are covered.
        checkBox->setChecked(!checkBox->isChecked());
        checkBox->setChecked(!checkBox->isChecked());
        QCOMPARE(redrawRequired.count(), 0);
        QVERIFY2(untouched, name);
        // Deleting the item also takes it out of the scene, leaving only the next sentinel to
        // watch.
        delete untouched;

        QPointer<QGraphicsTextItem> sentinel = addSentinel();
        checkBox->click();
        QCOMPARE(redrawRequired.count(), 1);
        QVERIFY2(!sentinel, name);
        sentinel = addSentinel();
        checkBox->click();
        QCOMPARE(redrawRequired.count(), 2);
        QVERIFY2(!sentinel, name);
        // Starts the count again, so the second box is held to the same numbers 1 and 2.
        redrawRequired.clear();
    }
    // Labels off and on again: the layers are labelled as at start-up.
    QVERIFY(scene->items().size() > 3);
}

// Names the controls that change the drawing, each with an index other than its current one, as
// choosing the current entry would change nothing.
void tst_MainForm::controlChangePaintsViewOnce_data()
{
    QTest::addColumn<QString>("control");
    // The entry chosen in a list; -1 clicks a button.
    QTest::addColumn<int>("index");

    QTest::newRow("baseline") << "baseLineComboBox" << 3;
    QTest::newRow("sorting") << "sortingComboBox" << 2;
    QTest::newRow("interpolation") << "interpolationComboBox" << 1;
    QTest::newRow("sort attribute") << "sortattributeComboBox" << 2;
    QTest::newRow("coloring") << "coloringComboBox" << 1;
    QTest::newRow("labels") << "labelCheckBox" << -1;
    QTest::newRow("2D coloring") << "twodcoloringCheckBox" << -1;
    QTest::newRow("random data") << "btnRandom" << -1;
    QTest::newRow("top layers") << "topLayersComboBox" << 1;
}

// A change may touch many items, yet the view must repaint once and completely, without showing a
// half-built drawing in between.
void tst_MainForm::controlChangePaintsViewOnce()
{
    QFETCH(QString, control);
    QFETCH(int, index);
    START_WITH_DEFAULT_FILE();
    // Paint events reach a window only after it is shown, so the recording must not start earlier.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget *viewport = window->findChild<GraphView *>()->viewport();
    // Whatever start-up left to paint is painted before the change.
    QTest::qWait(20);
    const PaintRecorder paints(viewport);
    // Adding the sentinel marks part of the view for repainting as well. No event loop runs before
    // the change, so this belongs to the same single paint.
    const QPointer<QGraphicsTextItem> sentinel = addSentinel();

    // Lists are set by index. Push buttons and check boxes share the base class QAbstractButton,
    // so one click call serves both.
    if (index >= 0)
        window->findChild<QComboBox *>(control)->setCurrentIndex(index);
    else
        window->findChild<QAbstractButton *>(control)->click();
    QTest::qWait(20);

    QVERIFY2(!sentinel, "the change redrew");
    QCOMPARE(paints.regions.size(), 1);
    // The recorded region must be the whole viewport, not a patch around the changed items.
    QCOMPARE(paints.regions.first(), QRegion(viewport->rect()));
}

// An invalid QColor in the chosen column stands for a cancelled dialog; the expected colours are
// then those of start-up.
void tst_MainForm::colourSwatches_data()
{
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<QColor>("initial");
    QTest::addColumn<QColor>("beginColor");
    QTest::addColumn<QColor>("endColor");

    const QColor yellow(255, 255, 0);
    const QColor red(255, 0, 0);
    const QColor teal(0, 0x80, 0x80);
    QTest::newRow("begin colour chosen") << "begincolorLabel" << teal << yellow << teal << red;
    QTest::newRow("end colour chosen") << "endcolorLabel" << teal << red << yellow << teal;
    QTest::newRow("begin dialog cancelled")
            << "begincolorLabel" << QColor() << yellow << yellow << red;
    QTest::newRow("end dialog cancelled") << "endcolorLabel" << QColor() << red << yellow << red;
}

// Clicks a swatch, answers the colour dialog and checks that the properties, all three style
// sheets and the drawing agree on the result.
void tst_MainForm::colourSwatches()
{
    QFETCH(QString, swatch);
    QFETCH(QColor, chosen);
    QFETCH(QColor, initial);
    QFETCH(QColor, beginColor);
    QFETCH(QColor, endColor);
    START_WITH_DEFAULT_FILE();

    QColor offered;
    answerer->dialogAnswer = [&](QDialog *dialog) {
        auto *colorDialog = qobject_cast<QColorDialog *>(dialog);
        QVERIFY(colorDialog);
        // Read before anything is chosen, to see that the dialog starts from the colour the swatch
        // has now.
        offered = colorDialog->currentColor();
        if (chosen.isValid()) {
            colorDialog->setCurrentColor(chosen);
            colorDialog->accept();
        } else {
            colorDialog->reject();
        }
    };
    QSignalSpy redrawRequired(scene, &GraphScene::redrawRequired);
    const QSet<QRgb> colorsBefore = layerColors(scene);
    const QPointer<QGraphicsTextItem> sentinel = addSentinel();

    QTest::mouseClick(window->findChild<QLabel *>(swatch), Qt::LeftButton);

    QCOMPARE(offered, initial);
    const auto *gradient = window->findChild<QLabel *>("gradientLabel");
    QCOMPARE(gradient->property("Color1").value<QColor>(), beginColor);
    QCOMPARE(gradient->property("Color2").value<QColor>(), endColor);
    QCOMPARE(window->findChild<QLabel *>("begincolorLabel")->styleSheet(),
             "background-color: " + beginColor.name());
    QCOMPARE(window->findChild<QLabel *>("endcolorLabel")->styleSheet(),
             "background-color: " + endColor.name());
    QCOMPARE(gradient->styleSheet(),
             QStringLiteral("background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, "
                            "stop:1 %2);")
                     .arg(beginColor.name(), endColor.name()));

    const bool redrawn = chosen.isValid();
    QCOMPARE(redrawRequired.count(), redrawn ? 1 : 0);
    QCOMPARE(sentinel.isNull(), redrawn);
    // Compared as sets: after a choice at least one layer has a new colour, after a cancel the set
    // is the same.
    QCOMPARE(layerColors(scene) != colorsBefore, redrawn);
}

// The sizes differ strongly from the shape of the drawing, so keeping the aspect could betray
// itself by a changed image size. With 100 x 10 and the aspect kept, the file must still be 100 x
// 10.
void tst_MainForm::exportWritesImageOfChosenSize_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("keepAspect");

    QTest::newRow("png") << "drawing.png" << QSize(64, 48) << false;
    QTest::newRow("jpeg") << "drawing.jpg" << QSize(100, 10) << true;
    QTest::newRow("bmp in upper case") << "DRAWING.BMP" << QSize(1, 30) << false;
    QTest::newRow("svg") << "drawing.svg" << QSize(70, 20) << true;
}

void tst_MainForm::exportWritesImageOfChosenSize()
{
    QFETCH(QString, fileName);
    QFETCH(QSize, size);
    QFETCH(bool, keepAspect);
    START_WITH_DEFAULT_FILE();

    window->findChild<QSpinBox *>("exportWidthSpinBox")->setValue(size.width());
    window->findChild<QSpinBox *>("exportHeigthSpinBox")->setValue(size.height());
    window->findChild<QCheckBox *>("exportAspectCheckBox")->setChecked(keepAspect);
    const QString path = workingDirectory->filePath(fileName);

    QCOMPARE(window->exportImage(path), true);
    QCOMPARE(answerer->boxes.size(), 0);
    // Reads the file back instead of trusting the return value. For the SVG row this needs Qt's
    // image plugin for SVG.
    QCOMPARE(QImage(path).size(), size);
}

// The first reason is the system's text for a path that does not exist; the other two come from
// the choice of format by suffix, where no suffix counts as an unknown one.
void tst_MainForm::exportFailureIsReported_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder that does not exist") << "missing/folder/drawing.png"
                                                << "No such file or directory";
    QTest::newRow("unknown suffix") << "drawing.xyz"
                                    << "Unsupported image format";
    QTest::newRow("no suffix") << "drawing"
                               << "Unsupported image format";
}

// The same reason must appear in the log and in the box, and no file may be left at the target.
void tst_MainForm::exportFailureIsReported()
{
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    START_WITH_DEFAULT_FILE();
    window->findChild<QSpinBox *>("exportWidthSpinBox")->setValue(40);
    window->findChild<QSpinBox *>("exportHeigthSpinBox")->setValue(30);

    const QString path = workingDirectory->filePath(fileName);
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable("Could not export the image to " + path + " - " + reason));
    QCOMPARE(window->exportImage(path), false);

    QCOMPARE(answerer->boxes.size(), 1);
    QCOMPARE(answerer->boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(answerer->boxes[0].title, QStringLiteral("Error exporting image"));
    QCOMPARE(answerer->boxes[0].text,
             QStringLiteral("The image could not be exported to %1: %2").arg(path, reason));
    QCOMPARE(QFileInfo::exists(path), false);
}

// Uses a suffix that cannot be exported on a file that already exists. The export must fail
// without emptying or replacing it.
void tst_MainForm::failedExportKeepsExistingFile()
{
    START_WITH_DEFAULT_FILE();
    window->findChild<QSpinBox *>("exportWidthSpinBox")->setValue(40);
    window->findChild<QSpinBox *>("exportHeigthSpinBox")->setValue(30);
    const QString path = workingDirectory->filePath(QStringLiteral("previous.xyz"));
    QFile previous(path);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("previous content");
    previous.close();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not export")));
    QCOMPARE(window->exportImage(path), false);

    QCOMPARE(answerer->boxes.size(), 1);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("previous content"));
    // The pattern and the hidden flag also catch a temporary file named after the target that a
    // failed export might leave.
    const QStringList left
            = QDir(workingDirectory->filePath(QStringLiteral(".")))
                      .entryList({QStringLiteral("previous*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList {QStringLiteral("previous.xyz")});
}

// The reasons are the system's own texts for the two errors, so the rows tell apart whether the
// real cause was passed on or a general one was shown.
void tst_MainForm::exportOnFullDiskNamesCause_data()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");

    // A file size limit stands in for a full disk wherever mounting is not allowed.
    QTest::newRow("PNG beyond the file size limit") << false << "drawing.png"
                                                    << "File too large";
    QTest::newRow("JPEG beyond the file size limit") << false << "drawing.jpg"
                                                     << "File too large";
    QTest::newRow("BMP beyond the file size limit") << false << "drawing.bmp"
                                                    << "File too large";
    QTest::newRow("PNG on a full tmpfs") << true << "drawing.png"
                                         << "No space left on device";
    QTest::newRow("BMP on a full tmpfs") << true << "drawing.bmp"
                                         << "No space left on device";
}

// Makes the write itself fail partway, with the format and the folder in order. An existing file
// must survive, and the message must name the cause.
void tst_MainForm::exportOnFullDiskNamesCause()
{
    QFETCH(bool, tmpfs);
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    START_WITH_DEFAULT_FILE();
    const QString folder = workingDirectory->filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkdir(folder));
    if (tmpfs) {
        // A file system of 16 KiB fills up before the image is written. When mounting fails, the
        // row is skipped and not failed, since it depends on the rights of the user.
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=16k"), QStringLiteral("tmpfs"), folder})
            != 0)
            QSKIP("mounting a small tmpfs needs root");
    }
    // Created only after mounting has succeeded. It unmounts when the test returns, before cleanup
    // removes the directory that contains the mount point.
    const auto unmount = qScopeGuard([&] {
        if (tmpfs)
            QProcess::execute(QStringLiteral("umount"), {folder});
    });
    const QString path = QDir(folder).filePath(fileName);
    QFile previous(path);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("previous content");
    previous.close();
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable("Could not export the image to " + path + " - " + reason));

    bool exported = true;
    {
        // Holds the limit in force at this point, whatever it is, so that it can be put back.
        rlimit unlimited {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        if (!tmpfs) {
            // Writes beyond the limit fail with EFBIG instead of raising a signal.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limited = unlimited;
            // Lowers only the soft limit, to 8 KiB. The hard limit stays, which allows the process
            // to raise the soft one again without special rights.
            limited.rlim_cur = 8192;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        }
        exported = window->exportImage(path);
        // Restored before any check runs, because the limit applies to the whole process and would
        // also hit a test report written to a file.
        setrlimit(RLIMIT_FSIZE, &unlimited);
    }

    QCOMPARE(exported, false);
    QCOMPARE(answerer->boxes.size(), 1);
    QCOMPARE(answerer->boxes[0].text,
             QStringLiteral("The image could not be exported to %1: %2").arg(path, reason));
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("previous content"));
    // Only the earlier file may remain, with no temporary file beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {fileName});
}

void tst_MainForm::exportButton_data()
{
    QTest::addColumn<bool>("choose");

    QTest::newRow("file chosen") << true;
    QTest::newRow("dialog cancelled") << false;
}

// Takes the path through the button and the save dialog, and shows that cancelling writes nothing.
void tst_MainForm::exportButton()
{
    QFETCH(bool, choose);
    START_WITH_DEFAULT_FILE();
    window->findChild<QSpinBox *>("exportWidthSpinBox")->setValue(120);
    window->findChild<QSpinBox *>("exportHeigthSpinBox")->setValue(90);

    const QString path = workingDirectory->filePath(QStringLiteral("exported.png"));
    QString caption;
    QStringList filters;
    // The answer runs during the click below, so the locals it refers to are still alive.
    answerer->dialogAnswer = [&](QDialog *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(fileDialog);
        caption = fileDialog->windowTitle();
        filters = fileDialog->nameFilters();
        if (choose) {
            fileDialog->selectFile(path);
            dialog->accept();
        } else {
            dialog->reject();
        }
    };
    QTest::mouseClick(window->findChild<QPushButton *>("exportButton"), Qt::LeftButton);

    QCOMPARE(caption, QStringLiteral("Select file to save"));
    QCOMPARE(filters,
             (QStringList {QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg)"),
                           QStringLiteral("BMP (*.bmp)"), QStringLiteral("SVG (*.svg)"),
                           QStringLiteral("PDF (*.pdf)")}));
    // A successful export is silent, unlike a load through its button.
    QCOMPARE(answerer->boxes.size(), 0);
    QCOMPARE(QFileInfo::exists(path), choose);
    if (choose)
        QCOMPARE(QImage(path).size(), QSize(120, 90));
}

// The index is the entry in the list, the second number how many of the 25 layers keep their own
// name. Entry 3 offers 50, more than there are, so all 25 stay.
void tst_MainForm::topLayersRedrawWithoutReading_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kept");

    QTest::newRow("largest 10") << 1 << 10;
    QTest::newRow("largest 20") << 2 << 20;
    QTest::newRow("largest 50 of fewer layers") << 3 << 25;
}

// Shows that the choice of layers works from data in memory, in both directions: down to the
// largest and back to all.
void tst_MainForm::topLayersRedrawWithoutReading()
{
    QFETCH(int, index);
    QFETCH(int, kept);
    START_WITH_DEFAULT_FILE();
    const QString path = workingDirectory->filePath(QStringLiteral("numbered.dat"));
    QVERIFY(writeNumberedLayers(path, 25));
    QVERIFY(window->loadFile(path, false));
    const QStringList allNames = drawnNames(scene);
    QCOMPARE(allNames.size(), 25);
    // Only the data in memory can be drawn from now on.
    QVERIFY(QFile::remove(path));
    auto *top = window->findChild<QComboBox *>("topLayersComboBox");

    QPointer<QGraphicsTextItem> sentinel = addSentinel();
    top->setCurrentIndex(index);
    QVERIFY2(!sentinel, "the choice did not redraw");
    // The layers are numbered by size, so the largest are at the end: with 10 kept, mid(15) gives
    // L16 to L25. The rest is drawn as one layer "Other", 11 in total. With all 25 kept there is
    // no rest and no such layer.
    QStringList expected = allNames.mid(25 - kept);
    if (kept < 25)
        expected << QStringLiteral("Other");
    QCOMPARE(drawnNames(scene), expected);
    QCOMPARE(layerItemCount(scene), expected.size());

    sentinel = addSentinel();
    // Returning to all layers needs those that were collected in "Other", so the full data must
    // have been kept.
    top->setCurrentIndex(0);
    QVERIFY2(!sentinel, "the choice did not redraw");
    QCOMPARE(drawnNames(scene), allNames);
    QCOMPARE(answerer->boxes.size(), 0);
}

// The choice belongs to the window, not to the data: it must apply to the next file and to random
// data without being made again.
void tst_MainForm::topLayersChoiceKeptAcrossLoads()
{
    START_WITH_DEFAULT_FILE();
    auto *top = window->findChild<QComboBox *>("topLayersComboBox");
    top->setCurrentIndex(1);
    // Three layers are fewer than ten, so nothing is collected and the names stay as they are.
    QCOMPARE(drawnNames(scene), (QStringList {"Alpha", "Beta", "Gamma"}));

    const QString path = workingDirectory->filePath(QStringLiteral("numbered.dat"));
    QVERIFY(writeNumberedLayers(path, 25));
    QVERIFY(window->loadFile(path, false));
    // Ten of the 25 layers by name, plus "Other" at the end.
    QCOMPARE(drawnNames(scene).size(), 11);
    QCOMPARE(drawnNames(scene).last(), QStringLiteral("Other"));

    QTest::mouseClick(window->findChild<QPushButton *>("btnRandom"), Qt::LeftButton);
    const QStringList randomLargest = drawnNames(scene);
    QCOMPARE(randomLargest.size(), 11);
    QCOMPARE(randomLargest.last(), QStringLiteral("Other"));
    QCOMPARE(top->currentIndex(), 1);

    // Back to all of the same random layers, not new ones.
    top->setCurrentIndex(0);
    const QStringList allRandom = drawnNames(scene);
    QCOMPARE(allRandom.size(), 20);
    // Stops at ten to leave out the last entry, "Other", which is not among the original layers.
    for (int i = 0; i < 10; ++i)
        QVERIFY2(allRandom.contains(randomLargest.at(i)), qPrintable(randomLargest.at(i)));
    QCOMPARE(answerer->boxes.size(), 0);
}

// The expected list is exact, so a missing, extra or misplaced entry fails. Rows for controls
// leave the path empty, as it is not used there.
void tst_MainForm::busyCursorWhileWorking_data()
{
    QTest::addColumn<QString>("action");
    // The file to load or export to, relative to the working directory.
    QTest::addColumn<QString>("path");
    // What the probes saw, in order.
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("warning");

    // The file is read first and the old drawing, with the probe in it, is removed afterwards.
    // Both must happen under the busy cursor.
    QTest::newRow("load confirmed")
            << "load" << fixture("boxoffice2013.dat")
            << QStringList {"reading: busy", "redraw: busy"} << 1 << QString();
    QTest::newRow("failed load") << "load"
                                 << "missing.dat" << QStringList {"reading: busy"} << 1
                                 << "Data file could not be opened";
    QTest::newRow("load of a file without data")
            << "load" << fixture("headeronly.dat") << QStringList {"reading: busy"} << 1
            << "Data file holds no layers";
    QTest::newRow("random data") << "btnRandom" << QString() << QStringList {"redraw: busy"} << 0
                                 << QString();
    QTest::newRow("option change") << "interpolationComboBox" << QString()
                                   << QStringList {"redraw: busy"} << 0 << QString();
    QTest::newRow("choice of layers")
            << "topLayersComboBox" << QString() << QStringList {"redraw: busy"} << 0 << QString();
    QTest::newRow("export") << "export"
                            << "drawing.png" << QStringList {"export: busy"} << 0 << QString();
    // The drawing is painted before the unknown suffix stops the export, so the probe still notes
    // one painting.
    QTest::newRow("failed export")
            << "export"
            << "drawing.xyz" << QStringList {"export: busy"} << 1 << "Could not export the image";
}

// Observes the cursor from inside the work, through a log message during reading and through an
// item that is painted or deleted, as it is back to normal by the time the call returns.
void tst_MainForm::busyCursorWhileWorking()
{
    QFETCH(QString, action);
    QFETCH(QString, path);
    QFETCH(QStringList, seen);
    QFETCH(int, boxes);
    QFETCH(QString, warning);
    START_WITH_DEFAULT_FILE();
    window->findChild<QSpinBox *>("exportWidthSpinBox")->setValue(40);
    window->findChild<QSpinBox *>("exportHeigthSpinBox")->setValue(30);
    // The scene takes ownership, so a redraw deletes the probe like the other items.
    scene->addItem(new CursorProbe(cursors));
    readingCursors = &cursors;
    testMessageHandler = qInstallMessageHandler(noteReadingCursor);
    // Runs on a failed check as well, since the handler applies to the whole program and the later
    // tests expect the original one.
    const auto restoreHandler = qScopeGuard([] {
        qInstallMessageHandler(testMessageHandler);
        readingCursors = nullptr;
    });
    // Matches only the beginning, as some of these messages continue with a path and a reason. The
    // text is escaped so that its characters stand for themselves.
    if (!warning.isEmpty())
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));

    // The two words stand for direct calls; anything else is an object name. When no push button
    // has that name, it is taken as a list and its second entry is chosen.
    if (action == QLatin1String("load"))
        window->loadFile(path, true);
    else if (action == QLatin1String("export"))
        window->exportImage(path);
    else if (auto *button = window->findChild<QPushButton *>(action))
        button->click();
    else
        window->findChild<QComboBox *>(action)->setCurrentIndex(1);

    QCOMPARE(cursors, seen);
    // The override must be gone, after failures too; otherwise the window would look busy for
    // good.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(answerer->boxes.size(), boxes);
    // A box waits for the user, so the busy cursor has to be taken off before it is shown, not
    // only when the work returns.
    for (const ShownBox &box : qAsConst(answerer->boxes))
        QVERIFY2(!box.busyCursor, qPrintable(box.title + " waits under the busy cursor"));
}

QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
