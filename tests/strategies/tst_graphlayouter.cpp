/*
 * Checks how strategies built on GraphLayouter turn the layers of a DataSet into painter paths and
 * label positions. A test builds layers with layerFromValues and fillDataSet, calls layout with an
 * interpolation, an x step and a y scale, then reads path and labelPos back from the same layers.
 * Scene y grows downwards, so a height v in data units is expected at -(v × yScale). An outline is
 * expected as two subpaths: the top edge from left to right, then the bottom edge from right to
 * left.
 */
#include "strategies/minwigglegraphlayouter.h"
#include "strategies/stackgraphlayouter.h"
#include "strategies/streamgraphlayouter.h"
#include "strategies/themerivergraphlayouter.h"
#include "testlayers.h"

#include <QPainterPath>
#include <QtTest>

#include <memory>

namespace {

// Adding 0.0 turns -0.0 into 0.0, so that y = -(0 × yScale) reads as 0.
QString number(double v)
{
    return QString::number(v + 0.0, 'g', 12);
}

QString point(double x, double y)
{
    return number(x) + QLatin1Char(',') + number(y);
}

// One token per drawing command: "M x,y", "L x,y" or "C c1 c2 end".
QString describe(const QPainterPath &path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            parts << QStringLiteral("M ") + point(e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            parts << QStringLiteral("L ") + point(e.x, e.y);
            break;
        case QPainterPath::CurveToElement: {
            // A curve takes up three elements: the first control point, then two data elements
            // with the second control point and the end. Both are read ahead here and skipped
            // below, after which the loop's own ++i reaches the next command.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            parts << QStringLiteral("C %1 %2 %3")
                             .arg(point(e.x, e.y), point(c2.x, c2.y), point(end.x, end.y));
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            parts << QStringLiteral("?");
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Stands in for a strategy: hands out a fixed baseline and counts how it is asked.
class FixedBaselineLayouter : public GraphLayouter
{
public:
    explicit FixedBaselineLayouter(QVector<double> baseline)
        : fixed(std::move(baseline))
    { }

    QString name() const override { return QStringLiteral("Fixed"); }
    void computeBaseline(DataSet &, QVector<double> &baseline) override
    {
        ++calls;
        // Has to be read before the assignment below, which would hide what the caller passed in.
        baselineWasEmpty = baseline.isEmpty();
        baseline = fixed;
    }

    QVector<double> fixed;
    int calls = 0;
    bool baselineWasEmpty = false;
};

} // namespace

class TestGraphLayouter : public QObject
{
    Q_OBJECT

private slots:
    void namedStrategy_data();
    void namedStrategy();
    void workedExample();
    void baselineAskedOnce();
    void labelAnchor_data();
    void labelAnchor();
    void labelKeptOutsideRange_data();
    void labelKeptOutsideRange();
    void segment_data();
    void segment();
    void verticalSides_data();
    void verticalSides();
    void unknownInterpolation();
    void taperedEnds();
    void brokenRangeSkipped_data();
    void brokenRangeSkipped();
};

void TestGraphLayouter::namedStrategy_data()
{
    QTest::addColumn<QString>("expectedName");
    QTest::newRow("Stacked") << QStringLiteral("Stacked");
    QTest::newRow("ThemeRiver") << QStringLiteral("ThemeRiver");
    QTest::newRow("MinWiggle") << QStringLiteral("MinWiggle");
    QTest::newRow("Stream") << QStringLiteral("Stream");
}

void TestGraphLayouter::namedStrategy()
{
    QFETCH(QString, expectedName);
    QObject parent;
    // The parent owns the four objects and deletes them when it leaves scope, also when a failing
    // check returns early.
    const QList<QObject *> layouters {
            new StackGraphLayouter(&parent), new ThemeRiverGraphLayouter(&parent),
            new MinWiggleGraphLayouter(&parent), new StreamGraphLayouter(&parent)};

    QObject *found = nullptr;
    for (QObject *layouter : layouters) {
        QCOMPARE(layouter->parent(), &parent);
        QVERIFY(qobject_cast<GraphLayouter *>(layouter));
        // The cast gives null for an object that does not report this interface, so the check
        // below ends the test before name() is called.
        const INamedObject *named = qobject_cast<INamedObject *>(layouter);
        QVERIFY(named);
        if (named->name() == expectedName)
            found = layouter;
    }
    QVERIFY(found);
    QVERIFY(found->qt_metacast("Corvella.INamedObject"));
    QCOMPARE(parent.children().size(), 4);
}

// Two layers on a zero baseline, drawn with straight segments.
void TestGraphLayouter::workedExample()
{
    DataSet data;
    fillDataSet(data,
                {layerFromValues("A", {0, 2, 4, 2, 0}), layerFromValues("B", {1, 1, 0, 0, 0})});
    const Layer &a = data.layers.at(0);
    const Layer &b = data.layers.at(1);
    // The first and last index enclose the values above zero. The outlines below reach one index
    // further on a side where the time axis has one: 0 to 4 for A, 0 to 2 for B.
    QCOMPARE(a.firstIndex, 1);
    QCOMPARE(a.lastIndex, 3);
    QCOMPARE(a.maxIndex, 2);
    QCOMPARE(b.firstIndex, 0);
    QCOMPARE(b.lastIndex, 1);
    QCOMPARE(b.maxIndex, 0);

    StackGraphLayouter layouter;
    layouter.layout(data, 1, 256.0, 128.0);

    QCOMPARE(describe(a.path),
             QStringLiteral("M 0,0 L 256,-256 L 512,-512 L 768,-256 L 1024,0 "
                            "M 1024,0 L 768,0 L 512,0 L 256,0 L 0,0"));
    QCOMPARE(a.labelPos, QPointF(512, -256));
    // B lies on A: at index 1 its bottom is at 2 × 128 = 256 and its top at (2 + 1) × 128 = 384.
    // At index 2 it has no thickness and meets A's top at 512. No index precedes 0, so the left
    // end is a vertical side.
    QCOMPARE(describe(b.path),
             QStringLiteral("M 0,0 L 0,-128 L 256,-384 L 512,-512 "
                            "M 512,-512 L 256,-256 L 0,0"));
    // B peaks on the edge of the drawing, so its label moves half a step inwards, to 256 / 2 =
    // 128.
    QCOMPARE(b.labelPos, QPointF(128, -64));
}

void TestGraphLayouter::baselineAskedOnce()
{
    DataSet data;
    fillDataSet(data, {layerFromValues("A", {1, 3})});
    FixedBaselineLayouter layouter({2.0, -1.0});

    layouter.layout(data, 1, 10.0, 1.0);

    QCOMPARE(layouter.calls, 1);
    QVERIFY(layouter.baselineWasEmpty);
    // Heights add up from the baseline: 2 to 2 + 1 = 3 at index 0, and -1 to -1 + 3 = 2 at index
    // 1. The negative baseline comes out as y = 1, below the zero line.
    QCOMPARE(describe(data.layers.at(0).path),
             QStringLiteral("M 0,-2 L 0,-3 L 10,-2 L 10,1 M 10,1 L 0,-2"));
    // The peak is at the last index, so x is 10 - 5. The anchor counts from the baseline: -(-1 + 3
    // / 2) = -0.5.
    QCOMPARE(data.layers.at(0).labelPos, QPointF(5, -0.5));
}

void TestGraphLayouter::labelAnchor_data()
{
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<QPointF>("expected");
    // xStep 256 and yScale 128 throughout; the anchor sits half-way up the layer at its peak.
    QTest::newRow("peak at the first index")
            << QVector<float> {4, 1, 1, 1, 1} << QPointF(128, -256);
    // The last index lies at 4 × 256 = 1024, and half a step inwards is 896.
    QTest::newRow("peak at the last index") << QVector<float> {1, 1, 1, 1, 3} << QPointF(896, -192);
    QTest::newRow("peak inside") << QVector<float> {1, 1, 5, 1, 1} << QPointF(512, -320);
    // Indexes 1 and 3 both hold 2; x = 256 rather than 768 shows that the first one wins.
    QTest::newRow("first of two equal peaks")
            << QVector<float> {1, 2, 1, 2, 1} << QPointF(256, -128);
}

void TestGraphLayouter::labelAnchor()
{
    QFETCH(QVector<float>, values);
    QFETCH(QPointF, expected);
    DataSet data;
    fillDataSet(data, {layerFromValues("A", values)});

    StackGraphLayouter().layout(data, 0, 256.0, 128.0);

    QCOMPARE(data.layers.at(0).labelPos, expected);
}

void TestGraphLayouter::labelKeptOutsideRange_data()
{
    QTest::addColumn<int>("maxIndex");
    QTest::newRow("no positive value") << -1;
    // The values above zero lie at indexes 3 and 4, so the outline covers 2 to 5. Index 9 has a
    // value and is on the time axis, yet lies outside the outline.
    QTest::newRow("peak beyond the outline") << 9;
}

void TestGraphLayouter::labelKeptOutsideRange()
{
    QFETCH(int, maxIndex);
    DataSet data;
    Layer layer = layerFromValues("A", {0, 0, 0, 1, 1, 0, 0, 0, 0, 0});
    layer.maxIndex = maxIndex;
    // On a zero baseline no anchor comes out with a positive y, so a recomputed label could not be
    // mistaken for this one.
    layer.labelPos = QPointF(5, 6);
    fillDataSet(data, {layer});

    StackGraphLayouter().layout(data, 1, 100.0, 10.0);

    QCOMPARE(data.layers.at(0).labelPos, QPointF(5, 6));
    QVERIFY(!data.layers.at(0).path.isEmpty());
}

void TestGraphLayouter::segment_data()
{
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QString>("expected");
    // xStep 256 and yScale 128; from and to are in index and data units.
    QTest::newRow("cubic step") << 0 << QPointF(1, 2) << QPointF(2, 4)
                                << "M 256,-256 C 384,-256 384,-512 512,-512";
    // Both control points sit half-way in x, at (512 + 768) / 2 = 640, the first at the start's
    // height and the second at the end's, so the curve leaves and arrives level.
    QTest::newRow("cubic step down")
            << 0 << QPointF(2, 4) << QPointF(3, 1) << "M 512,-512 C 640,-512 640,-128 768,-128";
    QTest::newRow("cubic vertical side")
            << 0 << QPointF(1, 0) << QPointF(1, 3) << "M 256,0 C 256,0 256,-384 256,-384";
    // QPainterPath adds no element for a curve or line that ends where it starts, so the move
    // stays alone.
    QTest::newRow("cubic to the current point")
            << 0 << QPointF(1, 2) << QPointF(1, 2) << "M 256,-256";
    QTest::newRow("linear step") << 1 << QPointF(1, 2) << QPointF(2, 4) << "M 256,-256 L 512,-512";
    QTest::newRow("linear to the current point")
            << 1 << QPointF(1, 2) << QPointF(1, 2) << "M 256,-256";
    // Values other than 0 and 1 draw nothing, but segment() still expects the previous point to
    // advance to the target.
    QTest::newRow("interpolation 2") << 2 << QPointF(1, 2) << QPointF(2, 4) << "M 256,-256";
    QTest::newRow("negative interpolation") << -1 << QPointF(1, 2) << QPointF(2, 4) << "M 256,-256";
}

void TestGraphLayouter::segment()
{
    QFETCH(int, interpolation);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QString, expected);
    QPainterPath path;
    // The path is in scene units, prevX and prevY in index and data units. Both must name the same
    // point, because a segment starts where the path stands.
    path.moveTo(from.x() * 256, -(from.y() * 128));
    double prevX = from.x();
    double prevY = from.y();

    GraphLayouter::addSegment(path, interpolation, prevX, prevY, to.x(), to.y(), 256, 128);

    QCOMPARE(describe(path), expected);
    // The previous point is handed over by reference and ends up at the target, ready for the next
    // segment.
    QCOMPARE(prevX, to.x());
    QCOMPARE(prevY, to.y());
}

void TestGraphLayouter::verticalSides_data()
{
    QTest::addColumn<int>("interpolation");
    QTest::newRow("cubic") << 0;
    QTest::newRow("linear") << 1;
}

// A layer over the whole time axis rises straight up at x = 0 and falls straight down at 1024.
void TestGraphLayouter::verticalSides()
{
    QFETCH(int, interpolation);
    DataSet data;
    fillDataSet(data, {layerFromValues("A", {2, 1, 3})});

    StackGraphLayouter().layout(data, interpolation, 512.0, 10.0);

    const QPainterPath &path = data.layers.at(0).path;
    // A cubic segment takes three elements and a line one, so six segments and two moves make 20
    // elements or 8.
    const int perSegment = interpolation == 0 ? 3 : 1;
    // Top: move, left side, two steps, right side. Bottom: move, two steps.
    QCOMPARE(path.elementCount(), 2 + 6 * perSegment);
    QCOMPARE(QPointF(path.elementAt(0)), QPointF(0, 0));
    // Covers the control points as well: one away from x = 0 would bend the side.
    for (int i = 1; i <= perSegment; ++i)
        QCOMPARE(path.elementAt(i).x, 0.0);
    QCOMPARE(QPointF(path.elementAt(perSegment)), QPointF(0, -20));

    // The first move, the left side and two steps come before it, so the right side starts at
    // element 10 for cubic and 4 for linear.
    const int rightSide = 1 + 3 * perSegment;
    QCOMPARE(QPointF(path.elementAt(rightSide - 1)), QPointF(1024, -30));
    for (int i = rightSide; i < rightSide + perSegment; ++i)
        QCOMPARE(path.elementAt(i).x, 1024.0);
    QCOMPARE(QPointF(path.elementAt(rightSide + perSegment - 1)), QPointF(1024, 0));
}

void TestGraphLayouter::unknownInterpolation()
{
    DataSet data;
    fillDataSet(data,
                {layerFromValues("A", {0, 2, 4, 2, 0}), layerFromValues("B", {1, 1, 0, 0, 0})});

    StackGraphLayouter().layout(data, 5, 256.0, 128.0);

    for (const Layer &layer : qAsConst(data.layers)) {
        QVERIFY(layer.path.elementCount() > 0);
        for (int i = 0; i < layer.path.elementCount(); ++i)
            QVERIFY(layer.path.elementAt(i).isMoveTo());
        // A move directly after another replaces it in a QPainterPath, so the moves to the two
        // ends of the outline leave a single point without width.
        QCOMPARE(layer.path.boundingRect().width(), 0.0);
    }
}

// Onset 3 and end 6 among ten values: the outline runs from index 2 to 7, pointed at both ends.
void TestGraphLayouter::taperedEnds()
{
    DataSet data;
    fillDataSet(data, {layerFromValues("A", {0, 0, 0, 1, 2, 3, 1, 0, 0, 0})});

    StackGraphLayouter().layout(data, 1, 100.0, 10.0);

    // The values at indexes 2 and 7 are 0, so top and bottom share their end points and no
    // vertical side appears.
    QCOMPARE(describe(data.layers.at(0).path),
             QStringLiteral("M 200,0 L 300,-10 L 400,-20 L 500,-30 L 600,-10 L 700,0 "
                            "M 700,0 L 600,0 L 500,0 L 400,0 L 300,0 L 200,0"));
}

void TestGraphLayouter::brokenRangeSkipped_data()
{
    QTest::addColumn<int>("firstIndex");
    QTest::addColumn<int>("lastIndex");
    QTest::addColumn<int>("valueCount");
    QTest::newRow("negative onset") << -1 << 1 << 3;
    QTest::newRow("end before onset") << 2 << 1 << 3;
    QTest::newRow("end beyond the time axis") << 0 << 3 << 3;
    // The range 0 to 1 fits both the two values and the three time points; the wrong number of
    // values is enough to skip the layer.
    QTest::newRow("fewer values than time points") << 0 << 1 << 2;
    QTest::newRow("more values than time points") << 0 << 2 << 4;
}

// A malformed layer is drawn as nothing and leaves the layers above it on the baseline.
void TestGraphLayouter::brokenRangeSkipped()
{
    QFETCH(int, firstIndex);
    QFETCH(int, lastIndex);
    QFETCH(int, valueCount);
    DataSet data;
    // With values of 5, B would start 5 higher if this layer counted towards the stack.
    Layer broken = layerFromValues("broken", QVector<float>(valueCount, 5.0f));
    broken.firstIndex = firstIndex;
    broken.lastIndex = lastIndex;
    broken.labelPos = QPointF(7, 8);
    fillDataSet(data, {broken, layerFromValues("B", {1, 2, 1})});
    // Set after fillDataSet, so that the time axis has three points however many values the broken
    // layer holds.
    data.count = 3;

    StackGraphLayouter().layout(data, 1, 10.0, 1.0);

    QVERIFY(data.layers.at(0).path.isEmpty());
    QCOMPARE(data.layers.at(0).labelPos, QPointF(7, 8));
    QCOMPARE(describe(data.layers.at(1).path),
             QStringLiteral("M 0,0 L 0,-1 L 10,-2 L 20,-1 L 20,0 M 20,0 L 10,0 L 0,0"));
}

QTEST_MAIN(TestGraphLayouter)
#include "tst_graphlayouter.moc"
