/*
 * Checks how outlines are flattened to device points, by testing the whole first and then parts
 * against it. Random bands become an OutlineShape, and each of their two edges is flattened once
 * over an infinite range. That result is compared point by point with the mapped path elements and
 * with cubics evaluated here. It then serves as the reference: expectedPart cuts from it what a
 * narrower range should give, and the flattener's own answer for that range has to match.
 * Coordinates are compared exactly throughout.
 */
#include "raster/devicepath.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// No tolerance: points that differ in the last bit are different. Comparing two vectors of points
// uses this operator too, so it stands outside the unnamed namespace, where lookup from inside std
// would not find it.
bool operator==(const DevicePoint &a, const DevicePoint &b)
{
    return a.x == b.x && a.y == b.y;
}

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// The cubic through c at parameter k / n, evaluated term by term.
DevicePoint bezierPoint(const DevicePoint (&c)[4], int k, int n)
{
    const double t = double(k) / n;
    const double mt = 1.0 - t;
    // The results are compared exactly with the flattener's points, so even an algebraically equal
    // rearrangement, such as Horner's form, could round differently and fail the test.
    const double a = mt * mt * mt;
    const double b = 3.0 * mt * mt * t;
    const double d = 3.0 * mt * t * t;
    const double e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
            a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

// A step along x: mostly even, or of any size when uneven, now and then far.
double step(QRandomGenerator &random, bool uneven)
{
    if (!uneven)
        return 1.0 + 0.01 * random.generateDouble();
    // The exponent runs from -3 to 1, so sizes lie between 0.001 and 10, and one in twenty is
    // stretched 300 times, to at most 3000. Steps are never zero or negative, which keeps x
    // strictly rising along the band.
    const double size = std::pow(10.0, 4.0 * random.generateDouble() - 3.0);
    return random.bounded(20) == 0 ? 300.0 * size : size;
}

// A band whose upper edge runs right and lower edge back left over the same x, each of lines and
// curves.
QPainterPath band(QRandomGenerator &random, int elements, double curveShare, bool uneven)
{
    std::vector<double> xs = {10.0 * random.generateDouble()};
    std::vector<int> sizes;
    for (int k = 0; k < elements; ++k) {
        // A size is the number of points an element adds: 3 for a cubic (two controls and an end),
        // 1 for a line. Control points take steps of their own, so x also rises steadily inside
        // each curve.
        sizes.push_back(random.generateDouble() < curveShare ? 3 : 1);
        for (int p = 0; p < sizes.back(); ++p)
            xs.push_back(xs.back() + step(random, uneven));
    }
    const auto edge = [&](QPainterPath &path, bool forth) {
        // The way back reads the same x values from the far end, and the sizes below are reversed
        // with them, so both edges break at the same x. Only the heights are drawn anew.
        const auto point = [&](std::size_t p) {
            return QPointF(xs[forth ? p : xs.size() - 1 - p], 40.0 * random.generateDouble());
        };
        path.moveTo(point(0));
        for (std::size_t k = 0, p = 1; k < sizes.size(); ++k) {
            if (sizes[forth ? k : sizes.size() - 1 - k] == 3) {
                path.cubicTo(point(p), point(p + 1), point(p + 2));
                p += 3;
            } else {
                path.lineTo(point(p++));
            }
        }
    };
    QPainterPath path;
    edge(path, true);
    edge(path, false);
    return path;
}

struct Flattened
{
    std::vector<DevicePoint> points;
    std::vector<PointRun> runs;
};

Flattened flattened(const OutlineFlattener &flattener, const OutlineShape::Subpath &subpath,
                    double lo, double hi)
{
    Flattened f;
    flattener.flatten(subpath, lo, hi, f.points, f.runs);
    return f;
}

// The run of the whole subpath's points that a range needs: from two points before the first one
// that reaches it on until two have passed it, those ahead along x first.
Flattened expectedPart(const std::vector<DevicePoint> &whole, int direction, double lo, double hi)
{
    // Multiplying x by the direction gives keys that rise along the subpath either way. For
    // direction -1 the range 2 to 5 becomes the keys -5 to -2, hence the swapped and negated ends.
    const double keyLo = direction > 0 ? lo : -hi;
    const double keyHi = direction > 0 ? hi : -lo;
    const int count = int(whole.size());
    int first = 0;
    while (first < count && direction * whole[std::size_t(first)].x < keyLo)
        ++first;
    Flattened f;
    // The subpath ends before the range or starts after it, so no run is expected.
    if (first == count || direction * whole.front().x > keyHi)
        return f;
    int last = first;
    // For x of 9, 7, 4, 1, 0 with direction -1 and the range 2 to 5, first is 2 (x = 4). The
    // points 1 and 0 lie beyond, so the loop stops at last = 4, and the run takes all five points.
    for (int beyond = 0; last < count; ++last) {
        if (direction * whole[std::size_t(last)].x > keyHi && ++beyond == 2)
            break;
    }
    PointRun run;
    run.first = 0;
    const int begin = std::max(0, first - 2);
    // When the loop runs out, last equals count and is one past the final point, hence the min.
    run.count = std::min(last, count - 1) - begin + 1;
    run.startsSubpath = begin == 0;
    // True only if fewer than two points lay beyond the range. In the example above the run
    // includes the final point, yet this stays false.
    run.endsSubpath = last == count;
    f.points.assign(whole.begin() + begin, whole.begin() + begin + run.count);
    f.runs.push_back(run);
    return f;
}

} // namespace

class TestDevicePath : public QObject
{
    Q_OBJECT

private slots:
    void partsAreCutFromTheWhole_data();
    void partsAreCutFromTheWhole();
};

void TestDevicePath::partsAreCutFromTheWhole_data()
{
    QTest::addColumn<double>("curveShare");
    QTest::addColumn<bool>("uneven");
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("tolerance");

    QTest::newRow("curves, even") << 1.0 << false << 3.0 << 0.5;
    QTest::newRow("curves, uneven") << 1.0 << true << 3.0 << 0.5;
    QTest::newRow("mixed, uneven, mirrored") << 0.6 << true << -2.0 << 0.25;
    QTest::newRow("lines, even, mirrored") << 0.0 << false << -4.0 << 0.5;
    QTest::newRow("curves, fine tolerance") << 1.0 << false << 8.0 << 0.0625;
    QTest::newRow("mixed, coarse tolerance") << 0.5 << true << 1.0 << 4.0;
}

// Whatever range is asked for, each edge comes out as the part of its whole flattening that the
// range needs, and the whole cuts every curve into even steps of its parameter.
void TestDevicePath::partsAreCutFromTheWhole()
{
    QFETCH(double, curveShare);
    QFETCH(bool, uneven);
    QFETCH(double, scaleX);
    QFETCH(double, tolerance);

    QRandomGenerator random(uint(scaleX * 1000 + tolerance * 100 + curveShare * 10 + uneven));
    for (int pass = 0; pass < 20; ++pass) {
        const QPainterPath path = band(random, 1 + random.bounded(300), curveShare, uneven);
        const OutlineShape shape(path);
        QCOMPARE(shape.subpaths().size(), std::size_t(2));
        // Device x depends on path x alone, so edges stay monotonic along x; a negative scaleX
        // reverses them.
        const QTransform toDevice(scaleX, 0.0, 0.0, 1.5, 7.0, -3.0);
        const OutlineFlattener flattener(shape, toDevice, tolerance, 2.0 * tolerance);
        const double left = std::min(flattener.map(0).x, flattener.map(path.elementCount() - 1).x);
        const double right = std::max(flattener.map(0).x, flattener.map(path.elementCount() - 1).x);

        for (const OutlineShape::Subpath &subpath : shape.subpaths()) {
            const Flattened whole = flattened(flattener, subpath, -infinity, infinity);
            QCOMPARE(whole.runs.size(), std::size_t(1));
            QCOMPARE(whole.runs.front().count, int(whole.points.size()));

            // Index of the last point already matched; each element moves it on to its own end
            // point.
            std::size_t w = 0;
            QVERIFY(whole.points[w] == flattener.map(subpath.begin));
            for (int i = subpath.begin + 1; i < subpath.end; ++i) {
                if (path.elementAt(i).type != QPainterPath::CurveToElement) {
                    QVERIFY(whole.points[++w] == flattener.map(i));
                    continue;
                }
                const DevicePoint c[4] = {whole.points[w], flattener.map(i), flattener.map(i + 1),
                                          flattener.map(i + 2)};
                i += 2;
                std::size_t end = w + 1;
                // The number of steps is not known here, so it is found by searching for the
                // curve's end point. With w = 4 and the end at 7, n is 3, and points 5 and 6 must
                // lie at parameters 1/3 and 2/3.
                while (end + 1 < whole.points.size() && !(whole.points[end] == c[3]))
                    ++end;
                QVERIFY(whole.points[end] == c[3]);
                const int n = int(end - w);
                for (int k = 1; k < n; ++k)
                    QVERIFY(whole.points[w + std::size_t(k)] == bezierPoint(c, k, n));
                w = end;
            }
            // No points may be left over after the last element.
            QCOMPARE(w + 1, whole.points.size());

            // Mirroring turns the subpath's direction around. Zero would make every key in
            // expectedPart equal, so it is ruled out first.
            const int direction = subpath.direction * (scaleX > 0 ? 1 : -1);
            QVERIFY(direction != 0);
            for (int range = 0; range < 50; ++range) {
                const double lo = left - 20.0 + (right - left + 40.0) * random.generateDouble();
                // Every fifth range has no width, and must still yield the points around that
                // single x.
                const double hi = lo + (range % 5 == 0 ? 0.0 : 60.0 * random.generateDouble());
                const Flattened part = flattened(flattener, subpath, lo, hi);
                const Flattened expected = expectedPart(whole.points, direction, lo, hi);
                QCOMPARE(part.runs.size(), expected.runs.size());
                QVERIFY(part.points == expected.points);
                if (expected.runs.empty())
                    continue;
                QCOMPARE(part.runs.front().count, expected.runs.front().count);
                QCOMPARE(part.runs.front().startsSubpath, expected.runs.front().startsSubpath);
                QCOMPARE(part.runs.front().endsSubpath, expected.runs.front().endsSubpath);
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestDevicePath)
#include "tst_devicepath.moc"
