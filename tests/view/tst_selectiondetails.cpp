#include "view/graphscene.h"

#include "viewtesthelpers.h"

#include "model/fileloader.h"

#include <QDate>
#include <QGraphicsView>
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
    DrawnLayers()
    {
        scene.setLabeling(false);
        scene.setColors(Qt::yellow, Qt::red);
        scene.redraw(data);
    }

    GraphScene scene;
    DataSet data = threeLayers();
};

} // namespace

class tst_SelectionDetails : public QObject
{
    Q_OBJECT

private slots:
    void formatValue_data();
    void formatValue();
    void amountsTruncatedTowardZero_data();
    void amountsTruncatedTowardZero();
    void layerDetails_data();
    void layerDetails();
    void longTableShowsBothEnds_data();
    void longTableShowsBothEnds();
    void loadedSumBeyondFloatRange_data();
    void loadedSumBeyondFloatRange();
    void selectLightensAndDescribes();
    void reselectThenClearRestoresFills();
    void addingToSelectionDoesNotBrightenFurther();
    void redrawWhileLayerSelected();
    void detailsStayAfterClick();
    void tableTimeLabelsReplaceMonths();

private:
    void selectAndCheck(GraphScene &scene, const QPointF &pos, int expectedSelected);
};

void tst_SelectionDetails::formatValue_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    QTest::newRow("millions") << 2500000.0 << "$   2.500 M";
    QTest::newRow("thousands") << 45000.0 << "$  45.000 K";
    QTest::newRow("below a thousand fills the field") << 999.0 << "$ 999.000  ";
    QTest::newRow("zero") << 0.0 << "$   0.000  ";
    QTest::newRow("exactly a thousand is not scaled") << 1000.0 << "$ 1000.000  ";
    QTest::newRow("exactly a million only in thousands") << 1000000.0 << "$ 1000.000 K";
    QTest::newRow("just above a thousand") << 1001.0 << "$   1.001 K";
    QTest::newRow("negative is never scaled nor cut") << -2500.0 << "$ -2500.000  ";
    QTest::newRow("3e9, beyond int") << 3000000000.0 << "$ 3000.000 M";
    QTest::newRow("-3e9, beyond int and not scaled") << -3000000000.0 << "$ -3000000000.000  ";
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
    QTest::newRow("-0.7 truncated to zero") << -0.7f << "$   0.000  ";
    QTest::newRow("2^31") << 2147483648.0f << "$ 2147.484 M";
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
    layer.sum = 3547000.5f;

    QString expected = QStringLiteral("The Hunger Games: Catching Fire\n\nMonth\t\tData\n");
    for (int i = 0; i < valueTexts.size(); ++i) {
        const QString month
                = i < 12 ? QDate(2013, i + 1, 1).toString(QStringLiteral("MMM")) : QString();
        expected += month + QStringLiteral("\t\t") + valueTexts.at(i) + QStringLiteral("\n");
    }
    expected += QStringLiteral("\nTotal:\t\t$   3.547 M");

    QCOMPARE(GraphScene::layerDetails(layer), expected);
}

void tst_SelectionDetails::longTableShowsBothEnds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("omitted");

    QTest::newRow("500 time points listed in full") << 500 << 0;
    QTest::newRow("501 time points, both ends of 200") << 501 << 101;
    QTest::newRow("100,000 time points, both ends of 200") << 100000 << 99600;
}

void tst_SelectionDetails::longTableShowsBothEnds()
{
    QFETCH(int, count);
    QFETCH(int, omitted);
    // Every value differs, so each row shows which time point it stands for.
    Layer layer;
    layer.name = QStringLiteral("Long run");
    for (int i = 0; i < count; ++i)
        layer.values.append(float(i + 1));
    layer.sum = 123456789.0f;

    const auto row = [](int i) {
        const QString month
                = i < 12 ? QDate(2013, i + 1, 1).toString(QStringLiteral("MMM")) : QString();
        return month + QStringLiteral("\t\t") + GraphScene::formatValue(i + 1) + QLatin1Char('\n');
    };
    const int listedAtStart = omitted > 0 ? 200 : count;
    QString expected = QStringLiteral("Long run\n\nMonth\t\tData\n");
    for (int i = 0; i < listedAtStart; ++i)
        expected += row(i);
    if (omitted > 0) {
        expected += QStringLiteral("(%1 rows omitted)\n").arg(omitted);
        for (int i = count - 200; i < count; ++i)
            expected += row(i);
    }
    expected += QStringLiteral("\nTotal:\t\t$ 123.457 M");

    QCOMPARE(GraphScene::layerDetails(layer), expected);
}

void tst_SelectionDetails::selectAndCheck(GraphScene &scene, const QPointF &pos,
                                          int expectedSelected)
{
    pressOnScene(scene, pos);
    const DataSet &drawn = scene.lastDrawnData();
    for (const GraphItem *item : layerItemsBottomUp(scene)) {
        const int k = layerIndexOf(item);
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

    items.at(0)->setSelected(true);
    QCOMPARE(spy.count(), 1);
    items.at(1)->setSelected(true);
    QCOMPARE(spy.count(), 2);
    items.at(2)->setSelected(true);
    QCOMPARE(spy.count(), 3);

    for (const GraphItem *item : items)
        QCOMPARE(item->brush().color(), data.layers.at(layerIndexOf(item)).color.lighter());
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

    scene.setColors(Qt::blue, Qt::green);
    scene.redraw(data);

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
    for (int i = 0; i < data.count; ++i)
        data.timeLabels.append(QString::number(2001 + i));
    data.timeHeader = QStringLiteral("Year");
    scene.redraw(data);
    QGraphicsView view(&scene);

    pressOnScene(scene, data.layers.at(1).labelPos);

    QString expected = QStringLiteral("Beta\n\nYear\t\tData\n");
    for (int i = 0; i < data.count; ++i)
        expected += QString::number(2001 + i) + QStringLiteral("\t\t")
                + GraphScene::formatValue(data.layers.at(1).values.at(i)) + QStringLiteral("\n");
    expected += QStringLiteral("\nTotal:\t\t$ 830.000  ");
    QCOMPARE(QToolTip::text(), expected);
}

void tst_SelectionDetails::loadedSumBeyondFloatRange_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("total");

    QTest::newRow("two amounts near the float maximum")
            << QByteArray("\"Big,3e38\"\n\"Big,3e38\"\n") << "$ > 3.4e38";
    QTest::newRow("two debts near the float maximum")
            << QByteArray("\"Big,-3e38\"\n\"Big,-3e38\"\n") << "$ < -3.4e38";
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
    file.close();
    DataSet data;
    QVERIFY(DataLoader().LoadData(file.fileName(), data));
    QCOMPARE(data.layers.size(), 1);

    const QStringList details = GraphScene::layerDetails(data.layers.first()).split('\n');

    QCOMPARE(details.last(), QStringLiteral("Total:\t\t") + total);
}

QTEST_MAIN(tst_SelectionDetails)
#include "tst_selectiondetails.moc"
