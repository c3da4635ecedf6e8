/*
 * Checks the calculations of DataSet on small sets built in memory: draw order, column totals with
 * their scales, and the ranges over the layers. The tests share no state, and each builds its set
 * with makeDataSet. Several of them guard the link between layers and drawOrder, which holds
 * pointers into the layer buffer. As copies of a set share that buffer until one is changed, a
 * redraw of one set must not show in the other.
 */
#include "model/dataset.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// Sets name and values only. Derived fields such as sum and volatility keep their defaults and are
// not worked out from the values.
Layer makeLayer(const QString &name, const QVector<float> &values)
{
    Layer layer;
    layer.name = name;
    layer.values = values;
    return layer;
}

// Each inner vector holds the values of one layer over time, and the layers are named L0, L1 and
// so on. The first vector sets count, so all of them need the same length.
DataSet makeDataSet(const QVector<QVector<float>> &columns)
{
    DataSet data;
    data.count = columns.isEmpty() ? 0 : columns.first().size();
    for (int i = 0; i < columns.size(); ++i)
        data.layers.append(makeLayer(QStringLiteral("L%1").arg(i), columns.at(i)));
    return data;
}

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT

private slots:
    void resetDrawOrderRestoresMasterOrder();
    void resetDrawOrderOnEmptySet();
    void resetDrawOrderDetachesFromCopy();
    void computeTotals_data();
    void computeTotals();
    void computeTotalsStaysFiniteOnOverflow_data();
    void computeTotalsStaysFiniteOnOverflow();
    void computeStatisticsOnEmptySet();
    void computeStatisticsRangesAndIndices();
    void computeStatisticsWithZeroVolatilities();
    void copyStaysSnapshotAfterRedraw();
};

void TestDataSet::resetDrawOrderRestoresMasterOrder()
{
    DataSet data = makeDataSet({{1}, {2}, {3}});
    data.resetDrawOrder();
    // Stands in for a sorter, and the check below makes sure that the order really changed before
    // it is reset.
    std::swap(data.drawOrder[0], data.drawOrder[2]);
    QCOMPARE(data.drawOrder.first()->name, QStringLiteral("L2"));

    data.resetDrawOrder();
    QCOMPARE(data.drawOrder.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(data.drawOrder.at(i), &data.layers[i]);
}

void TestDataSet::resetDrawOrderOnEmptySet()
{
    DataSet data = makeDataSet({{1}});
    data.resetDrawOrder();
    // The old drawOrder entries now point to layers that are gone, so the reset has to drop them.
    data.layers.clear();
    data.resetDrawOrder();
    QVERIFY(data.drawOrder.isEmpty());
}

// The copy shares its layer buffer with the original. resetDrawOrder hands out writable pointers,
// so it must detach first, or the red set here would appear in the copy too.
void TestDataSet::resetDrawOrderDetachesFromCopy()
{
    DataSet data = makeDataSet({{1}, {2}});
    const DataSet kept = data;
    data.resetDrawOrder();
    data.drawOrder.first()->color = Qt::red;

    QVERIFY(data.drawOrder.first() != &kept.layers.at(0));
    QCOMPARE(kept.layers.at(0).color, QColor());
    QCOMPARE(data.layers.at(0).color, QColor(Qt::red));
}

// The graph is fitted into a frame of 1024 by 512 units. xStep is 1024 divided by the number of
// gaps between time points, and yScale is 512 divided by the largest magnitude that a running
// total reaches while the layers are added up.
void TestDataSet::computeTotals_data()
{
    QTest::addColumn<QVector<QVector<float>>>("layers");
    QTest::addColumn<QVector<float>>("totals");
    QTest::addColumn<double>("xStep");
    QTest::addColumn<double>("yScale");

    // Three time points have two gaps, so xStep is 1024 / 2 = 512. The column adds up to 8, so
    // yScale is 512 / 8 = 64.
    QTest::newRow("3 and 5 at one time point") << QVector<QVector<float>> {{0, 3, 0}, {0, 5, 0}}
                                               << QVector<float> {0, 8, 0} << 512.0 << 64.0;
    QTest::newRow("10 then -20: running total peaks before the end")
            << QVector<QVector<float>> {{10, 0, 0}, {-20, 0, 0}} << QVector<float> {-10, 0, 0}
            << 512.0 << 51.2;
    QTest::newRow("twelve time points")
            << QVector<QVector<float>> {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}
            << QVector<float> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << 1024.0 / 11.0
            << 512.0 / 12.0;
    // One time point has no gap to divide by, so the step is the full width of 1024.
    QTest::newRow("one time point is one full step wide")
            << QVector<QVector<float>> {{4}, {4}} << QVector<float> {8} << 1024.0 << 64.0;
    QTest::newRow("only negative totals are fitted by magnitude")
            << QVector<QVector<float>> {{-4, -1}, {-4, -1}} << QVector<float> {-8, -2} << 1024.0
            << 64.0;
    // The running total goes to -20 and ends at -10. The deeper value sets the scale: 512 / 20 =
    // 25.6.
    QTest::newRow("negative running total deeper than the final one")
            << QVector<QVector<float>> {{-20, 0}, {10, 0}} << QVector<float> {-10, 0} << 1024.0
            << 25.6;
    // The largest magnitude is 0 and cannot be a divisor, so the scale is 1.
    QTest::newRow("all zeros give a flat graph")
            << QVector<QVector<float>> {{0, 0}, {0, 0}} << QVector<float> {0, 0} << 1024.0 << 1.0;
}

void TestDataSet::computeTotals()
{
    QFETCH(QVector<QVector<float>>, layers);
    QFETCH(QVector<float>, totals);
    QFETCH(double, xStep);
    QFETCH(double, yScale);

    DataSet data = makeDataSet(layers);
    double actualXStep = 0.0;
    double actualYScale = 0.0;
    data.computeTotals(actualXStep, actualYScale);

    QCOMPARE(data.totals, totals);
    QCOMPARE(actualXStep, xStep);
    QCOMPARE(actualYScale, yScale);
}

void TestDataSet::computeTotalsStaysFiniteOnOverflow_data()
{
    QTest::addColumn<QVector<QVector<float>>>("layers");
    QTest::addColumn<QVector<float>>("totals");
    // The largest running total, which spans the 512 units of the frame.
    QTest::addColumn<double>("largest");

    // The float constant is widened on purpose: 3e38 written as a double differs slightly from its
    // float value, by more than QCOMPARE tolerates for doubles.
    const double big = 3e38f;
    QTest::newRow("two values near the float maximum")
            << QVector<QVector<float>> {{3e38f}, {3e38f}} << QVector<float> {INFINITY} << 2 * big;
    QTest::newRow("two debts near the float maximum")
            << QVector<QVector<float>> {{-3e38f}, {-3e38f}} << QVector<float> {-INFINITY}
            << 2 * big;
    // The float total stays infinite once 3e38 + 3e38 has overflowed, although the true sum is
    // back at 3e38. The scale follows the peak of 6e38.
    QTest::newRow("running total overflows, then falls back into range")
            << QVector<QVector<float>> {{3e38f}, {3e38f}, {-3e38f}} << QVector<float> {INFINITY}
            << 2 * big;
    QTest::newRow("only the overflowing column is summed in double")
            << QVector<QVector<float>> {{3e38f, 1e38f}, {3e38f, 2e38f}}
            << QVector<float> {INFINITY, 3e38f} << 2 * big;
    // The first column reaches 4e38 and is taller than the 3.2e38 beside it, so its double sum has
    // to take part in finding the largest.
    QTest::newRow("overflowing column sets the scale over a tall ordinary one")
            << QVector<QVector<float>> {{2e38f, 3.2e38f}, {2e38f, 0}}
            << QVector<float> {INFINITY, 3.2e38f} << 2 * double(2e38f);
    QTest::newRow("float maximum in every one of 1000 layers")
            << QVector<QVector<float>>(1000, {FLT_MAX, 0}) << QVector<float> {INFINITY, 0}
            << 1000 * double(FLT_MAX);
}

// The totals may be infinite but the scale must not suffer from it. An infinite largest value
// would make yScale 0, and the last comparison would fail.
void TestDataSet::computeTotalsStaysFiniteOnOverflow()
{
    QFETCH(QVector<QVector<float>>, layers);
    QFETCH(QVector<float>, totals);
    QFETCH(double, largest);

    DataSet data = makeDataSet(layers);
    double actualXStep = 0.0;
    double actualYScale = 0.0;
    data.computeTotals(actualXStep, actualYScale);

    QCOMPARE(data.totals, totals);
    // The scale is tiny, so its reciprocal is compared.
    QCOMPARE(512.0 / actualYScale, largest);
}

void TestDataSet::computeStatisticsOnEmptySet()
{
    DataSet data;
    // Old results must not survive, so two fields are given values that the call has to overwrite.
    data.minFirstIndex = 3;
    data.maxVolatility = 7.0f;
    data.computeStatistics();

    QCOMPARE(data.minFirstIndex, INT_MAX);
    QCOMPARE(data.maxFirstIndex, INT_MIN);
    QCOMPARE(data.minVolatility, FLT_MAX);
    QCOMPARE(data.maxVolatility, FLT_MIN);
    QCOMPARE(data.minSum, FLT_MAX);
    QCOMPARE(data.maxSum, FLT_MIN);
}

// The derived fields are set by hand and do not fit the zero values. The expected ranges therefore
// show that computeStatistics reads these fields and does not work them out again.
void TestDataSet::computeStatisticsRangesAndIndices()
{
    DataSet data = makeDataSet({{0}, {0}, {0}});
    const int firstIndices[] = {4, 1, 7};
    const float volatilities[] = {2.5f, 9.0f, 0.5f};
    const float sums[] = {-3.0f, 12.0f, 40.0f};
    for (int i = 0; i < 3; ++i) {
        data.layers[i].firstIndex = firstIndices[i];
        data.layers[i].volatility = volatilities[i];
        data.layers[i].sum = sums[i];
        // A wrong index in each layer, which the call has to replace with the position in layers.
        data.layers[i].index = 99;
    }
    data.computeStatistics();

    QCOMPARE(data.minFirstIndex, 1);
    QCOMPARE(data.maxFirstIndex, 7);
    QCOMPARE(data.minVolatility, 0.5f);
    QCOMPARE(data.maxVolatility, 9.0f);
    QCOMPARE(data.minSum, -3.0f);
    QCOMPARE(data.maxSum, 40.0f);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(data.layers.at(i).index, i);
}

void TestDataSet::computeStatisticsWithZeroVolatilities()
{
    DataSet data = makeDataSet({{0}, {0}});
    data.computeStatistics();

    QCOMPARE(data.minVolatility, 0.0f);
    // This is FLT_MIN, the start value of the maximum. A volatility or sum of 0 is not larger, so
    // the maximum stays there while the minimum drops to 0.
    QCOMPARE(data.maxVolatility, 1.17549435e-38f);
    QCOMPARE(data.maxSum, 1.17549435e-38f);
}

// A copy taken after a redraw must keep its colours and order when the original is drawn again.
void TestDataSet::copyStaysSnapshotAfterRedraw()
{
    DataSet data = makeDataSet({{1, 2}, {3, 4}, {5, 6}});
    double xStep = 0.0;
    double yScale = 0.0;
    data.computeTotals(xStep, yScale);
    data.resetDrawOrder();
    // qAsConst keeps the loop from detaching the pointer vector. The layers themselves can still
    // be written through the pointers.
    for (Layer *layer : qAsConst(data.drawOrder))
        layer->color = Qt::yellow;
    const DataSet kept = data;

    // The next redraw, as the pipeline runs it: totals, order, a sorter's permutation, colours.
    data.computeTotals(xStep, yScale);
    // Here data has to move to a layer buffer of its own. Otherwise the red below would be painted
    // into the layers of the copy.
    data.resetDrawOrder();
    std::swap(data.drawOrder[0], data.drawOrder[2]);
    for (Layer *layer : qAsConst(data.drawOrder))
        layer->color = Qt::red;

    QCOMPARE(kept.drawOrder.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The copied pointers still lead into the copy's own layers, since the copy keeps the old
        // buffer and data took the new one.
        QCOMPARE(kept.drawOrder.at(i), &kept.layers.at(i));
        QCOMPARE(kept.drawOrder.at(i)->color, QColor(Qt::yellow));
        QCOMPARE(data.layers.at(i).color, QColor(Qt::red));
    }
    // After the swap the first entry is layer 2 of data, at another address than layer 2 of the
    // copy.
    QCOMPARE(data.drawOrder.first(), &data.layers[2]);
    QVERIFY(data.drawOrder.first() != kept.drawOrder.at(2));
}

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
