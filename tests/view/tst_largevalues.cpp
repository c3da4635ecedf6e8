/*
 * Checks that GraphScene draws data within the float range bit for bit as single-precision totals
 * and scaling would, and that data whose sums leave that range still gives a finite, visible
 * drawing. Each test takes its rows from the matching _data function and runs them through four
 * baselines and two interpolations, with a fresh scene for each pair. The first test lays out a
 * second copy of the data itself and compares outlines and label positions as text. The second has
 * no reference to compare with, so it examines coordinates, scene size and a small rendered image.
 */
#include "../drawingchecks.h"
#include "../plainstream.h"
#include "strategies/graphlayouter.h"
#include "view/graphscene.h"
#include "viewtesthelpers.h"

#include <QImage>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtTest>

#include <cfloat>
#include <cmath>

namespace {

// The scale of the single-precision pipeline: float running totals, the largest of them
// spanning 512 units, negative-only data fitted by magnitude, all zeros flat.
double singlePrecisionScale(const DataSet &data)
{
    QVector<float> totals(data.count, 0.0f);
    // Stays at DBL_MIN when no total rises above zero, which is how the negative-only and all-zero
    // cases are told apart below.
    double largest = DBL_MIN;
    double largestMagnitude = 0.0;
    for (const Layer &layer : data.layers) {
        for (int i = 0; i < layer.values.size(); ++i) {
            // The sum is rounded to float after each layer; adding in double would change the last
            // bits and with them the scale.
            totals[i] += layer.values.at(i);
            // Partial sums count, not just the final ones: 3 followed by -5 ends at -2, but the
            // largest is 3 and the scale 512 / 3.
            largest = std::max(largest, double(totals.at(i)));
            largestMagnitude = std::max(largestMagnitude, std::abs(double(totals.at(i))));
        }
    }
    if (largest > DBL_MIN)
        return 512.0 / largest;
    // Layers of -2 and -3 reach a magnitude of 5, so the scale is 512 / 5 = 102.4.
    if (largestMagnitude > 0.0 && std::isfinite(largestMagnitude))
        return 512.0 / largestMagnitude;
    return 1.0;
}

// The Stream baseline in its plain single-precision form.
class SinglePrecisionStream : public GraphLayouter
{
public:
    QString name() const override { return QStringLiteral("plain Stream"); }

    void computeBaseline(DataSet &data, QVector<double> &baseline) override
    {
        baseline = plainStreamBaseline(data);
    }
};

// Every element of an outline, written so that any difference in any bit shows.
QString outlineText(const QPainterPath &path)
{
    // Seventeen significant digits are enough to tell any two different finite doubles apart, and
    // the element type separates a move from a line to the same point.
    QString text;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        text += QStringLiteral("%1 %2 %3\n")
                        .arg(int(e.type))
                        .arg(e.x, 0, 'g', 17)
                        .arg(e.y, 0, 'g', 17);
    }
    return text;
}

DataSet randomData(quint32 seed, double magnitude, double negativeShare)
{
    // A fixed seed gives the same data on each run, so a failing row can be reproduced.
    QRandomGenerator random(seed);
    QVector<Series> series;
    for (int k = 0; k < 25; ++k) {
        QVector<float> values(30, 0.0f);
        for (float &v : values) {
            if (random.generateDouble() < 0.3)
                continue; // gaps, so layers start and end at different points
            v = float(magnitude * random.generateDouble());
            // generateDouble() lies in [0, 1), so a share of 0.0 negates nothing and a share of
            // 1.0 negates every value.
            if (random.generateDouble() < negativeShare)
                v = -v;
        }
        series.append({QStringLiteral("Layer %1").arg(k), values});
    }
    return makeDataSet(series);
}

// Draws a copy of data with a baseline and interpolation, labels on, into scene.
DataSet drawWith(GraphScene &scene, const DataSet &data, int baseline, int interpolation)
{
    scene.setLayouter(scene.layouters().at(baseline));
    scene.setInterpolation(interpolation);
    // Work on a copy, so that the caller can draw the same untouched data again with the next
    // combination.
    DataSet drawn = data;
    scene.redraw(drawn);
    return drawn;
}

QVector<float> repeated(float value, int count)
{
    return QVector<float>(count, value);
}

} // namespace

class tst_LargeValues : public QObject
{
    Q_OBJECT

private slots:
    void ordinaryDataDrawsAsInSinglePrecision_data();
    void ordinaryDataDrawsAsInSinglePrecision();
    void overflowingDataDrawsFiniteAndVisible_data();
    void overflowingDataDrawsFiniteAndVisible();
};

void tst_LargeValues::ordinaryDataDrawsAsInSinglePrecision_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<double>("magnitude");
    QTest::addColumn<double>("negativeShare");

    QTest::newRow("amounts up to a thousand") << 1u << 1000.0 << 0.0;
    QTest::newRow("box-office amounts up to a billion") << 2u << 1e9 << 0.0;
    QTest::newRow("mixed signs") << 3u << 1e6 << 0.4;
    // Leaves no total above zero, so the reference scale comes from the largest magnitude.
    QTest::newRow("all negative") << 4u << 100.0 << 1.0;
    QTest::newRow("tiny values") << 5u << 1e-30 << 0.0;
    // 25 layers of at most 1.3e37 add up to at most 3.25e38, just below the float maximum of about
    // 3.4e38.
    QTest::newRow("totals close to the float maximum") << 6u << 1.3e37 << 0.0;
}

void tst_LargeValues::ordinaryDataDrawsAsInSinglePrecision()
{
    QFETCH(quint32, seed);
    QFETCH(double, magnitude);
    QFETCH(double, negativeShare);
    const DataSet data = randomData(seed, magnitude, negativeShare);
    SinglePrecisionStream plainStream;

    for (int baseline = 0; baseline < 4; ++baseline) {
        for (int interpolation = 0; interpolation < 2; ++interpolation) {
            GraphScene scene;
            const DataSet drawn = drawWith(scene, data, baseline, interpolation);

            DataSet plain = data;
            plain.resetDrawOrder();
            // Needs more than one time point, or this divides by zero; the random series have 30
            // values each.
            const double xStep = 1024.0 / (plain.count - 1);
            // Only Stream is replaced by its plain form. The other baselines reuse the scene's own
            // layouter, so for them the comparison is about the scale, step and order it is given.
            GraphLayouter *layouter = baseline == 3 ? &plainStream : scene.layouters().at(baseline);
            layouter->layout(plain, interpolation, xStep, singlePrecisionScale(plain));

            for (int k = 0; k < data.layers.size(); ++k) {
                const QByteArray where = QStringLiteral("%1, interpolation %2, %3")
                                                 .arg(scene.layouters().at(baseline)->name())
                                                 .arg(interpolation)
                                                 .arg(data.layers.at(k).name)
                                                 .toUtf8();
                // Two empty outlines would compare equal, so make sure that something was drawn
                // first.
                QVERIFY2(drawn.layers.at(k).path.elementCount() > 1, where);
                QCOMPARE(outlineText(drawn.layers.at(k).path),
                         outlineText(plain.layers.at(k).path));
                // Wrapping the point in a path gives a single element, which lets outlineText
                // compare it just as strictly.
                QCOMPARE(outlineText(QPainterPath(drawn.layers.at(k).labelPos)),
                         outlineText(QPainterPath(plain.layers.at(k).labelPos)));
            }
        }
    }
}

void tst_LargeValues::overflowingDataDrawsFiniteAndVisible_data()
{
    QTest::addColumn<QVector<Series>>("series");

    // Each value fits in a float, but the second layer already takes the total to about 6.8e38.
    QTest::newRow("two layers at the float maximum")
            << QVector<Series> {{"A", repeated(FLT_MAX, 6)}, {"B", repeated(FLT_MAX, 6)}};
    QVector<Series> many;
    for (int k = 0; k < 50; ++k)
        many.append({QStringLiteral("L%1").arg(k), {3e38f, 2e38f + k * 1e36f, 3.4e38f, 1e38f}});
    QTest::newRow("50 layers near the float maximum") << many;
    QTest::newRow("large debts") << QVector<Series> {
            {"A", repeated(-3e38f, 5)}, {"B", repeated(-3e38f, 5)}, {"C", repeated(-3e38f, 5)}};
    // Added in the order listed, these totals stay within 3e38 either way, while the magnitudes in
    // each column sum to 9e38.
    QTest::newRow("alternating signs near the maximum")
            << QVector<Series> {{"A", {3e38f, -3e38f, 3e38f, -3e38f}},
                                {"B", {-3e38f, 3e38f, -3e38f, 3e38f}},
                                {"C", {3e38f, 3e38f, -3e38f, -3e38f}}};
    // The third column totals 6e38 beside totals of 2, 4 and 8, so the rest is flat next to one
    // peak.
    QTest::newRow("one overflowing column among ordinary ones")
            << QVector<Series> {{"A", {1, 2, 3e38f, 4}}, {"B", {1, 2, 3e38f, 4}}};
}

void tst_LargeValues::overflowingDataDrawsFiniteAndVisible()
{
    QFETCH(QVector<Series>, series);
    const DataSet data = makeDataSet(series);

    for (int baseline = 0; baseline < 4; ++baseline) {
        for (int interpolation = 0; interpolation < 2; ++interpolation) {
            GraphScene scene;
            drawWith(scene, data, baseline, interpolation);
            const QByteArray where = QStringLiteral("%1, interpolation %2")
                                             .arg(scene.layouters().at(baseline)->name())
                                             .arg(interpolation)
                                             .toUtf8();

            // An empty text means that no such coordinate was found; otherwise it opens the
            // failure message.
            const QString nonFinite = nonFiniteCoordinate(scene, scene.lastDrawnData());
            QVERIFY2(nonFinite.isEmpty(), qPrintable(nonFinite + QStringLiteral(" with ") + where));
            const QRectF drawing = scene.sceneRect();
            // As wide as ever, and tall enough to see each layer, not a flat line.
            QVERIFY2(drawing.width() >= 1024.0, where);
            // An eighth of the 512 units that the reference scale aims for.
            QVERIFY2(drawing.height() >= 64.0, where);
            const QImage image = scene.renderToImage(64, 32, false);
            // At least 204 of the 2048 pixels must be opaque, so finite coordinates that paint
            // next to nothing still fail.
            QVERIFY2(opaquePixelCount(image) >= 64 * 32 / 10, where);
        }
    }
}

QTEST_MAIN(tst_LargeValues)
#include "tst_largevalues.moc"
