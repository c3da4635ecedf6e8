/*
 * Checks the drawing orders that the three sorters produce, read from the bottom layer to the top
 * one. A sorter first orders the layers by the attribute passed to sort and then arranges the
 * result in its own way. OnTop leaves the pre-sorted order as it is, so the tests of the pre-sort
 * itself use it, while the InsideOut and Weighted tests start from layers whose onsets fix the
 * pre-sorted order. Names such as a0 give a layer's place in that order, not in the master order.
 */
#include "strategies/insideoutgraphsorter.h"
#include "strategies/ontopgraphsorter.h"
#include "strategies/weightedgraphsorter.h"
#include "testlayers.h"

#include <QtTest>

#include <limits>

namespace {

// Layers a0, a1, … whose onsets put them in that order under "OnsetTime asc", listed in
// master order from the last to the first so that the pre-sort has something to do.
void fillPreSorted(DataSet &data, const QVector<float> &sums)
{
    QVector<Layer> layers;
    for (int i = 0; i < sums.size(); ++i) {
        Layer layer;
        layer.name = QStringLiteral("a%1").arg(i);
        layer.values = {0.0f};
        layer.firstIndex = i;
        layer.lastIndex = i;
        layer.sum = sums.at(i);
        // Prepending makes the master order the reverse of the onsets, so data.layers[0] is the
        // layer with the highest number.
        layers.prepend(layer);
    }
    fillDataSet(data, layers);
}

QStringList names(const QString &spaced)
{
    // Without skipping empty parts, a text with no names would become a list holding one empty
    // name instead of an empty list.
    return spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestGraphSorter : public QObject
{
    Q_OBJECT

private slots:
    void namedStrategy_data();
    void namedStrategy();
    void preSort_data();
    void preSort();
    void equalKeys();
    void insideOut_data();
    void insideOut();
    void insideOutMatchesMovingOneByOne_data();
    void insideOutMatchesMovingOneByOne();
    void weighted_data();
    void weighted();
    void strategyWithoutPreSort_data();
    void strategyWithoutPreSort();
};

void TestGraphSorter::namedStrategy_data()
{
    QTest::addColumn<QString>("expectedName");
    QTest::newRow("OnTop") << QStringLiteral("OnTop");
    QTest::newRow("InsideOut") << QStringLiteral("InsideOut");
    QTest::newRow("Weighted") << QStringLiteral("Weighted");
}

void TestGraphSorter::namedStrategy()
{
    QFETCH(QString, expectedName);
    QObject parent;
    // The local parent deletes the sorters when the function ends, also when a failing check
    // returns early.
    const QList<QObject *> sorters {new OnTopGraphSorter(&parent),
                                    new InsideOutGraphSorter(&parent),
                                    new WeightedGraphSorter(&parent)};

    QObject *found = nullptr;
    for (QObject *sorter : sorters) {
        QCOMPARE(sorter->parent(), &parent);
        QVERIFY(qobject_cast<GraphSorter *>(sorter));
        const INamedObject *named = qobject_cast<INamedObject *>(sorter);
        QVERIFY(named);
        if (named->name() == expectedName)
            found = sorter;
    }
    QVERIFY(found);
    // Looks the interface up by its identifier string, which has to stay the same as the one
    // declared for INamedObject.
    QVERIFY(found->qt_metacast("Corvella.INamedObject"));
    // A sorter must not put helper objects of its own under the parent it is given.
    QCOMPARE(parent.children().size(), 3);
}

void TestGraphSorter::preSort_data()
{
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QString>("expected");
    // Master order: early (onset 0, volatility 5), late (3, 1), middle (1, 9).
    QTest::newRow("onset ascending") << 0 << "early middle late";
    QTest::newRow("onset descending") << 1 << "late middle early";
    QTest::newRow("volatility ascending") << 2 << "late early middle";
    QTest::newRow("volatility descending") << 3 << "middle early late";
    // Attributes outside 0 to 3 are allowed and mean no pre-sort.
    QTest::newRow("attribute 4 keeps master order") << 4 << "early late middle";
    QTest::newRow("negative attribute keeps master order") << -1 << "early late middle";
}

void TestGraphSorter::preSort()
{
    QFETCH(int, attribute);
    QFETCH(QString, expected);
    QVector<Layer> layers;
    const QList<std::tuple<const char *, int, float>> attributes {
            {"early", 0, 5.0f}, {"late", 3, 1.0f}, {"middle", 1, 9.0f}};
    for (const auto &[name, onset, volatility] : attributes) {
        Layer layer;
        layer.name = QString::fromLatin1(name);
        layer.firstIndex = onset;
        layer.volatility = volatility;
        layers.append(layer);
    }
    DataSet data;
    fillDataSet(data, layers);

    OnTopGraphSorter().sort(data, attribute);

    QCOMPARE(namesInDrawOrder(data), names(expected));
}

// Layers with the same onset may come in either order, but each comes exactly once.
void TestGraphSorter::equalKeys()
{
    DataSet data;
    fillPreSorted(data, {1, 1, 1});
    // Master order is a2, a1, a0, so a2 and a1 now share onset 1 and a0 alone comes first.
    data.layers[0].firstIndex = 1;
    data.layers[1].firstIndex = 1;
    data.layers[2].firstIndex = 0;

    OnTopGraphSorter().sort(data, 0);

    QStringList order = namesInDrawOrder(data);
    QCOMPARE(order.takeFirst(), QStringLiteral("a0"));
    // Sorting the remaining names makes the check independent of how the tie was broken, while a
    // lost or doubled layer still fails it.
    order.sort();
    QCOMPARE(order, names("a1 a2"));
}

void TestGraphSorter::insideOut_data()
{
    QTest::addColumn<int>("layerCount");
    QTest::addColumn<QString>("expected");
    // The first pre-sorted layer is the core; after it the odd ones go on top and the even ones to
    // the bottom, in turn.
    QTest::newRow("five layers") << 5 << "a4 a2 a0 a1 a3";
    QTest::newRow("four layers") << 4 << "a2 a0 a1 a3";
    QTest::newRow("two layers") << 2 << "a0 a1";
    QTest::newRow("one layer") << 1 << "a0";
    QTest::newRow("no layers") << 0 << "";
}

void TestGraphSorter::insideOut()
{
    QFETCH(int, layerCount);
    QFETCH(QString, expected);
    DataSet data;
    fillPreSorted(data, QVector<float>(layerCount, 1.0f));

    InsideOutGraphSorter().sort(data, 0);

    QCOMPARE(namesInDrawOrder(data), names(expected));
}

void TestGraphSorter::insideOutMatchesMovingOneByOne_data()
{
    QTest::addColumn<int>("layerCount");
    QTest::newRow("three layers") << 3;
    QTest::newRow("seven layers") << 7;
    QTest::newRow("ten layers") << 10;
    QTest::newRow("33 layers") << 33;
    QTest::newRow("100 layers") << 100;
}

// The arrangement as first described: each layer in turn moved to the bottom or the top.
void TestGraphSorter::insideOutMatchesMovingOneByOne()
{
    QFETCH(int, layerCount);
    DataSet data;
    fillPreSorted(data, QVector<float>(layerCount, 1.0f));
    QStringList expected;
    for (int i = 0; i < layerCount; ++i)
        expected.append(QStringLiteral("a%1").arg(i));
    // Position i is where the next unplaced layer stands. For three layers: a0 stays at the bottom
    // and i becomes 1, a1 goes to the top giving a0 a2 a1, then a2 moves from position 1 to the
    // bottom, giving a2 a0 a1.
    for (int i = 0, j = 0; j < layerCount; ++j) {
        if (j % 2 == 0)
            expected.move(i++, 0);
        else
            expected.move(i, layerCount - 1);
    }

    InsideOutGraphSorter().sort(data, 0);

    QCOMPARE(namesInDrawOrder(data), expected);
}

void TestGraphSorter::weighted_data()
{
    QTest::addColumn<QVector<float>>("sums");
    QTest::addColumn<QString>("expected");
    // The rows follow one rule: a layer goes to the side with the smaller weight so far, and on
    // top if both are equal. Here a0 puts 5 on top, a1 and a2 bring the bottom to 3 and 7, a3
    // brings the top to 7, and the tie puts a4 on top.
    QTest::newRow("sums 5 3 4 2 1") << QVector<float> {5, 3, 4, 2, 1} << "a2 a1 a0 a3 a4";
    // Weights are whole numbers with the fraction cut off, so these sums all weigh 0 and each
    // layer meets a tie, which puts it on top.
    QTest::newRow("sums below one") << QVector<float> {0.9f, 0.5f, 0.99f, 0.1f} << "a0 a1 a2 a3";
    QTest::newRow("sums of 1.5") << QVector<float> {1.5f, 1.5f, 1.5f, 1.5f, 1.5f}
                                 << "a3 a1 a0 a2 a4";
    // Beyond 32-bit weights: the first layer alone passes 2^31.
    QTest::newRow("sums 5 3 4 2 1 in half-billions")
            << QVector<float> {2.5e9f, 1.5e9f, 2e9f, 1e9f, 5e8f} << "a2 a1 a0 a3 a4";
    // Equal weights tie before every even layer, so even ones go on top and odd ones below. Each
    // side reaches 15 * 3e8 = 4.5e9, past 32 bits, although a single layer would fit.
    QStringList alternating;
    for (int i = 0; i < 30; ++i) {
        if (i % 2 == 0)
            alternating.append(QStringLiteral("a%1").arg(i));
        else
            alternating.prepend(QStringLiteral("a%1").arg(i));
    }
    QTest::newRow("thirty layers of three hundred million")
            << QVector<float>(30, 3e8f) << alternating.join(QLatin1Char(' '));
    // The two huge layers have to balance each other, so that a2 and a3 both meet a tie and go on
    // top.
    QTest::newRow("sums beyond the 64-bit range")
            << QVector<float> {1e30f, 1e30f, 1.0f, 1.0f} << "a1 a0 a2 a3";
    QTest::newRow("infinite sum") << QVector<float> {std::numeric_limits<float>::infinity(), 1.0f,
                                                     1.0f}
                                  << "a2 a1 a0";
    // A negative sum makes its side lighter: the bottom goes from 0 to -4 and then -3, stays under
    // the 2 on top, and so takes a3 as well.
    QTest::newRow("negative sum") << QVector<float> {2.0f, -4.0f, 1.0f, 5.0f} << "a3 a2 a1 a0";
}

void TestGraphSorter::weighted()
{
    QFETCH(QVector<float>, sums);
    QFETCH(QString, expected);
    DataSet data;
    fillPreSorted(data, sums);

    WeightedGraphSorter().sort(data, 0);

    QCOMPARE(namesInDrawOrder(data), names(expected));
}

void TestGraphSorter::strategyWithoutPreSort_data()
{
    QTest::addColumn<int>("strategy");
    QTest::addColumn<QString>("expected");
    // Master order a4 a3 a2 a1 a0, all sums 1.5.
    QTest::newRow("OnTop") << 0 << "a4 a3 a2 a1 a0";
    // The arrangement now starts from the master order, with a4 as the core, a3 and a1 above it
    // and a2 and a0 below.
    QTest::newRow("InsideOut") << 1 << "a0 a2 a4 a3 a1";
    QTest::newRow("Weighted") << 2 << "a1 a3 a4 a2 a0";
}

void TestGraphSorter::strategyWithoutPreSort()
{
    QFETCH(int, strategy);
    QFETCH(QString, expected);
    QObject parent;
    // The strategy column of the rows is an index into this list, so its order has to match them.
    const QList<GraphSorter *> sorters {new OnTopGraphSorter(&parent),
                                        new InsideOutGraphSorter(&parent),
                                        new WeightedGraphSorter(&parent)};
    DataSet data;
    fillPreSorted(data, QVector<float>(5, 1.5f));

    sorters.at(strategy)->sort(data, 7);

    QCOMPARE(namesInDrawOrder(data), names(expected));
}

QTEST_MAIN(TestGraphSorter)
#include "tst_graphsorter.moc"
