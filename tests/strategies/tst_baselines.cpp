/*
 * Checks the baselines of the four layouters against values worked out by hand and, for Stream,
 * also against a plain reference computation. Qt Test calls a slot ending in _data first and then
 * its namesake once per row. The strategies are children of the test object and are looked up by
 * name, so the test functions share the same instances. Value lists become a DataSet through
 * layerFromValues and fillDataSet, and computeBaseline then fills a vector with one value per time
 * point.
 */
#include "../plainstream.h"
#include "strategies/minwigglegraphlayouter.h"
#include "strategies/stackgraphlayouter.h"
#include "strategies/streamgraphlayouter.h"
#include "strategies/themerivergraphlayouter.h"
#include "testlayers.h"

#include <QtTest>

#include <cmath>
#include <random>

class TestBaselines : public QObject
{
    Q_OBJECT

public:
    TestBaselines()
    {
        // The test object as parent is what lets findChildren see a strategy, and it deletes them
        // in the end.
        new StackGraphLayouter(this);
        new ThemeRiverGraphLayouter(this);
        new MinWiggleGraphLayouter(this);
        new StreamGraphLayouter(this);
    }

private slots:
    void baseline_data();
    void baseline();
    void emptyColumnInStream_data();
    void emptyColumnInStream();
    void streamCarryMatchesSumOverLayersBelow();
    void dataSetUntouched();

private:
    GraphLayouter *layouter(const QString &name) const
    {
        for (GraphLayouter *candidate : findChildren<GraphLayouter *>()) {
            if (candidate->name() == name)
                return candidate;
        }
        return nullptr;
    }

    // A failing check returns from this helper only and the calling test carries on, so a caller
    // should do nothing after it that relies on success.
    void compareBaseline(const QString &name, DataSet &data, const QVector<double> &expected)
    {
        GraphLayouter *strategy = layouter(name);
        QVERIFY(strategy);
        QVector<double> baseline;
        strategy->computeBaseline(data, baseline);
        QCOMPARE(baseline.size(), expected.size());
        for (int t = 0; t < expected.size(); ++t) {
            QVERIFY(std::isfinite(baseline.at(t)));
            // The tolerance for doubles is relative: it suits thirds such as -5.0 / 3, but an
            // expected 0 is met only by an exact 0.
            QCOMPARE(baseline.at(t), expected.at(t));
        }
    }
};

using Values = QVector<float>;
using Baseline = QVector<double>;

namespace {

// The layers in drawing order, bottom first, over count time points.
DataSet stackOf(const QList<Values> &layers, int count)
{
    DataSet data;
    QVector<Layer> records;
    for (const Values &values : layers)
        records.append(layerFromValues(QString::number(records.size()), values));
    fillDataSet(data, records);
    // An empty list leaves count at 0, yet the rows without layers expect three time points.
    data.count = count;
    return data;
}

} // namespace

void TestBaselines::baseline_data()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<QList<Values>>("layers"); // bottom first
    QTest::addColumn<Baseline>("expected");

    const Values a {1, 2, 4, 2, 1};
    const Values b {1, 1, 0, 1, 1};
    QTest::newRow("Stacked") << "Stacked" << QList<Values> {a, b} << Baseline {0, 0, 0, 0, 0};
    // Minus half the column total: the totals are 2, 3, 4, 3, 2, so the middle is -4 / 2.
    QTest::newRow("ThemeRiver") << "ThemeRiver" << QList<Values> {a, b}
                                << Baseline {-1, -1.5, -2, -1.5, -1};
    // Of two layers the bottom one counts twice and the top one once, divided by three: in the
    // middle -(2 * 4 + 0) / 3.
    QTest::newRow("MinWiggle") << "MinWiggle" << QList<Values> {a, b}
                               << Baseline {-1, -5.0 / 3, -8.0 / 3, -5.0 / 3, -1};
    // Starts at 0 and adds a slope per step: each layer's value times half its own change plus the
    // changes below it, summed, divided by the total and negated. In the first step a grows by 1
    // and b stays: -(2 * 0.5 + 1 * 1) / 3 = -2 / 3.
    QTest::newRow("Stream") << "Stream" << QList<Values> {a, b}
                            << Baseline {0, -2.0 / 3, -5.0 / 3, -0.5, 0.25};

    // Swapping leaves Stacked and ThemeRiver alone, since the total stays the same, but must
    // change MinWiggle and Stream.
    QTest::newRow("Stacked swapped")
            << "Stacked" << QList<Values> {b, a} << Baseline {0, 0, 0, 0, 0};
    QTest::newRow("ThemeRiver swapped")
            << "ThemeRiver" << QList<Values> {b, a} << Baseline {-1, -1.5, -2, -1.5, -1};
    QTest::newRow("MinWiggle swapped") << "MinWiggle" << QList<Values> {b, a}
                                       << Baseline {-1, -4.0 / 3, -4.0 / 3, -4.0 / 3, -1};
    QTest::newRow("Stream swapped")
            << "Stream" << QList<Values> {b, a} << Baseline {0, -1.0 / 3, -1.0 / 3, -0.5, -0.25};

    const Values constant {3, 3, 3};
    QTest::newRow("Stacked single layer")
            << "Stacked" << QList<Values> {constant} << Baseline {0, 0, 0};
    QTest::newRow("ThemeRiver single layer")
            << "ThemeRiver" << QList<Values> {constant} << Baseline {-1.5, -1.5, -1.5};
    QTest::newRow("MinWiggle single layer")
            << "MinWiggle" << QList<Values> {constant} << Baseline {-1.5, -1.5, -1.5};
    QTest::newRow("Stream single layer")
            << "Stream" << QList<Values> {constant} << Baseline {0, 0, 0};

    for (const char *name : {"Stacked", "ThemeRiver", "MinWiggle", "Stream"})
        QTest::addRow("%s without layers", name) << name << QList<Values> {} << Baseline {0, 0, 0};
}

void TestBaselines::baseline()
{
    QFETCH(QString, strategy);
    QFETCH(QList<Values>, layers);
    QFETCH(Baseline, expected);
    DataSet data = stackOf(layers, expected.size());
    compareBaseline(strategy, data, expected);
}

void TestBaselines::emptyColumnInStream_data()
{
    QTest::addColumn<QList<Values>>("layers"); // bottom first
    QTest::addColumn<Baseline>("expected");
    // The step out of the empty column counts the changes from 0, here 2 and 1: -(2 * 1 + 1 * 2.5)
    // / 3 = -1.5.
    QTest::newRow("empty middle column")
            << QList<Values> {{1, 0, 2}, {1, 0, 1}} << Baseline {0, 0, -1.5};
    QTest::newRow("empty first column")
            << QList<Values> {{0, 2, 2}, {0, 1, 3}} << Baseline {0, -1.5, -2.1};
    QTest::newRow("empty last column")
            << QList<Values> {{2, 1, 0}, {1, 1, 0}} << Baseline {0, 0.75, 0.75};
    // The middle values 2 and -2 are not zero, only their total is, so the total decides whether a
    // column counts as empty.
    QTest::newRow("layers cancelling out")
            << QList<Values> {{1, 2, 1}, {1, -2, 1}} << Baseline {0, 0, 0};
    QTest::newRow("only empty columns")
            << QList<Values> {{0, 0, 0}, {0, 0, 0}} << Baseline {0, 0, 0};
}

// A column without a total adds no slope instead of turning the rest of the baseline into NaN.
void TestBaselines::emptyColumnInStream()
{
    QFETCH(QList<Values>, layers);
    QFETCH(Baseline, expected);
    DataSet data = stackOf(layers, expected.size());

    compareBaseline(QStringLiteral("Stream"), data, expected);
}

// The changes of the layers below are carried upwards rather than summed afresh for every
// layer; both perform the same additions in the same order, so the results are identical.
void TestBaselines::streamCarryMatchesSumOverLayersBelow()
{
    std::mt19937 random(20130101);
    std::uniform_real_distribution<float> value(0.0f, 1000.0f);
    const int count = 40;
    QVector<Layer> records;
    for (int k = 0; k < 30; ++k) {
        Values values(count);
        for (float &v : values)
            v = value(random);
        records.append(layerFromValues(QString::number(k), values));
    }
    DataSet data;
    fillDataSet(data, records);

    const QVector<double> expected = plainStreamBaseline(data);

    QVector<double> baseline;
    layouter(QStringLiteral("Stream"))->computeBaseline(data, baseline);
    // Compared as whole vectors, the elements must be equal exactly, without the tolerance for
    // single doubles.
    QCOMPARE(baseline, expected);
}

void TestBaselines::dataSetUntouched()
{
    DataSet data;
    fillDataSet(data,
                {layerFromValues("A", {1, 2, 4, 2, 1}), layerFromValues("B", {1, 1, 0, 1, 1})});
    // Away from master order, a strategy that reset the drawing order would be noticed.
    data.drawOrder.swapItemsAt(0, 1);
    const QList<Layer *> order = data.drawOrder;

    for (GraphLayouter *strategy : findChildren<GraphLayouter *>()) {
        QVector<double> baseline;
        strategy->computeBaseline(data, baseline);
        QCOMPARE(data.drawOrder, order);
        QCOMPARE(data.layers.at(0).values, Values({1, 2, 4, 2, 1}));
        QCOMPARE(data.layers.at(1).values, Values({1, 1, 0, 1, 1}));
        QVERIFY(data.layers.at(0).path.isEmpty());
    }
}

QTEST_MAIN(TestBaselines)
#include "tst_baselines.moc"
