/*
 * Loads one reference data set from a data file, then checks that the wide and the long table give
 * the same content and the same rendered image. Qt Test runs initTestCase first, and the reference
 * it stores is shared by the later tests. Each _data function supplies the rows for the test of
 * the same name, which loads its table afresh for every row.
 */
#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/loadreport.h"
#include "tests/model/loadedcontent.h"
#include "view/graphscene.h"

#include <QtTest>

// The same data as a data file, a wide table and a long table must be one and the same data
// set to everything that draws it.
class tst_TableForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameLayers_data();
    void sameLayers();
    void sameDrawing_data();
    void sameDrawing();

private:
    DataSet dataFile;

    static DataSet load(const QString &name);
};

// A failed load only logs a warning and still returns the data set as LoadFile left it, so callers
// have to check the content.
DataSet tst_TableForms::load(const QString &name)
{
    DataSet data;
    LoadReport report;
    const QString path = QFINDTESTDATA(QStringLiteral("data/") + name);
    if (!DataLoader().LoadFile(path, data, report))
        qWarning() << "Could not load" << path << report.error;
    return data;
}

void tst_TableForms::initTestCase()
{
    dataFile = load(QStringLiteral("genres.dat"));
    // These sizes prove that the reference was really loaded; if either differs, Qt Test runs none
    // of the comparisons.
    QCOMPARE(dataFile.count, 12);
    QCOMPARE(dataFile.layers.size(), 4);
}

void tst_TableForms::sameLayers_data()
{
    QTest::addColumn<QString>("table");

    QTest::newRow("wide table") << "genres_wide.csv";
    QTest::newRow("long table") << "genres_long.csv";
}

void tst_TableForms::sameLayers()
{
    QFETCH(QString, table);
    const DataSet data = load(table);

    compareContent(data, dataFile);
    // A failed check inside a helper returns only from that helper, so the test has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(data.timeHeader, QStringLiteral("Year"));
    QCOMPARE(data.timeLabels.size(), 12);
    QCOMPARE(data.timeLabels.first(), QStringLiteral("2001"));
    QCOMPARE(data.timeLabels.last(), QStringLiteral("2012"));
}

void tst_TableForms::sameDrawing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("layouter");
    // An index into the scene's sorters, with -1 for none.
    QTest::addColumn<int>("sorter");
    QTest::addColumn<int>("sortAttribute");
    QTest::addColumn<int>("coloring");

    QTest::newRow("wide, stacked, unsorted, onset colours")
            << "genres_wide.csv" << 0 << -1 << 0 << 0;
    QTest::newRow("long, stacked, unsorted, onset colours")
            << "genres_long.csv" << 0 << -1 << 0 << 0;
    QTest::newRow("wide, stream, inside out by onset, volatility colours")
            << "genres_wide.csv" << 3 << 1 << 0 << 1;
    QTest::newRow("long, stream, inside out by onset, volatility colours")
            << "genres_long.csv" << 3 << 1 << 0 << 1;
    QTest::newRow("long, min wiggle, weighted by volatility")
            << "genres_long.csv" << 2 << 2 << 3 << 1;
}

void tst_TableForms::sameDrawing()
{
    QFETCH(QString, table);
    QFETCH(int, layouter);
    QFETCH(int, sorter);
    QFETCH(int, sortAttribute);
    QFETCH(int, coloring);

    // Takes its own copy, so drawing cannot alter the shared reference, and uses a new scene so no
    // setting carries over between the two images.
    auto render = [&](DataSet data) {
        GraphScene scene;
        scene.setLayouter(scene.layouters().at(layouter));
        scene.setSorter(sorter < 0 ? nullptr : scene.sorters().at(sorter));
        scene.setSortAttribute(sortAttribute);
        scene.setInterpolation(0);
        scene.setColoring(coloring);
        scene.setTwoDColoring(true);
        scene.setColors(QColor(255, 255, 0), QColor(255, 0, 0));
        scene.redraw(data);
        return scene.renderToImage(480, 320, false);
    };
    const QImage expected = render(dataFile);
    QCOMPARE(render(load(table)), expected);
    // Two blank images would match as well.
    QImage blank(expected.size(), expected.format());
    // Filled with the corner pixel's colour, this equals the expected image only if that has one
    // colour throughout.
    blank.fill(expected.pixel(0, 0));
    QVERIFY(expected != blank);
}

QTEST_MAIN(tst_TableForms)
#include "tst_tableforms.moc"
