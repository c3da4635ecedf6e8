/*
 * Follows a layer's amounts from the number to the tool tip that a click brings up. The first
 * tests call the formatting functions directly: formatValue for money, tableValueText for table
 * values, layerDetails for the whole text, which it shortens around the clicked row when given a
 * line limit. The next ones compare toolTipHeight and toolTipLinesWithin, which supply that limit,
 * with a real tool tip. The rest press or click on drawn scenes, or load a file, and check fills,
 * selectionChanged signals and the resulting text.
 */
#include "view/graphscene.h"
#include "view/tablevaluetext.h"

#include "viewtesthelpers.h"

#include "model/fileloader.h"
#include "view/graphview.h"
#include "view/tooltipsize.h"

#include <QDate>
#include <QGraphicsView>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QToolTip>

#include <cfloat>
#include <cmath>

namespace {

// Three coloured layers drawn without labels, so that every press lands on a layer item.
struct DrawnLayers
{
    // Both members are initialised before this body runs, so redraw gets the filled data set. It
    // writes the colours into that same object, which is why tests can read them from data
    // afterwards.
    DrawnLayers()
    {
        scene.setLabeling(false);
        scene.setColors(Qt::yellow, Qt::red);
        scene.redraw(data);
    }

    GraphScene scene;
    DataSet data = threeLayers();
};

// The tool tip QToolTip shows now, or none.
const QWidget *shownToolTip()
{
    // QToolTip gives no access to its widget, so the tip is found among the top-level widgets by
    // its internal class name. The visibility check passes over a tip that is hidden but not yet
    // deleted.
    for (const QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

class tst_SelectionDetails : public QObject
{
    Q_OBJECT

private slots:
    void formatValue_data();
    void formatValue();
    void tableValueText_data();
    void tableValueText();
    void amountsTruncatedTowardZero_data();
    void amountsTruncatedTowardZero();
    void layerDetails_data();
    void layerDetails();
    void longListAroundClick_data();
    void longListAroundClick();
    void toolTipHeightAsShown_data();
    void toolTipHeightAsShown();
    void linesWithinHeight_data();
    void linesWithinHeight();
    void clickShowsRowsThatFitTheScreen();
    void loadedSumBeyondFloatRange_data();
    void loadedSumBeyondFloatRange();
    void selectLightensAndDescribes();
    void reselectThenClearRestoresFills();
    void addingToSelectionDoesNotBrightenFurther();
    void redrawWhileLayerSelected();
    void detailsStayAfterClick();
    void tableTimeLabelsReplaceMonths();

private:
    // Presses at pos and checks the fill of each layer item. Pass -1 as expectedSelected when
    // nothing should be selected, since no layer has that index.
    void selectAndCheck(GraphScene &scene, const QPointF &pos, int expectedSelected);
};

void tst_SelectionDetails::tableValueText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("fraction") << 567.27 << "567.27";
    QTest::newRow("thousands grouped") << 1835.0 << "1,835";
    QTest::newRow("quarter") << 0.25 << "0.25";
    // 0.1f widened to double is 0.10000000149; six significant digits hide the difference.
    QTest::newRow("a float's tenth") << double(0.1f) << "0.1";
    QTest::newRow("six significant digits") << 3.14159265 << "3.14159";
    // Rounding to six digits gives 1.23457e6, written out and grouped as 1,234,570.
    QTest::newRow("millions to six digits") << 1234567.0 << "1,234,570";
    QTest::newRow("negative") << -1835.5 << "-1,835.5";
    QTest::newRow("zero") << 0.0 << "0";
    // 0.0001 is the smallest magnitude written in plain digits, and 1e15 is the first one above
    // that goes back to exponent form.
    QTest::newRow("just at 0.0001") << 0.0001 << "0.0001";
    QTest::newRow("below 0.0001 in exponent form") << 0.00001234 << "1.234e-05";
    QTest::newRow("just below 1e15") << 999999000000000.0 << "999,999,000,000,000";
    QTest::newRow("from 1e15 in exponent form") << 2e15 << "2e+15";
    // A float sum that overflows becomes infinite, so infinity is shown as a bound, the float
    // maximum, and not as a number.
    QTest::newRow("beyond the float range") << double(INFINITY) << "> 3.4e38";
    QTest::newRow("beyond the float range, negative") << -double(INFINITY) << "< -3.4e38";
}

void tst_SelectionDetails::tableValueText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(::tableValueText(value), text);
}

void tst_SelectionDetails::formatValue_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    // The number has three decimals and is right-aligned in seven characters, then come a space
    // and the unit letter, or a second space without a unit. Longer numbers widen the field and
    // are not cut.
    QTest::newRow("millions") << 2500000.0 << "$   2.500 M";
    QTest::newRow("thousands") << 45000.0 << "$  45.000 K";
    QTest::newRow("below a thousand fills the field") << 999.0 << "$ 999.000  ";
    QTest::newRow("zero") << 0.0 << "$   0.000  ";
    // Both limits are exclusive: 1000 stays unscaled and 1000000 is still divided by a thousand
    // only, which gives 1000.000 K. 1001 is the first whole amount shown as 1.001 K.
    QTest::newRow("exactly a thousand is not scaled") << 1000.0 << "$ 1000.000  ";
    QTest::newRow("exactly a million only in thousands") << 1000000.0 << "$ 1000.000 K";
    QTest::newRow("just above a thousand") << 1001.0 << "$   1.001 K";
    QTest::newRow("negative is never scaled nor cut") << -2500.0 << "$ -2500.000  ";
    // 3e9 exceeds the 32-bit int maximum of 2147483647, so this row fails if the amount passes
    // through an int on its way.
    QTest::newRow("3e9, beyond int") << 3000000000.0 << "$ 3000.000 M";
    QTest::newRow("-3e9, beyond int and not scaled") << -3000000000.0 << "$ -3000000000.000  ";
    // An infinite amount gets neither padding nor a unit letter.
    QTest::newRow("sum beyond the float range") << double(INFINITY) << "$ > 3.4e38";
    QTest::newRow("debt beyond the float range") << -double(INFINITY) << "$ < -3.4e38";
}

void tst_SelectionDetails::formatValue()
{
    QFETCH(double, amount);
    QFETCH(QString, text);

    QCOMPARE(GraphScene::formatValue(amount), text);
}

void tst_SelectionDetails::amountsTruncatedTowardZero_data()
{
    QTest::addColumn<float>("amount");
    QTest::addColumn<QString>("text");

    QTest::newRow("just above 2500000 with a fraction") << 2500000.75f << "$   2.500 M";
    QTest::newRow("999.99 truncated, not rounded up") << 999.99f << "$ 999.000  ";
    QTest::newRow("12.9 truncated") << 12.9f << "$  12.000  ";
    // Truncating -0.7 can leave a negative zero in floating point, so the expected text also
    // demands that no minus sign appears.
    QTest::newRow("-0.7 truncated to zero") << -0.7f << "$   0.000  ";
    // Only the fraction of the amount itself is cut. The scaled number is rounded to three
    // decimals: 2147.483648 becomes 2147.484.
    QTest::newRow("2^31") << 2147483648.0f << "$ 2147.484 M";
    // The quotient has float precision, so of the 33 digits before the point only about the first
    // seven agree with the exact FLT_MAX / 1e6.
    QTest::newRow("largest float") << FLT_MAX << "$ 340282327376181848531187106054144.000 M";
}

void tst_SelectionDetails::amountsTruncatedTowardZero()
{
    QFETCH(float, amount);
    QFETCH(QString, text);
    Layer layer;
    layer.name = QStringLiteral("Amount");
    layer.values = {amount};
    layer.sum = amount;

    const QStringList lines = GraphScene::layerDetails(layer).split('\n');

    // The six lines are the name, a blank line, the header, one row, a blank line and the total.
    // Index 3 is therefore the single value and index 5 the total, and the same amount must read
    // alike in both.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(3).section(QStringLiteral("\t\t"), 1), text);
    QCOMPARE(lines.at(5), QStringLiteral("Total:\t\t") + text);
}

void tst_SelectionDetails::layerDetails_data()
{
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<QStringList>("valueTexts");

    QTest::newRow("twelve months")
            << QVector<float>({2500000.5f, 45000, 999.99f, 0, 1000, 1000000, -2500, 12.9f, -0.7f,
                               3000000000.0f, 1001, 7})
            << QStringList({"$   2.500 M", "$  45.000 K", "$ 999.000  ", "$   0.000  ",
                            "$ 1000.000  ", "$ 1000.000 K", "$ -2500.000  ", "$  12.000  ",
                            "$   0.000  ", "$ 3000.000 M", "$   1.001 K", "$   7.000  "});
    // The calendar has only twelve names, so rows 13 and 14 start with the tabs and an empty
    // label.
    QTest::newRow("fourteen time points, the last two without month")
            << QVector<float>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1500, 2000000})
            << QStringList({"$   1.000  ", "$   2.000  ", "$   3.000  ", "$   4.000  ",
                            "$   5.000  ", "$   6.000  ", "$   7.000  ", "$   8.000  ",
                            "$   9.000  ", "$  10.000  ", "$  11.000  ", "$  12.000  ",
                            "$   1.500 K", "$   2.000 M"});
}

void tst_SelectionDetails::layerDetails()
{
    QFETCH(QVector<float>, values);
    QFETCH(QStringList, valueTexts);
    Layer layer;
    layer.name = QStringLiteral("The Hunger Games: Catching Fire");
    layer.values = values;
    // The sum is set on its own and does not match the values in either row: the total line must
    // show layer.sum, not a sum worked out again from the values.
    layer.sum = 3547000.5f;

    QString expected = QStringLiteral("The Hunger Games: Catching Fire\n\nMonth\t\tData\n");
    for (int i = 0; i < valueTexts.size(); ++i) {
        // Only the month of the date matters. QDate supplies the short name, so the expectation
        // uses the names Qt gives on the machine running the test.
        const QString month
                = i < 12 ? QDate(2013, i + 1, 1).toString(QStringLiteral("MMM")) : QString();
        expected += month + QStringLiteral("\t\t") + valueTexts.at(i) + QStringLiteral("\n");
    }
    expected += QStringLiteral("\nTotal:\t\t$   3.547 M");

    QCOMPARE(GraphScene::layerDetails(layer), expected);
}

void tst_SelectionDetails::longListAroundClick_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("maxIndex");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("shown");

    // A shortened text spends seven lines on its frame: name, blank, header, earlier count, later
    // count, blank and total. 40 lines leave 33 rows, and the first is 60 - (33 - 1) / 2 = 44,
    // which puts the clicked row in the middle.
    QTest::newRow("117 years clicked in the middle, 40 lines") << 117 << 60 << 10 << 40 << 44 << 33;
    // 11 lines leave four rows. (4 - 1) / 2 is 1 in integers, so the rows are 59 to 62: one before
    // the click and two after it.
    QTest::newRow("an even number of rows, one more after the click")
            << 117 << 60 << 10 << 11 << 59 << 4;
    // At either end the window is shifted, not shrunk: it starts no earlier than row 0 and no
    // later than count - shown, here 117 - 33 = 84 for the last year.
    QTest::newRow("clicked at the first year") << 117 << 0 << 10 << 40 << 0 << 33;
    QTest::newRow("clicked at the last year") << 117 << 116 << 10 << 40 << 84 << 33;
    // Row 7 with 13 rows shown starts at 7 - 6 = 1, leaving a single hidden row before it, so the
    // singular "row" is tested too.
    QTest::newRow("a single earlier row") << 117 << 7 << 10 << 20 << 1 << 13;
    // Without a click the row of the maximum takes the middle: 100 - 6 = 94. The other rows show
    // that a click takes precedence over maxIndex.
    QTest::newRow("without a click, around the maximum") << 117 << -1 << 100 << 20 << 94 << 13;
    QTest::newRow("without a click or a maximum, from the start")
            << 117 << -1 << -1 << 20 << 0 << 13;
    // The full list needs 117 + 5 = 122 lines. With 121, 114 rows remain, and the start 60 - 56 =
    // 4 is moved back to 117 - 114 = 3 so that the window ends at the last year.
    QTest::newRow("one line short of the full list") << 117 << 60 << 10 << 121 << 3 << 114;
    // Five lines are less than the frame itself. One row is still shown, so the text has eight
    // lines and exceeds the limit.
    QTest::newRow("fewer lines than the frame: the clicked row alone")
            << 117 << 60 << 10 << 5 << 60 << 1;
    QTest::newRow("two time points, one line short") << 2 << 1 << 0 << 6 << 1 << 1;
    QTest::newRow("100,000 time points, 45 lines") << 100000 << 50000 << 10 << 45 << 49982 << 38;
    // Lists that fit stay as they are, the clicked row unmarked.
    QTest::newRow("117 years that just fit") << 117 << 60 << 10 << 122 << 0 << -1;
    // A single row is never shortened: its full text has six lines, and replacing rows by counts
    // could not make it smaller. A shown of -1 marks the rows of this table that expect the full
    // list.
    QTest::newRow("one time point on any screen") << 1 << 0 << 0 << 2 << 0 << -1;
}

void tst_SelectionDetails::longListAroundClick()
{
    QFETCH(int, count);
    QFETCH(int, clicked);
    QFETCH(int, maxIndex);
    QFETCH(int, lines);
    QFETCH(int, first);
    QFETCH(int, shown);
    // Every value differs, so each row shows which time point it stands for.
    Layer layer;
    layer.name = QStringLiteral("Long run");
    for (int i = 0; i < count; ++i)
        layer.values.append(float(i + 1));
    layer.maxIndex = maxIndex;
    layer.sum = 123456789.0f;
    QStringList years;
    for (int i = 0; i < count; ++i)
        years.append(QString::number(1900 + i));

    const QString text
            = GraphScene::layerDetails(layer, years, QStringLiteral("Year"), clicked, lines);

    // The unshortened text must equal what the call without a click and a limit returns, which
    // takes count + 5 lines.
    if (shown < 0) {
        QCOMPARE(text, GraphScene::layerDetails(layer, years, QStringLiteral("Year")));
        QCOMPARE(text.count(QLatin1Char('\n')) + 1, count + 5);
        QVERIFY(!text.contains(QStringLiteral("\u25b8")));
        return;
    }
    const auto counted = [](int rows, const char *side) {
        return QStringLiteral("(%1 %2 %3)\n").arg(rows).arg(side).arg(rows == 1 ? "row" : "rows");
    };
    // The locale is fixed so that the expected commas do not depend on the settings of the
    // machine.
    const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    QString expected = QStringLiteral("Long run\n\nYear\t\tValue\n") + counted(first, "earlier");
    // With clicked at -1 the comparison never holds, so a window placed around the maximum has no
    // marked row.
    for (int i = first; i < first + shown; ++i)
        expected += (i == clicked ? QStringLiteral("\u25b8 ") : QString()) + years.at(i)
                + QStringLiteral("\t\t") + grouped.toString(i + 1) + QLatin1Char('\n');
    // The total has six significant digits like the rows, so 123456789 appears as 123,457,000.
    expected += counted(count - first - shown, "later") + QStringLiteral("\nTotal:\t\t123,457,000");
    QCOMPARE(text, expected);
    // Seven frame lines and at least one row make eight, the least a shortened text can have. From
    // there on the limit is used up exactly.
    QCOMPARE(text.count(QLatin1Char('\n')) + 1, std::max(lines, 8));
}

void tst_SelectionDetails::toolTipHeightAsShown_data()
{
    QTest::addColumn<QString>("text");

    DataSet data = threeLayers();
    Layer longRun;
    longRun.name = QStringLiteral("Long run");
    longRun.values.fill(12.0f, 117);
    QTest::newRow("one line") << "Total";
    QTest::newRow("a year of months") << GraphScene::layerDetails(data.layers.at(1));
    // 30 lines leave 23 rows around row 60, so this text includes the marker and both count lines,
    // whose glyphs could affect the line height.
    QTest::newRow("rows around a marked click")
            << GraphScene::layerDetails(longRun, QStringList(), QString(), 60, 30);
    QTest::newRow("117 rows") << GraphScene::layerDetails(longRun);
}

// The height the details are fitted with is the height QToolTip gives them.
void tst_SelectionDetails::toolTipHeightAsShown()
{
    QFETCH(QString, text);
    QWidget anchor;
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));

    QToolTip::showText(anchor.mapToGlobal(QPoint(5, 5)), text, &anchor);

    const QWidget *tip = shownToolTip();
    QVERIFY(tip);
    // The heights must match exactly, because the line limit is worked out from toolTipHeight: a
    // value too small would let the real tip grow past the screen.
    QCOMPARE(tip->height(), toolTipHeight(text));
}

void tst_SelectionDetails::linesWithinHeight_data()
{
    QTest::addColumn<int>("height");

    QTest::newRow("lower than one line") << 5;
    QTest::newRow("a few lines") << 100;
    QTest::newRow("the offscreen screen") << 600;
    QTest::newRow("a 768-pixel screen") << 768;
    QTest::newRow("a 1080-pixel screen") << 1080;
    QTest::newRow("a 2160-pixel screen") << 2160;
}

// As many lines as fit: one more does not.
void tst_SelectionDetails::linesWithinHeight()
{
    QFETCH(int, height);
    // The sample lines look like a marked row, with the marker, tabs and a unit, so they are
    // measured like real details.
    const auto rows = [](int count) {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines.append(QStringLiteral("\u25b8 1973\t\t$  12.000 K"));
        return lines.join(QLatin1Char('\n'));
    };

    const int lines = toolTipLinesWithin(height);

    // Five pixels may hold no line at all. Then there is nothing to measure here, and only the
    // check that one line is too high applies.
    if (lines > 0)
        QVERIFY2(toolTipHeight(rows(lines)) <= height, qPrintable(QString::number(lines)));
    QVERIFY2(toolTipHeight(rows(lines + 1)) > height, qPrintable(QString::number(lines)));
}

// The 117 years of a table do not fit the screen: the tool tip shows the name, the rows around
// the clicked year and the total, all of it on the screen.
void tst_SelectionDetails::clickShowsRowsThatFitTheScreen()
{
    QVector<float> values;
    QStringList years;
    for (int i = 0; i < 117; ++i) {
        // The values stay between 100 and 106, so the layer is nearly level and has height at each
        // year, and a click just above the base line lands on it wherever it falls.
        values.append(float(100 + i % 7));
        years.append(QString::number(1900 + i));
    }
    DataSet data = makeDataSet({{QStringLiteral("Drought"), values}});
    data.timeLabels = years;
    data.timeHeader = QStringLiteral("Year");
    GraphScene scene;
    scene.setLabeling(false);
    scene.redraw(data);
    GraphView view(&scene);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // This has to come before the click, since mapFromScene uses the transform that the view has
    // at that moment.
    view.fitScene();

    // Nearer to 1960 than to 1961.
    const double step = 1024.0 / 116.0;
    // 117 years have 116 gaps over 1024 scene units, about 8.83 each. 60.3 steps are x = 532.3,
    // 0.3 of a gap from row 60 and 0.7 from row 61, so the marked row must be 60, the year 1960.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      view.mapFromScene(QPointF(60.3 * step, -50.0)));

    QCOMPARE(scene.selectedItems().size(), 1);
    QVERIFY(QToolTip::isVisible());
    const QScreen *screen = view.screen();
    const Layer &layer = scene.lastDrawnData().layers.first();
    // The limit comes from the available geometry, which leaves out areas such as a task bar, and
    // from the view's own screen, as screens can differ in height.
    const int lines = toolTipLinesWithin(screen->availableGeometry().height());
    QCOMPARE(QToolTip::text(),
             GraphScene::layerDetails(layer, years, QStringLiteral("Year"), 60, lines));
    QCOMPARE(QToolTip::text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Drought"));
    QVERIFY(QToolTip::text().contains(QStringLiteral("\n\u25b8 1960\t\t")));
    const QWidget *tip = shownToolTip();
    QVERIFY(tip);
    // A height that fits is not enough, as a tip placed near the click could still stick out, so
    // its whole rectangle is checked.
    QVERIFY2(screen->availableGeometry().contains(tip->geometry()),
             qPrintable(QStringLiteral("%1 x %2 at (%3, %4)")
                                .arg(tip->width())
                                .arg(tip->height())
                                .arg(tip->x())
                                .arg(tip->y())));
}

void tst_SelectionDetails::selectAndCheck(GraphScene &scene, const QPointF &pos,
                                          int expectedSelected)
{
    pressOnScene(scene, pos);
    const DataSet &drawn = scene.lastDrawnData();
    for (const GraphItem *item : layerItemsBottomUp(scene)) {
        const int k = layerIndexOf(item);
        // The expected fill is derived from the colour stored with the drawn data, not from the
        // earlier brush. Selecting must leave that stored colour alone, since it is what a
        // deselected layer returns to.
        const QColor stored = drawn.layers.at(k).color;
        QCOMPARE(item->brush(), QBrush(k == expectedSelected ? stored.lighter() : stored));
    }
}

void tst_SelectionDetails::selectLightensAndDescribes()
{
    DrawnLayers drawn;
    GraphScene &scene = drawn.scene;
    DataSet &data = drawn.data;
    QGraphicsView view(&scene);
    QSignalSpy spy(&scene, &QGraphicsScene::selectionChanged);

    selectAndCheck(scene, data.layers.at(1).labelPos, 1);

    // One press gives one signal, so the handler runs once for each click.
    QCOMPARE(spy.count(), 1);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), GraphScene::layerDetails(data.layers.at(1)));
    QCOMPARE(QToolTip::text().section('\n', 0, 2), QStringLiteral("Beta\n\nMonth\t\tData"));
}

void tst_SelectionDetails::reselectThenClearRestoresFills()
{
    DrawnLayers drawn;
    GraphScene &scene = drawn.scene;
    DataSet &data = drawn.data;
    QSignalSpy spy(&scene, &QGraphicsScene::selectionChanged);

    selectAndCheck(scene, data.layers.at(0).labelPos, 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(QToolTip::text(), GraphScene::layerDetails(data.layers.at(0)));

    selectAndCheck(scene, data.layers.at(2).labelPos, 2);
    // Moving from one layer to another also counts as a single change. A signal for the
    // deselection and another for the new selection would give 3 here.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(QToolTip::text(), GraphScene::layerDetails(data.layers.at(2)));

    // Empty canvas: fills restored, and no new tool tip is requested.
    selectAndCheck(scene, QPointF(512.0, -600.0), -1);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(QToolTip::text(), GraphScene::layerDetails(data.layers.at(2)));
}

void tst_SelectionDetails::addingToSelectionDoesNotBrightenFurther()
{
    DrawnLayers drawn;
    GraphScene &scene = drawn.scene;
    DataSet &data = drawn.data;
    const QList<GraphItem *> items = layerItemsBottomUp(scene);
    QSignalSpy spy(&scene, &QGraphicsScene::selectionChanged);

    // setSelected adds to the selection without clearing it, unlike a plain press, so the change
    // handler runs again while earlier layers are still selected.
    items.at(0)->setSelected(true);
    QCOMPARE(spy.count(), 1);
    items.at(1)->setSelected(true);
    QCOMPARE(spy.count(), 2);
    items.at(2)->setSelected(true);
    QCOMPARE(spy.count(), 3);

    // If a fill were lightened from its current brush, the first layer would have been lightened
    // three times by now. One step from the stored colour is expected for all of them.
    for (const GraphItem *item : items)
        QCOMPARE(item->brush().color(), data.layers.at(layerIndexOf(item)).color.lighter());
    // QGraphicsScene returns selected items in no particular order, so the described layer is
    // looked up from the last list entry and not assumed to be the third.
    QCOMPARE(QToolTip::text(),
             GraphScene::layerDetails(data.layers.at(layerIndexOf(scene.selectedItems().last()))));
}

void tst_SelectionDetails::redrawWhileLayerSelected()
{
    DrawnLayers drawn;
    GraphScene &scene = drawn.scene;
    DataSet &data = drawn.data;
    QSignalSpy spy(&scene, &QGraphicsScene::selectionChanged);
    selectAndCheck(scene, data.layers.at(1).labelPos, 1);
    QCOMPARE(spy.count(), 1);

    // New colours tell the fills of the second drawing from those of the first, so a leftover
    // brush would be noticed.
    scene.setColors(Qt::blue, Qt::green);
    scene.redraw(data);

    // The redraw drops the selection and reports it with exactly one signal. A listener that
    // reacts to it meets an empty selection and must cope with that.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(scene.selectedItems().size(), 0);
    for (const GraphItem *item : layerItemsBottomUp(scene))
        QCOMPARE(item->brush().color(), data.layers.at(layerIndexOf(item)).color);
    QCOMPARE(data.layers.at(0).color, QColor(Qt::blue));
}

void tst_SelectionDetails::detailsStayAfterClick()
{
    GraphScene scene;
    scene.setLabeling(false);
    DataSet data = threeLayers();
    scene.redraw(data);
    QGraphicsView view(&scene);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // A real click: Qt closes tool tips on the button release that ends it.
    const QPoint pos = view.mapFromScene(data.layers.at(2).labelPos);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, pos);

    QCOMPARE(scene.selectedItems().size(), 1);
    // mouseClick sends press and release, so a tip shown during the press alone would already be
    // gone at this point.
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), GraphScene::layerDetails(data.layers.at(2)));

    // A click on empty canvas clears the selection and brings no tool tip back.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      view.mapFromScene(QPointF(512.0, -600.0)));
    QCOMPARE(scene.selectedItems().size(), 0);
    QVERIFY(!QToolTip::isVisible());
}

void tst_SelectionDetails::tableTimeLabelsReplaceMonths()
{
    GraphScene scene;
    scene.setLabeling(false);
    scene.setColors(Qt::yellow, Qt::red);
    DataSet data = threeLayers();
    // There is one label for each time point, so row i reads 2001 + i in place of a month.
    for (int i = 0; i < data.count; ++i)
        data.timeLabels.append(QString::number(2001 + i));
    data.timeHeader = QStringLiteral("Year");
    data.valueHeader = QStringLiteral("Deaths");
    scene.redraw(data);
    QGraphicsView view(&scene);

    pressOnScene(scene, data.layers.at(1).labelPos);

    // A table's values as numbers, under its value column's header.
    QString expected = QStringLiteral("Beta\n\nYear\t\tDeaths\n");
    // QString::number writes no thousands separators, so this expectation suits values below 1000.
    // Time labels also switch the rows and the total from the dollar format to plain numbers.
    for (int i = 0; i < data.count; ++i)
        expected += QString::number(2001 + i) + QStringLiteral("\t\t")
                + QString::number(data.layers.at(1).values.at(i)) + QStringLiteral("\n");
    expected += QStringLiteral("\nTotal:\t\t830");
    QCOMPARE(QToolTip::text(), expected);
}

void tst_SelectionDetails::loadedSumBeyondFloatRange_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("total");

    // 3e38 fits a float, but the sum of 6e38 exceeds the maximum of about 3.4028235e38 and becomes
    // infinite, which the total line shows as a bound.
    QTest::newRow("two amounts near the float maximum")
            << QByteArray("\"Big,3e38\"\n\"Big,3e38\"\n") << "$ > 3.4e38";
    QTest::newRow("two debts near the float maximum")
            << QByteArray("\"Big,-3e38\"\n\"Big,-3e38\"\n") << "$ < -3.4e38";
    // 3.4028234e38 rounds to the largest float, and adding 0 keeps it there. It must still be
    // printed as an amount, which puts the limit just above FLT_MAX.
    QTest::newRow("largest float alone is still an amount")
            << QByteArray("\"Big,3.4028234e38\"\n\"Big,0\"\n")
            << "$ 340282327376181848531187106054144.000 M";
}

void tst_SelectionDetails::loadedSumBeyondFloatRange()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, total);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("#CORVELLA\n" + lines);
    // Closing flushes the text to disk so the loader can open the file by name. The file itself
    // stays until the QTemporaryFile is destroyed.
    file.close();
    DataSet data;
    QVERIFY(DataLoader().LoadData(file.fileName(), data));
    // Both lines carry the name Big and must be merged into one layer, otherwise no sum would
    // overflow.
    QCOMPARE(data.layers.size(), 1);

    const QStringList details = GraphScene::layerDetails(data.layers.first()).split('\n');

    QCOMPARE(details.last(), QStringLiteral("Total:\t\t") + total);
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the meta-object code is not compiled and linking fails.
QTEST_MAIN(tst_SelectionDetails)
#include "tst_selectiondetails.moc"
