/*
 * Tests the random data that DataLoader generates: the shape of the data set, the attributes
 * derived for each layer, and how the sequence of generations repeats. The tests fill a DataSet
 * through GenerateRandomData and recompute the attributes from the values. A loader carries state
 * from one generation to the next, so the tests differ in whether they keep one loader or make a
 * new one.
 */
#include "model/dataset.h"
#include "model/fileloader.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

// A generated value is either 0 or at least this large.
const float threshold = 100000.0f;
const float largestValue = 100000000.0f; // five bumps of at most 20000000 each

// Values are compared exactly, the single floats with QCOMPARE's tolerance. The sizes come first
// because the loop indexes both lists. A failing QCOMPARE leaves only this function, not the test
// that called it.
void compareGenerations(const DataSet &actual, const DataSet &expected)
{
    QCOMPARE(actual.layers.size(), expected.layers.size());
    for (int i = 0; i < actual.layers.size(); ++i) {
        const Layer &a = actual.layers.at(i);
        const Layer &e = expected.layers.at(i);
        QCOMPARE(a.values, e.values);
        QCOMPARE(a.firstIndex, e.firstIndex);
        QCOMPARE(a.lastIndex, e.lastIndex);
        QCOMPARE(a.volatility, e.volatility);
        QCOMPARE(a.sum, e.sum);
    }
}

// Walks the layers of a, so b must have at least as many; callers compare the sizes first.
bool sameValues(const DataSet &a, const DataSet &b)
{
    for (int i = 0; i < a.layers.size(); ++i) {
        if (a.layers.at(i).values != b.layers.at(i).values)
            return false;
    }
    return true;
}

} // namespace

class TestRandomData : public QObject
{
    Q_OBJECT

private slots:
    void fillsTwentyNamedLayers();
    void replacesPreviousContent();
    void layerInvariants_data();
    void layerInvariants();
    void rangesBracketEveryLayer();
    void firstGenerationRepeats();
    void secondGenerationDiffers();
};

void TestRandomData::fillsTwentyNamedLayers()
{
    DataLoader loader;
    DataSet data;
    loader.GenerateRandomData(data);

    QCOMPARE(data.count, 12);
    QCOMPARE(data.source, QStringLiteral("<random data>"));
    QCOMPARE(data.layers.size(), 20);
    for (int i = 0; i < 20; ++i) {
        const Layer &layer = data.layers.at(i);
        QCOMPARE(layer.name, QStringLiteral("Layer #%1").arg(i));
        QCOMPARE(layer.index, i);
        QCOMPARE(layer.values.size(), 12);
        // Color, path and label position keep their defaults, as generating data does not lay out
        // or paint a layer.
        QVERIFY(!layer.color.isValid());
        QVERIFY(layer.path.isEmpty());
        QCOMPARE(layer.labelPos, QPointF(0, 0));
    }
}

void TestRandomData::replacesPreviousContent()
{
    DataLoader loader;
    DataSet data;
    data.count = 3;
    data.source = QStringLiteral("file.dat");
    data.layers.append(Layer());
    data.totals = {1.0f, 2.0f, 3.0f};
    data.resetDrawOrder();
    // Copied before the layers are replaced. Only the addresses are compared below, and the
    // pointers are not followed.
    const QList<Layer *> drawOrder = data.drawOrder;

    loader.GenerateRandomData(data);

    QCOMPARE(data.count, 12);
    QCOMPARE(data.source, QStringLiteral("<random data>"));
    QCOMPARE(data.layers.size(), 20);
    // Totals and draw order are left alone: three totals remain although there are now 12 time
    // points, so both still belong to the old content.
    QCOMPARE(data.totals, QVector<float>({1.0f, 2.0f, 3.0f}));
    QCOMPARE(data.drawOrder, drawOrder);
}

void TestRandomData::layerInvariants_data()
{
    QTest::addColumn<int>("generations");

    // Later generations continue the loader's sequence and so check the same rules on other
    // numbers.
    QTest::newRow("first generation") << 1;
    QTest::newRow("second generation") << 2;
    QTest::newRow("tenth generation") << 10;
}

void TestRandomData::layerInvariants()
{
    QFETCH(int, generations);

    DataLoader loader;
    DataSet data;
    for (int g = 0; g < generations; ++g)
        loader.GenerateRandomData(data);

    for (const Layer &layer : qAsConst(data.layers)) {
        const QByteArray which = layer.name.toUtf8();
        const QVector<float> &values = layer.values;
        // Every layer must have at least one value other than 0, with firstIndex and lastIndex on
        // the outermost ones. Zeros may still lie between them.
        QVERIFY2(layer.firstIndex >= 0, which);
        QVERIFY2(layer.firstIndex <= layer.lastIndex, which);
        QVERIFY2(layer.lastIndex < 12, which);
        QVERIFY2(values.at(layer.firstIndex) >= threshold, which);
        QVERIFY2(values.at(layer.lastIndex) >= threshold, which);

        float largest = 0.0f;
        int largestAt = -1;
        float sum = 0.0f;
        float volatility = 0.0f;
        for (int i = 0; i < values.size(); ++i) {
            const float v = values.at(i);
            QVERIFY2(v == 0.0f || (v >= threshold && v <= largestValue), which);
            if (i < layer.firstIndex || i > layer.lastIndex)
                QVERIFY2(v == 0.0f, which);
            // Skipping zeros leaves a fall to 0 out of the volatility, while a rise from 0 counts.
            // The values 0, 300000, 500000, 0 give a volatility of 300000, a sum of 800000 and the
            // maximum at index 2.
            if (v == 0.0f)
                continue;
            // With a strict comparison, the first of several equal maxima gives maxIndex.
            if (v > largest) {
                largest = v;
                largestAt = i;
            }
            sum += v;
            // The first time point has no predecessor to differ from.
            if (i > 0)
                volatility = std::max(volatility, std::abs(v - values.at(i - 1)));
        }
        QCOMPARE(layer.maxValue, largest);
        QCOMPARE(layer.maxIndex, largestAt);
        QCOMPARE(layer.sum, sum);
        QCOMPARE(layer.volatility, volatility);
    }
}

void TestRandomData::rangesBracketEveryLayer()
{
    DataLoader loader;
    DataSet data;
    loader.GenerateRandomData(data);

    QVERIFY(data.minFirstIndex <= data.maxFirstIndex);
    for (const Layer &layer : qAsConst(data.layers)) {
        QVERIFY(data.minFirstIndex <= layer.firstIndex && layer.firstIndex <= data.maxFirstIndex);
        QVERIFY(data.minVolatility <= layer.volatility && layer.volatility <= data.maxVolatility);
        QVERIFY(data.minSum <= layer.sum && layer.sum <= data.maxSum);
    }
    const auto bySum = [](const Layer &a, const Layer &b) { return a.sum < b.sum; };
    // The loop above would also accept a range that is too wide; for the sums the bounds must be
    // met exactly.
    QCOMPARE(data.minSum, std::min_element(data.layers.cbegin(), data.layers.cend(), bySum)->sum);
    QCOMPARE(data.maxSum, std::max_element(data.layers.cbegin(), data.layers.cend(), bySum)->sum);
}

void TestRandomData::firstGenerationRepeats()
{
    DataSet first;
    DataLoader(nullptr).GenerateRandomData(first);

    // Other draws in between must not matter: every loader starts the sequence afresh.
    for (int i = 0; i < 7; ++i)
        rand();
    DataSet again;
    DataLoader(nullptr).GenerateRandomData(again);

    compareGenerations(again, first);
}

void TestRandomData::secondGenerationDiffers()
{
    DataLoader loader;
    DataSet first;
    loader.GenerateRandomData(first);
    DataSet second;
    loader.GenerateRandomData(second);

    // Needed before sameValues, which indexes both lists by the size of one.
    QCOMPARE(second.layers.size(), first.layers.size());
    QVERIFY(!sameValues(second, first));
}

QTEST_GUILESS_MAIN(TestRandomData)
#include "tst_randomdata.moc"
