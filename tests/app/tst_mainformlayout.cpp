/*
 * Tests for the main form's contents, sizing and signal wiring, built on Qt Test. The working
 * directory is prepared once, then a fresh MainForm is created before and destroyed after each
 * test function run, which for data-driven tests means each data row. Widgets are looked up by
 * object name, so the names set in the form act as an interface that these tests rely on. Sizing
 * tests go through resizeWindow(), which settles the layouts without showing the window. The last
 * tests set up the generated form on a plain QMainWindow, to examine it apart from MainForm's own
 * code.
 */
#include "app/mainform.h"
#include "ui_mainform.h"
#include "view/graphview.h"

#include "workingdirectory.h"

#include <QMetaMethod>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Shows the translation context and source of every text it is asked for.
class ContextRevealingTranslator : public QTranslator
{
public:
    // No translation data is ever loaded here, so the base class would report the translator as
    // empty, and installTranslator() returns false for an empty one.
    bool isEmpty() const override { return false; }
    // Disambiguation and plural count are ignored. The source "Load Data..." in context
    // MainFormClass comes back as "[MainFormClass] Load Data...".
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Both arguments go into a single arg() call, so a percent sequence inside a source text
        // is not taken for a placeholder and replaced in turn.
        return QStringLiteral("[%1] %2").arg(QLatin1String(context), QString::fromUtf8(sourceText));
    }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data fills the rows for the test of the same name, while initTestCase, init and
// cleanup are names the framework calls by itself. Renaming one half of a pair separates the test
// from its rows.
class tst_MainFormLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void objectTree_data();
    void objectTree();
    void texts_data();
    void texts();
    void exportSpinBoxes_data();
    void exportSpinBoxes();
    void fixedProperties();
    void graphViewFillsContainer();
    void controlColumnScrolls();
    void controlColumnKeepsItsWidth_data();
    void controlColumnKeepsItsWidth();
    void firstSizeFitsScreen();
    void minimumHeightFitsLaptopScreen();
    void everyControlReachableOnLaptopScreen_data();
    void everyControlReachableOnLaptopScreen();
    void slotsInDeclaredOrder();
    void nameConnectedSlots_data();
    void nameConnectedSlots();
    void formOnPlainWindow_data();
    void formOnPlainWindow();
    void textsTranslatedInFormContext();

private:
    // Kept outside the slots section, since Qt Test would otherwise treat it as a test candidate.
    void resizeWindow(const QSize &size);

    // Lives for the whole run. It is declared before the window, so members being destroyed in
    // reverse order would release it after any window still held.
    std::unique_ptr<WorkingDirectory> workingDirectory;
    // Owned here and valid only between init() and cleanup().
    std::unique_ptr<MainForm> window;
};

void tst_MainFormLayout::initTestCase()
{
    // The data file is located through QFINDTESTDATA, so the test does not depend on the directory
    // it is started from. If the following check fails, Qt Test runs none of the test functions.
    workingDirectory = std::make_unique<WorkingDirectory>(QFINDTESTDATA("data/boxoffice2013.dat"));
    QVERIFY(workingDirectory->isReady());
}

void tst_MainFormLayout::init()
{
    // Rows must not share a window because some of them alter it: exportSpinBoxes() leaves a value
    // at 10000, and nameConnectedSlots() cuts a connection.
    window = std::make_unique<MainForm>();
}

void tst_MainFormLayout::cleanup()
{
    window.reset();
}

void tst_MainFormLayout::objectTree_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");

    const struct
    {
        // Serves as the row's tag and also as the object name that objectTree() searches for, so
        // each entry has to be unique.
        const char *name;
        const char *className;
        // Widgets managed by a layout are children of the widget that carries the layout, not of
        // the layout itself, so btnLoad belongs to Data rather than to verticalLayout_4.
        // controlFrame sits under qt_scrollarea_viewport because QScrollArea reparents its content
        // widget to its viewport.
        const char *parentName;
    } tree[] = {
            {"centralWidget", "QWidget", "MainFormClass"},
            {"horizontalLayout", "QHBoxLayout", "centralWidget"},
            {"controlScrollArea", "ColumnScrollArea", "centralWidget"},
            {"controlFrame", "QFrame", "qt_scrollarea_viewport"},
            {"verticalLayout", "QVBoxLayout", "controlFrame"},
            {"Data", "QGroupBox", "controlFrame"},
            {"verticalLayout_4", "QVBoxLayout", "Data"},
            {"btnLoad", "QPushButton", "Data"},
            {"btnRandom", "QPushButton", "Data"},
            {"topLayersComboBox", "QComboBox", "Data"},
            {"groupBox_3", "QGroupBox", "controlFrame"},
            {"verticalLayout_2", "QVBoxLayout", "groupBox_3"},
            {"label_2", "QLabel", "groupBox_3"},
            {"sortingComboBox", "QComboBox", "groupBox_3"},
            {"sortattributeLabel", "QLabel", "groupBox_3"},
            {"sortattributeComboBox", "QComboBox", "groupBox_3"},
            {"groupBox", "QGroupBox", "controlFrame"},
            {"gridLayout", "QGridLayout", "groupBox"},
            {"label", "QLabel", "groupBox"},
            {"baseLineComboBox", "QComboBox", "groupBox"},
            {"label_4", "QLabel", "groupBox"},
            {"interpolationComboBox", "QComboBox", "groupBox"},
            {"labelCheckBox", "QCheckBox", "groupBox"},
            {"groupBox_4", "QGroupBox", "controlFrame"},
            {"verticalLayout_3", "QVBoxLayout", "groupBox_4"},
            {"label_6", "QLabel", "groupBox_4"},
            {"coloringComboBox", "QComboBox", "groupBox_4"},
            {"groupBox_5", "QGroupBox", "groupBox_4"},
            {"horizontalLayout_2", "QHBoxLayout", "groupBox_5"},
            {"begincolorLabel", "ClickableLabel", "groupBox_5"},
            {"line", "QFrame", "groupBox_5"},
            {"gradientLabel", "QLabel", "groupBox_5"},
            {"line_2", "QFrame", "groupBox_5"},
            {"endcolorLabel", "ClickableLabel", "groupBox_5"},
            {"twodcoloringCheckBox", "QCheckBox", "groupBox_4"},
            {"groupBox_2", "QGroupBox", "controlFrame"},
            {"gridLayout_2", "QGridLayout", "groupBox_2"},
            {"label_5", "QLabel", "groupBox_2"},
            {"exportWidthSpinBox", "QSpinBox", "groupBox_2"},
            {"label_3", "QLabel", "groupBox_2"},
            {"exportHeigthSpinBox", "QSpinBox", "groupBox_2"},
            {"exportAspectCheckBox", "QCheckBox", "groupBox_2"},
            {"exportButton", "QPushButton", "groupBox_2"},
            {"graphContainerFrame", "QFrame", "centralWidget"},
    };
    // The streamed char pointers are converted to QString by Qt Test, which matches the declared
    // column types.
    for (const auto &node : tree)
        QTest::newRow(node.name) << node.className << node.parentName;
}

void tst_MainFormLayout::objectTree()
{
    QFETCH(QString, className);
    QFETCH(QString, parentName);

    // findChild() searches descendants only, so the window's own name is checked separately. It is
    // also the parent name expected for centralWidget.
    QCOMPARE(window->objectName(), QStringLiteral("MainFormClass"));
    // Searching for QObject rather than QWidget lets the same lookup find layouts too.
    const QObject *object
            = window->findChild<QObject *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(object);
    // The meta-object gives the most derived class that has Q_OBJECT. A ClickableLabel replaced by
    // a plain QLabel would therefore be noticed, although it is still a QLabel by inheritance.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    QCOMPARE(object->parent()->objectName(), parentName);
}

void tst_MainFormLayout::texts_data()
{
    QTest::addColumn<QString>("objectName");
    // Values for this column are wrapped in QByteArray explicitly, because a bare literal would be
    // stored as a QString and fail the column's type check.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");

    QTest::newRow("window title") << "MainFormClass" << QByteArray("windowTitle")
                                  << "Corvella - Geometry & Aesthetics";
    QTest::newRow("data group") << "Data" << QByteArray("title") << "1 - Data import";
    QTest::newRow("load button") << "btnLoad" << QByteArray("text") << "Load Data...";
    QTest::newRow("random button") << "btnRandom" << QByteArray("text") << "Random Data";
    QTest::newRow("top layers tool tip")
            << "topLayersComboBox" << QByteArray("toolTip")
            << "Draws only the layers with the largest totals, and all others as one layer";
    QTest::newRow("sorting group") << "groupBox_3" << QByteArray("title") << "2 - Sorting";
    QTest::newRow("strategy label") << "label_2" << QByteArray("text") << "Strategy";
    QTest::newRow("sort attribute label")
            << "sortattributeLabel" << QByteArray("text") << "Attribute";
    QTest::newRow("layouting group") << "groupBox" << QByteArray("title") << "3 - Layouting";
    QTest::newRow("baseline label") << "label" << QByteArray("text") << "Baseline";
    QTest::newRow("interpolation label") << "label_4" << QByteArray("text") << "Interpolation mode";
    QTest::newRow("labeling check box") << "labelCheckBox" << QByteArray("text") << "Labeling";
    QTest::newRow("coloring group") << "groupBox_4" << QByteArray("title") << "4 - Coloring";
    QTest::newRow("coloring attribute label") << "label_6" << QByteArray("text") << "Attribute";
    QTest::newRow("swatch group without title") << "groupBox_5" << QByteArray("title") << "";
    QTest::newRow("begin swatch without text") << "begincolorLabel" << QByteArray("text") << "";
    QTest::newRow("gradient without text") << "gradientLabel" << QByteArray("text") << "";
    QTest::newRow("end swatch without text") << "endcolorLabel" << QByteArray("text") << "";
    QTest::newRow("2D coloring check box")
            << "twodcoloringCheckBox" << QByteArray("text") << "2D Coloring";
    QTest::newRow("export group") << "groupBox_2" << QByteArray("title") << "5 - Bitmap export";
    QTest::newRow("image size label") << "label_5" << QByteArray("text") << "Image size (px):";
    QTest::newRow("size separator") << "label_3" << QByteArray("text") << "X";
    QTest::newRow("aspect check box")
            << "exportAspectCheckBox" << QByteArray("text") << "Keep aspect ratio";
    QTest::newRow("export button") << "exportButton" << QByteArray("text") << "Export...";
}

void tst_MainFormLayout::texts()
{
    QFETCH(QString, objectName);
    QFETCH(QByteArray, property);
    QFETCH(QString, text);

    // The window is not among its own descendants, so the row for the window title needs the
    // object itself instead of a lookup.
    const QObject *object = objectName == window->objectName()
            ? window.get()
            : window->findChild<QObject *>(objectName);
    QVERIFY(object);
    // Reading by property name lets one test cover windowTitle, title, text and toolTip without
    // casting to each widget class.
    QCOMPARE(object->property(property.constData()).toString(), text);
}

void tst_MainFormLayout::exportSpinBoxes_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("value");

    QTest::newRow("width") << "exportWidthSpinBox" << 1920;
    QTest::newRow("height") << "exportHeigthSpinBox" << 1080;
}

// Both boxes share limits and step size and differ only in their starting value, which is the one
// number the rows supply.
void tst_MainFormLayout::exportSpinBoxes()
{
    QFETCH(QString, objectName);
    QFETCH(int, value);

    auto *spinBox = window->findChild<QSpinBox *>(objectName);
    QVERIFY(spinBox);
    QCOMPARE(spinBox->minimum(), 1);
    QCOMPARE(spinBox->maximum(), 10000);
    QCOMPARE(spinBox->singleStep(), 100);
    QCOMPARE(spinBox->value(), value);
    QCOMPARE(spinBox->prefix(), QString());
    QCOMPARE(spinBox->suffix(), QString());

    // The width goes from 1920 to 2020 and the height from 1080 to 1180. After that, values just
    // outside the range are pulled to the nearest limit: 0 becomes 1 and 10001 becomes 10000.
    spinBox->stepUp();
    QCOMPARE(spinBox->value(), value + 100);
    spinBox->setValue(0);
    QCOMPARE(spinBox->value(), 1);
    spinBox->setValue(10001);
    QCOMPARE(spinBox->value(), 10000);
}

void tst_MainFormLayout::fixedProperties()
{
    // menuWidget() only reports what is there. menuBar() and statusBar() would create the missing
    // bar on demand, so calling them here would change the window under test.
    QCOMPARE(window->menuWidget(), nullptr);
    QVERIFY(window->findChildren<QStatusBar *>().isEmpty());
    QVERIFY(window->findChildren<QToolBar *>().isEmpty());

    QCOMPARE(window->findChild<QCheckBox *>("labelCheckBox")->isChecked(), true);
    QCOMPARE(window->findChild<QCheckBox *>("twodcoloringCheckBox")->isChecked(), false);
    QCOMPARE(window->findChild<QCheckBox *>("exportAspectCheckBox")->isChecked(), false);
    QCOMPARE(window->findChild<QPushButton *>("btnLoad")->isFlat(), false);
    // alignment() returns a flags type, and QCOMPARE needs the same type on both sides, hence the
    // conversion of the single enum value.
    QCOMPARE(window->findChild<QLabel *>("label_3")->alignment(), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(window->findChild<QGroupBox *>("groupBox_5")->styleSheet(),
             QStringLiteral("border-color: rgba(255, 255, 255, 0);"));

    // Equal minimum and maximum sizes pin both swatches to 23 by 23 pixels, so the layout can
    // neither stretch nor squeeze them.
    for (const char *swatch : {"begincolorLabel", "endcolorLabel"}) {
        const auto *label = window->findChild<QLabel *>(swatch);
        QCOMPARE(label->minimumSize(), QSize(23, 23));
        QCOMPARE(label->maximumSize(), QSize(23, 23));
        QCOMPARE(label->lineWidth(), 0);
        QCOMPARE(label->indent(), 0);
    }
    const auto *gradient = window->findChild<QLabel *>("gradientLabel");
    // QWIDGETSIZE_MAX is Qt's value for no limit: the gradient may take any width between the
    // swatches but grows no taller than they are.
    QCOMPARE(gradient->maximumSize(), QSize(QWIDGETSIZE_MAX, 23));
    for (const char *name : {"line", "line_2"}) {
        const auto *line = window->findChild<QFrame *>(name);
        QCOMPARE(line->frameShape(), QFrame::VLine);
        QCOMPARE(line->frameShadow(), QFrame::Plain);
        QCOMPARE(line->lineWidth(), 3);
        // At 32 pixels the separators are at least 9 pixels taller than the 23 pixel swatches
        // beside them.
        QCOMPARE(line->minimumSize(), QSize(0, 32));
    }
    const auto *graphFrame = window->findChild<QFrame *>("graphContainerFrame");
    QCOMPARE(graphFrame->frameShape(), QFrame::NoFrame);
    QCOMPARE(graphFrame->frameShadow(), QFrame::Raised);
    // Expanding in both directions lets the graph area take the space that the control column
    // leaves over.
    QCOMPARE(graphFrame->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(graphFrame->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

void tst_MainFormLayout::graphViewFillsContainer()
{
    const auto *graphFrame = window->findChild<QFrame *>("graphContainerFrame");
    // The cast gives null both for a missing layout and for one of another type, so the check
    // below covers the two cases.
    const auto *layout = qobject_cast<QGridLayout *>(graphFrame->layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(2, 2, 2, 2));
    // This has to hold before itemAt(0) is dereferenced, since an empty layout returns null there.
    QCOMPARE(layout->count(), 1);
    auto *view = qobject_cast<GraphView *>(layout->itemAt(0)->widget());
    QVERIFY(view);
    QCOMPARE(view->parentWidget(), graphFrame);
}

// Resizes the window and brings its layouts to rest, so that geometry can be measured afterwards.
// Measuring straight after resize() could still see the old arrangement.
void tst_MainFormLayout::resizeWindow(const QSize &size)
{
    window->resize(size);
    // Showing or hiding the column's scroll bar asks for another pass of the layout.
    for (int pass = 0; pass < 3; ++pass) {
        // Posted layout requests are delivered first, then the layout is activated by hand,
        // because these tests do not show the window and so cannot count on showing it to trigger
        // the layout.
        QCoreApplication::processEvents();
        window->layout()->activate();
    }
}

void tst_MainFormLayout::controlColumnScrolls()
{
    const auto *scrollArea = window->findChild<QScrollArea *>("controlScrollArea");
    QVERIFY(scrollArea);
    QCOMPARE(scrollArea->widget(), window->findChild<QFrame *>("controlFrame"));
    // With this set, the scroll area sizes controlFrame to suit the viewport instead of leaving it
    // at a size of its own.
    QCOMPARE(scrollArea->widgetResizable(), true);
    QCOMPARE(scrollArea->frameShape(), QFrame::NoFrame);
    // Without a horizontal bar, anything wider than the viewport would be out of the user's reach,
    // which is why controlColumnKeepsItsWidth() insists on the full width.
    QCOMPARE(scrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(scrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

void tst_MainFormLayout::controlColumnKeepsItsWidth_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<bool>("scrolls");

    // Qt limits a resize to the window's minimum size, so the window may end up larger than asked.
    // The test therefore calculates with window->width(), not with the requested size.
    QTest::newRow("shrunk far below the controls") << QSize(50, 50) << true;
    // The column needs about 850 pixels in the platform's fonts.
    QTest::newRow("laptop screen") << QSize(1366, 740) << true;
    QTest::newRow("taller than the column") << QSize(1600, 1200) << false;
}

void tst_MainFormLayout::controlColumnKeepsItsWidth()
{
    QFETCH(QSize, windowSize);
    QFETCH(bool, scrolls);

    resizeWindow(windowSize);

    const auto *scrollArea = window->findChild<QScrollArea *>("controlScrollArea");
    QVERIFY(scrollArea);
    const QScrollBar *bar = scrollArea->verticalScrollBar();
    const auto *controls = window->findChild<QFrame *>("controlFrame");
    // isVisible() would be false for every child of a window that is not shown. isVisibleTo()
    // tells whether the bar would appear once the scroll area does.
    QCOMPARE(bar->isVisibleTo(scrollArea), scrolls);
    QCOMPARE(controls->width(), controls->sizeHint().width());
    QCOMPARE(scrollArea->viewport()->width(), controls->width());
    // The bar is added beside the controls and takes no width from them. With controls 200 pixels
    // wide and a bar of 16, the area is 216 wide while scrolling and 200 otherwise.
    QCOMPARE(scrollArea->width(), controls->width() + (scrolls ? bar->width() : 0));
    // The controls are never squashed below their preferred height; a window that is too low makes
    // them scroll. In a tall window they may be higher than the hint.
    QVERIFY2(controls->height() >= controls->sizeHint().height(),
             qPrintable(QString::number(controls->height())));
    const auto *graphFrame = window->findChild<QFrame *>("graphContainerFrame");
    // The sum is 28. In a window 1366 wide with a scroll area of 216, the graph frame must be 1366
    // - 216 - 28 = 1122 pixels wide.
    const int margins = 11 + 6 + 11; // both outer margins and the spacing between the two
    QCOMPARE(graphFrame->width(), window->width() - scrollArea->width() - margins);
}

void tst_MainFormLayout::firstSizeFitsScreen()
{
    // The test platform's screen is smaller than the form, so the clamp shows.
    const QSize available = window->screen()->availableGeometry().size();
    // A precondition rather than a property of the form: on a screen larger than 923 by 689 no
    // clamping would be needed, and the comparison below would show nothing about it.
    QVERIFY2(available.width() < 923 && available.height() < 689,
             qPrintable(QStringLiteral("%1 x %2").arg(available.width()).arg(available.height())));

    QCOMPARE(window->size(), available);
}

void tst_MainFormLayout::minimumHeightFitsLaptopScreen()
{
    // Activating the layout brings the window's minimum size up to date before it is read.
    window->layout()->activate();

    // The hint is what the layout asks for, and minimumHeight() is the limit enforced on the
    // window, so both are checked. Staying within 700 leaves room for the height of 740 used by
    // the laptop rows.
    QVERIFY2(window->minimumSizeHint().height() <= 700,
             qPrintable(QString::number(window->minimumSizeHint().height())));
    QVERIFY2(window->minimumHeight() <= 700, qPrintable(QString::number(window->minimumHeight())));
}

void tst_MainFormLayout::everyControlReachableOnLaptopScreen_data()
{
    QTest::addColumn<QString>("control");

    // Lists the widgets a user operates. The two colour labels are included because they react to
    // clicks, while purely descriptive labels are left out.
    for (const char *name :
         {"btnLoad", "btnRandom", "topLayersComboBox", "sortingComboBox", "sortattributeComboBox",
          "baseLineComboBox", "interpolationComboBox", "labelCheckBox", "coloringComboBox",
          "begincolorLabel", "endcolorLabel", "twodcoloringCheckBox", "exportWidthSpinBox",
          "exportHeigthSpinBox", "exportAspectCheckBox", "exportButton"})
        QTest::newRow(name) << name;
}

void tst_MainFormLayout::everyControlReachableOnLaptopScreen()
{
    QFETCH(QString, control);
    resizeWindow(QSize(1366, 740));
    // Confirms that no minimum size enlarged the window, as otherwise the row would be testing a
    // roomier screen than intended.
    QCOMPARE(window->size(), QSize(1366, 740));

    auto *scrollArea = window->findChild<QScrollArea *>("controlScrollArea");
    QVERIFY(scrollArea);
    auto *widget = window->findChild<QWidget *>(control);
    QVERIFY(widget);
    scrollArea->ensureWidgetVisible(widget);

    const QWidget *viewport = scrollArea->viewport();
    // The position is translated into viewport coordinates after scrolling. mapTo() needs the
    // viewport to be an ancestor of the widget, which holds because the scroll area's content is
    // its child.
    const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    // The whole widget must be inside, not just a part. One at y 700 with a height of 30 fails in
    // a viewport 720 pixels high, since it would end at 730.
    QVERIFY2(viewport->rect().contains(shown),
             qPrintable(QStringLiteral("%1 of %2 x %3 at %4, %5 in a viewport of %6 x %7")
                                .arg(control)
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(viewport->width())
                                .arg(viewport->height())));
}

void tst_MainFormLayout::slotsInDeclaredOrder()
{
    // A slot added, removed, renamed or moved in MainForm has to be matched here, as entries are
    // compared index by index.
    const QList<QByteArray> expected = {
            "on_btnLoad_clicked()",
            "on_btnRandom_clicked()",
            "on_topLayersComboBox_currentIndexChanged(int)",
            "on_begincolorLabel_clicked()",
            "on_endcolorLabel_clicked()",
            "on_baseLineComboBox_currentIndexChanged(int)",
            "on_sortingComboBox_currentIndexChanged(int)",
            "on_interpolationComboBox_currentIndexChanged(int)",
            "on_sortattributeComboBox_currentIndexChanged(int)",
            "on_coloringComboBox_currentIndexChanged(int)",
            "on_labelCheckBox_clicked(bool)",
            "on_twodcoloringCheckBox_clicked(bool)",
            "on_exportButton_clicked()",
            "redrawRequest()",
    };
    const QMetaObject *meta = window->metaObject();
    QCOMPARE(QByteArray(meta->className()), QByteArray("MainForm"));
    // methodOffset() skips the methods inherited from the base classes. Signals and invokable
    // methods count as well, so declaring one in MainForm also makes this comparison fail.
    QCOMPARE(meta->methodCount() - meta->methodOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        // Signatures are stored in normalized form, with parameter types but no parameter names,
        // so the expected strings must be written the same way.
        QCOMPARE(method.methodSignature(), expected[i]);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
    }
}

void tst_MainFormLayout::nameConnectedSlots_data()
{
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QByteArray>("signal");

    const struct
    {
        // The slot signature doubles as the row's tag, from which nameConnectedSlots() reads it
        // back. Each name follows Qt's pattern on_object_signal; redrawRequest() does not, and so
        // has no row.
        const char *slot;
        const char *sender;
        // Must match the slot's parameters, so the check boxes use clicked(bool) where the buttons
        // use clicked().
        const char *signal;
    } connections[] = {
            {"on_btnLoad_clicked()", "btnLoad", "clicked()"},
            {"on_btnRandom_clicked()", "btnRandom", "clicked()"},
            {"on_topLayersComboBox_currentIndexChanged(int)", "topLayersComboBox",
             "currentIndexChanged(int)"},
            {"on_begincolorLabel_clicked()", "begincolorLabel", "clicked()"},
            {"on_endcolorLabel_clicked()", "endcolorLabel", "clicked()"},
            {"on_baseLineComboBox_currentIndexChanged(int)", "baseLineComboBox",
             "currentIndexChanged(int)"},
            {"on_sortingComboBox_currentIndexChanged(int)", "sortingComboBox",
             "currentIndexChanged(int)"},
            {"on_interpolationComboBox_currentIndexChanged(int)", "interpolationComboBox",
             "currentIndexChanged(int)"},
            {"on_sortattributeComboBox_currentIndexChanged(int)", "sortattributeComboBox",
             "currentIndexChanged(int)"},
            {"on_coloringComboBox_currentIndexChanged(int)", "coloringComboBox",
             "currentIndexChanged(int)"},
            {"on_labelCheckBox_clicked(bool)", "labelCheckBox", "clicked(bool)"},
            {"on_twodcoloringCheckBox_clicked(bool)", "twodcoloringCheckBox", "clicked(bool)"},
            {"on_exportButton_clicked()", "exportButton", "clicked()"},
    };
    for (const auto &connection : connections)
        QTest::newRow(connection.slot) << connection.sender << QByteArray(connection.signal);
}

void tst_MainFormLayout::nameConnectedSlots()
{
    QFETCH(QString, senderName);
    QFETCH(QByteArray, signal);

    QObject *sender = window->findChild<QObject *>(senderName);
    QVERIFY(sender);
    // Both index lookups return -1 for an unknown signature, so they are checked before being used
    // to fetch a method.
    const int signalIndex = sender->metaObject()->indexOfSignal(signal.constData());
    const int slotIndex = window->metaObject()->indexOfSlot(QTest::currentDataTag());
    QVERIFY(signalIndex >= 0);
    QVERIFY(slotIndex >= 0);
    const QMetaMethod signalMethod = sender->metaObject()->method(signalIndex);
    // The slots are private, so the test could not name them through member pointers. The
    // meta-object gives access to them regardless.
    const QMetaMethod slotMethod = window->metaObject()->method(slotIndex);

    // Disconnecting succeeds once for exactly one existing connection.
    QVERIFY(QObject::disconnect(sender, signalMethod, window.get(), slotMethod));
    // disconnect() returns false when nothing is connected. The call above thus proves that a
    // connection existed, and this one that none is left.
    QVERIFY(!QObject::disconnect(sender, signalMethod, window.get(), slotMethod));
}

void tst_MainFormLayout::formOnPlainWindow_data()
{
    QTest::addColumn<QString>("givenName");
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("unnamed window") << QString() << "MainFormClass";
    QTest::newRow("named window keeps its name") << "customName"
                                                 << "customName";
}

void tst_MainFormLayout::formOnPlainWindow()
{
    QFETCH(QString, givenName);
    QFETCH(QString, expectedName);

    // A plain QMainWindow runs none of MainForm's code, so the size checked below comes from the
    // form alone, without the adjustment to the screen seen in firstSizeFitsScreen().
    QMainWindow plainWindow;
    // The name has to be set before setupUi(), which fills in MainFormClass only if it finds the
    // name empty.
    plainWindow.setObjectName(givenName);
    Ui::MainFormClass form;
    form.setupUi(&plainWindow);
    QCOMPARE(plainWindow.objectName(), expectedName);
    // Shown, the window grows to whatever the controls need in the platform's font.
    QCOMPARE(plainWindow.size(), QSize(923, 689));
}

void tst_MainFormLayout::textsTranslatedInFormContext()
{
    QMainWindow plainWindow;
    Ui::MainFormClass form;
    form.setupUi(&plainWindow);

    // Installed only after setupUi(), so the widgets still hold their untranslated texts at this
    // point. A plain QMainWindow does not retranslate the form on a language change, so
    // retranslateUi() has to be called while the translator is active.
    ContextRevealingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    form.retranslateUi(&plainWindow);
    // A failing QCOMPARE returns from the function at once, so the translator is removed before
    // the first comparison. The widgets keep the texts they were given.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(plainWindow.windowTitle(),
             QStringLiteral("[MainFormClass] Corvella - Geometry & Aesthetics"));
    QCOMPARE(form.btnLoad->text(), QStringLiteral("[MainFormClass] Load Data..."));
    QCOMPARE(form.groupBox_2->title(), QStringLiteral("[MainFormClass] 5 - Bitmap export"));
    // Had these texts gone through the translator, they would carry the "[MainFormClass] " prefix.
    // Being empty shows that they are not offered for translation.
    QCOMPARE(form.groupBox_5->title(), QString());
    QCOMPARE(form.gradientLabel->text(), QString());
}

// Generates main() with an application object and runs the class. The moc output is included after
// it because a class with Q_OBJECT defined in a source file needs its meta-object code compiled
// into the same unit.
QTEST_MAIN(tst_MainFormLayout)
#include "tst_mainformlayout.moc"
