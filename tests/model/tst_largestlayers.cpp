/*
 * Checks largestLayers, which keeps the layers with the largest sums and adds the others up into
 * one further layer. Small data files written as text go through the real parser, and the reduced
 * set is compared with expected names and values, or with the parse of a second file that spells
 * the result out. Further tests build a set by hand or take generated random data, whose layers
 * are not in name order. Where rounding matters, values are compared as bits, so a sum that is
 * merely close fails.
 */
#include "model/datafileparser.h"
#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/largestlayers.h"
#include "model/layervalues.h"
#include "model/loadreport.h"

#include "loadedcontent.h"

#include <QtTest>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <utility>

namespace {

// The data set that the data file loader reads from text.
DataSet parsed(const QByteArray &text)
{
    DataSet data;
    LoadReport report;
    // qFatal ends the whole test program, so a mistyped file can't pass as an empty data set.
    if (!parseDataFile(text.constData(), text.size(), std::numeric_limits<qint64>::max(), data,
                       report))
        qFatal("not a data file: %s", text.constData());
    return data;
}

const Layer *layerNamed(const DataSet &data, const QString &name)
{
    for (const Layer &layer : data.layers) {
        if (layer.name == name)
            return &layer;
    }
    return nullptr;
}

} // namespace

class tst_LargestLayers : public QObject
{
    Q_OBJECT

private slots:
    void keepsLargestAndAddsTheRest_data();
    void keepsLargestAndAddsTheRest();
    void restDerivedLikeLoadedLayer_data();
    void restDerivedLikeLoadedLayer();
    void atMostLimitLayersUnchanged_data();
    void atMostLimitLayersUnchanged();
    void tiesByNameInGenerationOrder();
    void randomDataRestIsSumOfDropped_data();
    void randomDataRestIsSumOfDropped();
};

// In the files, each line after the header is one time step and each quoted field a name and its
// value. The rows give the limit, the layer names expected in order, and the name and values of
// the added layer.
void tst_LargestLayers::keepsLargestAndAddsTheRest_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QVector<float>>("restValues");

    // The sums are A 3, B 10, C 5 and D 0.75, so A and D go: 1 + 0.5 is 1.5 and 2 + 0.25 is 2.25.
    QTest::newRow("largest sums kept, the others added")
            << QByteArray("#CORVELLA\n"
                          "\"A,1\";\"B,4\";\"C,2\";\"D,0.5\"\n"
                          "\"A,2\";\"B,6\";\"C,3\";\"D,0.25\"\n")
            << 2 << QStringList {"B", "C", "Other"} << "Other" << QVector<float> {1.5f, 2.25f};
    // All three sums are 5, so the names alone decide and C, the last, is dropped.
    QTest::newRow("ties broken by name")
            << QByteArray("#CORVELLA\n"
                          "\"A,2\";\"B,5\";\"C,1\"\n"
                          "\"A,3\";\"B,0\";\"C,4\"\n")
            << 2 << QStringList {"A", "B", "Other"} << "Other" << QVector<float> {1.0f, 4.0f};
    // A's sum is -10. Signed sums count, not magnitudes, or A would be kept first.
    QTest::newRow("negative sums are the smallest")
            << QByteArray("#CORVELLA\n"
                          "\"A,-5\";\"B,1\";\"C,0\"\n"
                          "\"A,-5\";\"B,1\";\"C,0\"\n")
            << 2 << QStringList {"B", "C", "Other"} << "Other" << QVector<float> {-5.0f, -5.0f};
    // 1e8 + 4 rounds to 1e8 in single precision, so the order of the additions shows.
    QTest::newRow("added in single precision in master order")
            << QByteArray("#CORVELLA\n"
                          "\"A,1e9\";\"B,1e8\";\"C,4\";\"D,4\"\n"
                          "\"A,1e9\";\"B,-1e8\"\n")
            << 1 << QStringList {"A", "Other"} << "Other" << QVector<float> {1e8f, -1e8f};
    // The data's own Other is dropped here, 1 + 2 giving 3, yet its name still counts as taken.
    QTest::newRow("named Other (rest) when the data has an Other")
            << QByteArray("#CORVELLA\n"
                          "\"A,9\";\"Other,1\";\"Z,2\"\n")
            << 1 << QStringList {"A", "Other (rest)"} << "Other (rest)" << QVector<float> {3.0f};
    // The new name sorts before "Other (rest)" because a space comes before a closing parenthesis.
    QTest::newRow("named Other (rest 2) when both names are taken")
            << QByteArray("#CORVELLA\n"
                          "\"B,1\";\"Other,5\";\"Other (rest),4\"\n")
            << 2 << QStringList {"Other", "Other (rest 2)", "Other (rest)"} << "Other (rest 2)"
            << QVector<float> {1.0f};
    // Kiwi and Mango make 1 + 2 = 3, and the sum goes between Alpha and Zulu rather than at the
    // end.
    QTest::newRow("placed among the kept layers by name")
            << QByteArray("#CORVELLA\n"
                          "\"Alpha,5\";\"Kiwi,1\";\"Mango,2\";\"Zulu,7\"\n")
            << 2 << QStringList {"Alpha", "Other", "Zulu"} << "Other" << QVector<float> {3.0f};
    QTest::newRow("one layer more than the limit")
            << QByteArray("#CORVELLA\n"
                          "\"A,5\";\"B,1\"\n"
                          "\"A,5\";\"B,2\"\n")
            << 1 << QStringList {"A", "Other"} << "Other" << QVector<float> {1.0f, 2.0f};
    // The drawing's scale needs finite values.
    QTest::newRow("sums beyond the float range kept at the largest float")
            << QByteArray("#CORVELLA\n"
                          "\"A,1e38\";\"B,3e38\";\"C,3e38\"\n"
                          "\"A,1e38\";\"B,-3e38\";\"C,-3e38\"\n")
            << 1 << QStringList {"A", "Other"} << "Other" << QVector<float> {FLT_MAX, -FLT_MAX};
}

void tst_LargestLayers::keepsLargestAndAddsTheRest()
{
    QFETCH(QByteArray, file);
    QFETCH(int, limit);
    QFETCH(QStringList, names);
    QFETCH(QString, rest);
    QFETCH(QVector<float>, restValues);
    const DataSet data = parsed(file);

    const DataSet reduced = largestLayers(data, limit);

    QCOMPARE(namesOf(reduced), names);
    for (int i = 0; i < reduced.layers.size(); ++i) {
        const Layer &layer = reduced.layers.at(i);
        // Indexes must match the positions in the reduced set, not those in the loaded one.
        QCOMPARE(layer.index, i);
        if (layer.name == rest) {
            QCOMPARE(floatBits(layer.values), floatBits(restValues));
            continue;
        }
        // A kept layer is the loaded one as it was.
        const Layer *original = layerNamed(data, layer.name);
        QVERIFY(original);
        // Only the index may differ: in the first row B moves from 1 to 0.
        Layer expected = *original;
        expected.index = i;
        compareLayers(layer, expected);
    }
}

void tst_LargestLayers::restDerivedLikeLoadedLayer_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("limit");
    // The kept layers, and the rest as a layer named on every line from its onset.
    QTest::addColumn<QByteArray>("equivalent");

    // Late starts on the second line with 3. Then -2 + 4 is 2, the fourth line has Later's 1
    // alone, and the fifth names neither, which counts as 0.
    QTest::newRow("rest from the first onset of those it holds, over their gaps")
            << QByteArray("#CORVELLA\n"
                          "\"Big,50\"\n"
                          "\"Big,60\";\"Late,3\"\n"
                          "\"Big,70\";\"Late,-2\";\"Later,4\"\n"
                          "\"Big,40\";\"Later,1\"\n"
                          "\"Big,10\"\n")
            << 1
            << QByteArray("#CORVELLA\n"
                          "\"Big,50\"\n"
                          "\"Big,60\";\"Other,3\"\n"
                          "\"Big,70\";\"Other,2\"\n"
                          "\"Big,40\";\"Other,1\"\n"
                          "\"Big,10\";\"Other,0\"\n");
    // Flat is on the first line only, with 0, and still sets the onset there; Down supplies the -1
    // and -2.
    QTest::newRow("rest without a positive value") << QByteArray("#CORVELLA\n"
                                                                 "\"Big,10\";\"Flat,0\"\n"
                                                                 "\"Big,10\";\"Down,-1\"\n"
                                                                 "\"Big,10\";\"Down,-2\"\n")
                                                   << 1
                                                   << QByteArray("#CORVELLA\n"
                                                                 "\"Big,10\";\"Other,0\"\n"
                                                                 "\"Big,10\";\"Other,-1\"\n"
                                                                 "\"Big,10\";\"Other,-2\"\n");
    // Alpha sums to 24 and Zulu to 27, against 8 for Kiwi and 2 for Other. The last line gives 6 +
    // 1 = 7.
    QTest::newRow("rest between kept layers, named after an existing Other")
            << QByteArray("#CORVELLA\n"
                          "\"Alpha,8\";\"Other,1\";\"Zulu,9\"\n"
                          "\"Alpha,8\";\"Kiwi,2\";\"Zulu,9\"\n"
                          "\"Alpha,8\";\"Kiwi,6\";\"Other,1\";\"Zulu,9\"\n")
            << 2
            << QByteArray("#CORVELLA\n"
                          "\"Alpha,8\";\"Other (rest),1\";\"Zulu,9\"\n"
                          "\"Alpha,8\";\"Other (rest),2\";\"Zulu,9\"\n"
                          "\"Alpha,8\";\"Other (rest),7\";\"Zulu,9\"\n");
}

void tst_LargestLayers::restDerivedLikeLoadedLayer()
{
    QFETCH(QByteArray, file);
    QFETCH(int, limit);
    QFETCH(QByteArray, equivalent);

    // The expected set comes from the same parser, so its derived figures follow the loader's
    // rules and need no copy here.
    compareContent(largestLayers(parsed(file), limit), parsed(equivalent));
}

void tst_LargestLayers::atMostLimitLayersUnchanged_data()
{
    QTest::addColumn<int>("limit");

    QTest::newRow("limit of the layer count") << 3;
    QTest::newRow("limit above the layer count") << 1000;
    // A limit of 0 keeps every layer; it doesn't drop them all.
    QTest::newRow("no limit") << 0;
}

void tst_LargestLayers::atMostLimitLayersUnchanged()
{
    QFETCH(int, limit);
    DataSet data = parsed("#CORVELLA\n"
                          "\"A,1\";\"B,4\"\n"
                          "\"A,2\";\"C,3\"\n");
    // Filled in by hand so that a reduction that lost them would show.
    data.source = QStringLiteral("three.csv");
    data.timeLabels = QStringList {"2001", "2002"};
    data.timeHeader = QStringLiteral("Year");

    const DataSet reduced = largestLayers(data, limit);

    compareContent(reduced, data);
    QCOMPARE(reduced.source, data.source);
    QCOMPARE(reduced.timeLabels, data.timeLabels);
    QCOMPARE(reduced.timeHeader, data.timeHeader);
}

// Random layers are in the order of their generation, which is not the order of their names.
void tst_LargestLayers::tiesByNameInGenerationOrder()
{
    DataSet data;
    data.count = 1;
    data.source = QStringLiteral("<random data>");
    // D leads with 3. B and A tie at 2, and A wins by name though B comes first; B and C then add
    // up to 3.
    for (const auto &[name, value] : {std::pair {"D", 3.0f}, std::pair {"C", 1.0f},
                                      std::pair {"B", 2.0f}, std::pair {"A", 2.0f}}) {
        Layer layer;
        layer.name = QLatin1String(name);
        layer.values.fill(0.0f, 1);
        addLayerValue(layer, layer.values.data(), 0, value);
        data.layers.append(layer);
    }
    data.computeStatistics();

    const DataSet reduced = largestLayers(data, 2);

    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(namesOf(reduced), (QStringList {"D", "A", "Other"}));
    QCOMPARE(reduced.layers.last().values, QVector<float> {3.0f});
    QCOMPARE(reduced.source, data.source);
}

void tst_LargestLayers::randomDataRestIsSumOfDropped_data()
{
    QTest::addColumn<int>("limit");

    // The limits count on 20 generated layers: 1 drops nineteen, 5 drops fifteen and 19 drops one.
    QTest::newRow("one kept") << 1;
    QTest::newRow("a quarter kept") << 5;
    QTest::newRow("one dropped") << 19;
}

// The values are random, so nothing is known ahead. The test reads from the result which names
// were kept, then goes through the full data to work out what the sums, the order and the smallest
// sum must be.
void tst_LargestLayers::randomDataRestIsSumOfDropped()
{
    QFETCH(int, limit);
    DataSet data;
    DataLoader().GenerateRandomData(data);
    QCOMPARE(data.layers.size(), 20);

    const DataSet reduced = largestLayers(data, limit);

    QCOMPARE(reduced.layers.size(), limit + 1);
    // Generated layers keep their order, and the added one follows them all instead of being
    // placed by name.
    const Layer &rest = reduced.layers.last();
    QCOMPARE(rest.name, QStringLiteral("Other"));
    QStringList kept = namesOf(reduced);
    kept.removeLast();
    // Float sums added in the order of the data, because the bit comparison below would notice
    // another order or a wider type.
    QVector<float> sums(data.count, 0.0f);
    QStringList expectedKept;
    float smallestKept = FLT_MAX;
    float largestDropped = -FLT_MAX;
    for (const Layer &layer : qAsConst(data.layers)) {
        if (kept.contains(layer.name)) {
            // Collected in data order, so comparing the lists also shows whether kept layers
            // changed places.
            expectedKept.append(layer.name);
            smallestKept = std::min(smallestKept, layer.sum);
            continue;
        }
        largestDropped = std::max(largestDropped, layer.sum);
        for (int j = 0; j < data.count; ++j)
            sums[j] += layer.values.at(j);
    }
    QCOMPARE(kept, expectedKept);
    QVERIFY2(smallestKept >= largestDropped,
             qPrintable(
                     QStringLiteral("%1 kept, %2 dropped").arg(smallestKept).arg(largestDropped)));
    QCOMPARE(floatBits(rest.values), floatBits(sums));
    // The added layer counts for the smallest sum too; with one dropped layer it is that layer's
    // own sum.
    QCOMPARE(reduced.minSum, std::min(smallestKept, rest.sum));
}

QTEST_APPLESS_MAIN(tst_LargestLayers)
#include "tst_largestlayers.moc"
