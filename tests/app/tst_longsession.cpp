/*
 * Runs seeded random sequences of clicks, choices, wheel turns, drags, resizes, loads and exports
 * against a real main window. Session::act performs one step and then calls check, which rebuilds
 * the expected drawing in a separate scene and compares layers and labels. Modal dialogs are
 * answered through a callback that a step must set before it triggers the dialog. A failure text
 * travels back from check through act to the test loop, which reports it with the last few
 * actions. The same seed repeats the same choices, so a failing run can be replayed.
 */
#include "../drawingchecks.h"
#include "app/mainform.h"
#include "view/graphitem.h"
#include "view/graphscene.h"
#include "view/graphview.h"

#include "modalanswerer.h"
#include "workingdirectory.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

// QFINDTESTDATA returns an empty string when the file is not found, so a misspelt name shows up
// only later, as a failed load or copy.
QString fixture(const char *name)
{
    return QFINDTESTDATA(QStringLiteral("data/") + QLatin1String(name));
}

// The ascending order puts the bottommost item first, so an index in the list is a position in the
// stack. check relies on this when it compares two scenes layer by layer.
QList<GraphItem *> layerItems(const QGraphicsScene &scene)
{
    QList<GraphItem *> layers;
    for (QGraphicsItem *item : scene.items(Qt::AscendingOrder)) {
        if (auto *layer = dynamic_cast<GraphItem *>(item))
            layers.append(layer);
    }
    return layers;
}

// Counts whatever is not a GraphItem as a label, so it holds only while a scene contains nothing
// but layers and their labels.
int labelCount(const QGraphicsScene &scene)
{
    return scene.items().size() - layerItems(scene).size();
}

// Drives the real window through random user actions and compares its drawing after each with
// a fresh scene that draws the same data with the options the window's controls show.
class Session
{
public:
    // The window and the answerer are kept by reference and must outlive the session. The scene
    // and the view are looked up once and belong to the window, so they are not deleted here.
    Session(MainForm &window, ModalAnswerer &answerer, const QString &folder, quint32 seed)
        : window(window)
        , answerer(answerer)
        , folder(folder)
        , random(seed)
        , scene(window.findChild<GraphScene *>())
        , view(window.findChild<GraphView *>())
    { }

    // Returns a description of what went wrong, or an empty string.
    QString act(QString &action);

private:
    // The name must be an object name used in the window, odd spellings such as
    // "exportHeigthSpinBox" included, because findChild returns null when nothing matches and the
    // callers use the result directly.
    template<typename T>
    T *child(const char *name) const
    {
        return window.findChild<T *>(QLatin1String(name));
    }
    void pickFile(const QString &path);
    void turnWheel();
    void drag();
    QString check() const;

    MainForm &window;
    ModalAnswerer &answerer;
    QString folder;
    // A generator of its own, seeded by the test row, so that no other user of random numbers can
    // shift the sequence of actions.
    QRandomGenerator random;
    GraphScene *scene;
    GraphView *view;
};

// Only installs the answer; the caller must click the button that opens the dialog afterwards. The
// answer stays in place until the next call of act clears it.
void Session::pickFile(const QString &path)
{
    // Remembers which dialog was already answered, across calls of the callback. It is shared
    // because the callback outlives this method, and a QPointer because it turns null when the
    // dialog is deleted, so that a later dialog at the same address is not mistaken for it.
    auto answered = std::make_shared<QPointer<QDialog>>();
    answerer.dialogAnswer = [path, answered](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        // A file dialog that is still open after its answer (its view of the folder can lag
        // behind on a busy machine) is cancelled, so that the session never waits on it.
        if (!files || *answered == dialog) {
            dialog->reject();
            return;
        }
        *answered = dialog;
        // An export over an earlier one is not a question here.
        files->setOption(QFileDialog::DontConfirmOverwrite);
        files->selectFile(path);
        dialog->accept();
    };
}

// Sends 1 to 39 wheel events at one random point, all in one direction and with one step size of
// 120, 240 or 360. Such runs can push the zoom against its limits, which check then tests.
void Session::turnWheel()
{
    QWidget *viewport = view->viewport();
    // qMax keeps the bound at one or more when the viewport has shrunk to nothing, as can happen
    // after a resize; the position is then 0.
    const QPoint pos(random.bounded(qMax(1, viewport->width())),
                     random.bounded(qMax(1, viewport->height())));
    const int notches = random.bounded(1, 40);
    const int delta = (random.bounded(2) ? 120 : -120) * random.bounded(1, 4);
    for (int i = 0; i < notches; ++i) {
        QWheelEvent wheel(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
}

// Presses at one random point, moves in a single jump to another and releases there. The press can
// leave a layer selected, which check allows for when it compares colours.
void Session::drag()
{
    QWidget *viewport = view->viewport();
    const auto somewhere = [&] {
        return QPoint(random.bounded(qMax(1, viewport->width())),
                      random.bounded(qMax(1, viewport->height())));
    };
    const QPoint start = somewhere();
    const QPoint end = somewhere();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    // Built by hand so that the event says the left button is held. The button that caused the
    // event is NoButton, as Qt expects of a move.
    QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
}

// Draws one of 13 numbers, performs the step and returns the verdict of check. The description is
// stored before the step runs, so a failure can name it. Steps with two numbers (list choice,
// wheel, export) come up twice as often as the others, 2 in 13 against 1 in 13.
QString Session::act(QString &action)
{
    // Drops the answer of the previous step, whose captured path or colour must not be applied to
    // a dialog of this one.
    answerer.dialogAnswer = nullptr;
    const char *combos[] = {"baseLineComboBox", "sortingComboBox", "interpolationComboBox",
                            "sortattributeComboBox", "coloringComboBox"};
    switch (random.bounded(13)) {
    case 0:
    case 1: {
        auto *combo = child<QComboBox>(combos[random.bounded(5)]);
        // The index may equal the current one. Qt then reports no change, and the drawing has to
        // match the controls all the same.
        const int index = random.bounded(combo->count());
        action = QStringLiteral("%1 to %2").arg(combo->objectName()).arg(index);
        combo->setCurrentIndex(index);
        break;
    }
    case 2: {
        const char *name = random.bounded(2) ? "labelCheckBox" : "twodcoloringCheckBox";
        action = QStringLiteral("click %1").arg(QLatin1String(name));
        QTest::mouseClick(child<QCheckBox>(name), Qt::LeftButton);
        break;
    }
    case 3: {
        const bool begin = random.bounded(2);
        // fromRgb ignores the alpha bits of the random number, so the colour is opaque.
        const QColor color = QColor::fromRgb(random.generate());
        // One in four colour dialogs is cancelled; the colours must then stay as they were.
        const bool cancel = random.bounded(4) == 0;
        action = QStringLiteral("%1 colour %2%3")
                         .arg(begin ? "begin" : "end", color.name(), cancel ? " cancelled" : "");
        answerer.dialogAnswer = [color, cancel](QDialog *dialog) {
            if (auto *colors = qobject_cast<QColorDialog *>(dialog); colors && !cancel) {
                colors->setCurrentColor(color);
                colors->accept();
            } else {
                dialog->reject();
            }
        };
        QTest::mouseClick(child<QLabel>(begin ? "begincolorLabel" : "endcolorLabel"),
                          Qt::LeftButton);
        break;
    }
    case 4:
        action = QStringLiteral("random data");
        QTest::mouseClick(child<QPushButton>("btnRandom"), Qt::LeftButton);
        break;
    case 5: {
        // Only the first of these loads. The other two are refused with a message box, after which
        // the earlier data must still be the data drawn.
        const QString files[] = {fixture("boxoffice2013.dat"), fixture("lowercaseheader.dat"),
                                 fixture("empty.dat")};
        const QString path = files[random.bounded(3)];
        action = QStringLiteral("load %1").arg(QFileInfo(path).fileName());
        pickFile(path);
        QTest::mouseClick(child<QPushButton>("btnLoad"), Qt::LeftButton);
        break;
    }
    case 12:
        // The open dialog refuses a missing file, but a file can vanish after it was chosen.
        action = QStringLiteral("load a missing file");
        window.loadFile(folder + QStringLiteral("/missing.dat"), true);
        break;
    case 6:
    case 7:
        action = QStringLiteral("wheel");
        turnWheel();
        break;
    case 8:
        action = QStringLiteral("press and drag");
        drag();
        break;
    case 9: {
        // From a single pixel up, as a window dragged open.
        const QSize size(1 + random.bounded(1600), 1 + random.bounded(1000));
        action = QStringLiteral("resize to %1 x %2").arg(size.width()).arg(size.height());
        // Shrinking first makes the window grow to its new size even when it was larger before, so
        // the layout passes through its smallest state each time.
        window.resize(1, 1);
        window.resize(size);
        break;
    }
    case 10:
    case 11: {
        // The last suffix names no image format, so about a quarter of the exports fail and bring
        // up an error box.
        const char *suffixes[] = {"png", "jpg", "bmp", "xyz"};
        const QString path
                = folder + QStringLiteral("/export.") + QLatin1String(suffixes[random.bounded(4)]);
        action = QStringLiteral("export %1").arg(QFileInfo(path).fileName());
        // Width and height are chosen apart, from 1 to 80, so very flat and very narrow images
        // occur, with and without the aspect box ticked.
        child<QSpinBox>("exportWidthSpinBox")->setValue(1 + random.bounded(80));
        child<QSpinBox>("exportHeigthSpinBox")->setValue(1 + random.bounded(80));
        child<QCheckBox>("exportAspectCheckBox")->setChecked(random.bounded(2));
        pickFile(path);
        QTest::mouseClick(child<QPushButton>("exportButton"), Qt::LeftButton);
        break;
    }
    }
    return check();
}

// Runs the cheap checks first and returns at the first difference. The order matters: equal layer
// counts are established before the loop indexes both lists with the same k.
QString Session::check() const
{
    if (QApplication::activeModalWidget())
        return QStringLiteral("a dialog is still open");
    const QString nonFinite = nonFiniteCoordinate(*scene, scene->lastDrawnData());
    if (!nonFinite.isEmpty())
        return QStringLiteral("non-finite coordinate in ") + nonFinite;
    const double scale = view->transform().m11();
    // Written as a negated range so that a scale that is not a number is reported too; every
    // comparison with NaN is false, and the test "below or above" would let it pass.
    if (!(scale >= view->minimumScale() && scale <= GraphView::maximumScale()))
        return QStringLiteral("zoom %1 beyond the limits").arg(scale);

    // The same data drawn afresh with the options the controls show.
    GraphScene expected;
    expected.setLayouter(
            expected.layouters().at(child<QComboBox>("baseLineComboBox")->currentIndex()));
    const int sorting = child<QComboBox>("sortingComboBox")->currentIndex();
    // The list has "Unsorted" in front of the sorters, so entry 0 means no sorter and entry 3
    // means sorters().at(2).
    expected.setSorter(sorting == 0 ? nullptr : expected.sorters().at(sorting - 1));
    expected.setSortAttribute(child<QComboBox>("sortattributeComboBox")->currentIndex());
    expected.setInterpolation(child<QComboBox>("interpolationComboBox")->currentIndex());
    expected.setColoring(child<QComboBox>("coloringComboBox")->currentIndex());
    expected.setLabeling(child<QCheckBox>("labelCheckBox")->isChecked());
    expected.setTwoDColoring(child<QCheckBox>("twodcoloringCheckBox")->isChecked());
    // The window keeps the two chosen colours as dynamic properties of this label, which makes
    // them readable without access to its private state.
    const QLabel *gradient = child<QLabel>("gradientLabel");
    expected.setColors(gradient->property("Color1").value<QColor>(),
                       gradient->property("Color2").value<QColor>());
    // The data is what was last drawn, not what the file held. The fresh scene works on a local
    // copy of it.
    DataSet data = scene->lastDrawnData();
    expected.redraw(data);

    const QList<GraphItem *> shown = layerItems(*scene);
    const QList<GraphItem *> drawn = layerItems(expected);
    if (shown.size() != drawn.size())
        return QStringLiteral("%1 layers shown, %2 expected").arg(shown.size()).arg(drawn.size());
    for (int k = 0; k < shown.size(); ++k) {
        if (shown.at(k)->path() != drawn.at(k)->path())
            return QStringLiteral("outline of layer %1 differs").arg(k);
        const QColor color = drawn.at(k)->brush().color();
        // The fresh scene has no selection, so a selected layer is expected in the lighter form of
        // its normal colour.
        const QColor wanted = shown.at(k)->isSelected() ? color.lighter() : color;
        if (shown.at(k)->brush().color() != wanted)
            return QStringLiteral("colour of layer %1 differs").arg(k);
    }
    if (labelCount(*scene) != labelCount(expected))
        return QStringLiteral("%1 labels shown, %2 expected")
                .arg(labelCount(*scene))
                .arg(labelCount(expected));
    return QString();
}

} // namespace

class tst_LongSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomActions_data();
    void randomActions();
};

void tst_LongSession::initTestCase()
{
    // Keeps file and colour dialogs as Qt widgets, which the answers can cast, fill in and accept
    // from inside the process.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Every press logs its position; thousands of them would bury the report.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void tst_LongSession::randomActions_data()
{
    // The type must be exactly quint32, since QFETCH looks the column up by the same type; hence
    // the unsigned literals below.
    QTest::addColumn<quint32>("seed");

    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 2") << 2u;
}

// The locals are built in the order they depend on each other: the window reads its default file
// while it is constructed, so the directory must be ready, and a box shown then needs the
// answerer. They are destroyed in reverse, the window before both.
void tst_LongSession::randomActions()
{
    QFETCH(quint32, seed);
    // A few hundred in CI; CORVELLA_SESSION_ACTIONS asks for more.
    const int actions = qEnvironmentVariableIsSet("CORVELLA_SESSION_ACTIONS")
            ? qEnvironmentVariableIntValue("CORVELLA_SESSION_ACTIONS")
            : 150;
    WorkingDirectory directory(fixture("boxoffice2013.dat"));
    QVERIFY(directory.isReady());
    ModalAnswerer answerer;
    MainForm window;
    QCOMPARE(answerer.boxes.size(), 0);
    Session session(window, answerer, directory.filePath(QStringLiteral(".")), seed);

    QStringList history;
    for (int i = 0; i < actions; ++i) {
        QString action;
        const QString failure = session.act(action);
        // Added before the check, so the failing action is the last one in the report. With i = 20
        // the report lists actions 12 to 20, nine of them; with i = 3 it lists all four so far.
        history.append(action);
        QVERIFY2(failure.isEmpty(),
                 qPrintable(QStringLiteral("after action %1 (%2): %3; the last ones were: %4")
                                    .arg(i)
                                    .arg(action, failure, history.mid(qMax(0, i - 8)).join(", "))));
    }
    qInfo("%d random actions survived, %d message boxes answered", actions,
          int(answerer.boxes.size()));
}

QTEST_MAIN(tst_LongSession)
#include "tst_longsession.moc"
