#include "coveragereading.h"

#include "raster/coveragecolumns.h"
#include "raster/strokeoutline.h"

#include <QRandomGenerator>
#include <QTransform>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int Columns = 96;
constexpr int Rows = 72;
// The finer grid whose cells, averaged, stand for the area the pen covers.
constexpr int Fine = 16;

// The covered share of every cell, column by column, as the canvas reads it, of the outline
// drawn at scale times the size and averaged back over blocks of scale x scale cells.
std::vector<float> coverageOf(const std::vector<DevicePoint> &points, const QTransform &toDevice,
                              double width, bool cutCorners, int scale)
{
    CoverageColumns coverage;
    coverage.reset(0, Columns * scale, Rows * scale);
    StrokeOutline stroke;
    stroke.setPen(toDevice * QTransform::fromScale(scale, scale), width);
    stroke.setInnerCornersCut(cutCorners);
    std::vector<DevicePoint> scaled;
    for (const DevicePoint &p : points)
        scaled.push_back({p.x * scale, p.y * scale});
    PointRun run;
    run.count = int(scaled.size());
    run.startsSubpath = true;
    run.endsSubpath = true;
    stroke.addRun(scaled.data(), run, coverage);

    std::vector<float> cells(std::size_t(Columns) * Rows, 0.0f);
    const float share = 1.0f / float(scale * scale);
    readCoverage(coverage, Columns * scale, [&](int c, int r, float sum) {
        if (r < Rows * scale)
            cells[std::size_t(c / scale) * Rows + std::size_t(r / scale)]
                    += std::min(std::abs(sum), 1.0f) * share;
    });
    return cells;
}

DevicePoint operator+(const DevicePoint &p, const DevicePoint &v)
{
    return {p.x + v.x, p.y + v.y};
}

DevicePoint operator-(const DevicePoint &p, const DevicePoint &v)
{
    return {p.x - v.x, p.y - v.y};
}

// The pen's outline built plainly, a piece and a join at a time, each side's ends chosen by
// branches: its lines are the ones the outline is to add, in the same order.
void addPlainOutline(const std::vector<DevicePoint> &points, const PointRun &run,
                     const QTransform &toDevice, double width, bool cutCorners,
                     CoverageColumns &coverage)
{
    const double m11 = toDevice.m11(), m12 = toDevice.m12();
    const double m21 = toDevice.m21(), m22 = toDevice.m22();
    const double determinant = m11 * m22 - m21 * m12;
    // Back in the path's units, where the pen is round.
    const double i11 = m22 / determinant, i21 = -m21 / determinant;
    const double i12 = -m12 / determinant, i22 = m11 / determinant;
    const double h = width * 0.5;
    const auto across = [&](double ux, double uy) {
        return DevicePoint {(m11 * -uy + m21 * ux) * h, (m12 * -uy + m22 * ux) * h};
    };
    struct Piece
    {
        DevicePoint a, b, across, startAcross, endAcross, corner;
        double ux, uy;
        bool joined, innerOnLeft, cut;
    };
    std::vector<Piece> pieces;
    for (int k = run.first; k + 1 < run.first + run.count; ++k) {
        const DevicePoint a = points[std::size_t(k)];
        const DevicePoint b = points[std::size_t(k) + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double sx = i11 * dx + i21 * dy;
        const double sy = i12 * dx + i22 * dy;
        const double length = std::sqrt(sx * sx + sy * sy);
        if (length > 0.0 && std::isfinite(length)) {
            Piece p {};
            p.a = a;
            p.b = b;
            p.ux = sx / length;
            p.uy = sy / length;
            p.across = p.startAcross = p.endAcross = across(p.ux, p.uy);
            pieces.push_back(p);
        }
    }
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        Piece &in = pieces[k - 1];
        Piece &out = pieces[k];
        const double turn = in.ux * out.uy - in.uy * out.ux;
        if (in.ux * out.ux + in.uy * out.uy > 0.0 && std::abs(turn) <= 0.1) {
            const double bx = in.ux + out.ux;
            const double by = in.uy + out.uy;
            const double length = std::sqrt(bx * bx + by * by);
            in.endAcross = out.startAcross = across(bx / length, by / length);
            continue;
        }
        out.joined = true;
        out.innerOnLeft = turn > 0.0;
        const DevicePoint &v = out.a;
        const DevicePoint from = out.innerOnLeft ? v + in.across : v - in.across;
        const DevicePoint to = out.innerOnLeft ? v + out.across : v - out.across;
        const DevicePoint d = in.b - in.a;
        const DevicePoint e = out.b - out.a;
        const double cross = d.x * e.y - d.y * e.x;
        if (!cutCorners || cross == 0.0)
            continue;
        const double perCross = 1.0 / cross;
        const double s = ((to.x - from.x) * e.y - (to.y - from.y) * e.x) * perCross;
        const double t = ((to.x - from.x) * d.y - (to.y - from.y) * d.x) * perCross;
        out.cut = s >= -0.5 && s <= 0.0 && t >= 0.0 && t <= 0.5;
        out.corner = {from.x + s * d.x, from.y + s * d.y};
    }
    if (pieces.empty())
        return;
    const auto line = [&](const DevicePoint &a, const DevicePoint &b) {
        coverage.addLine(a.x, a.y, b.x, b.y);
    };
    const auto along = [&](const Piece &p) {
        return DevicePoint {(m11 * p.ux + m21 * p.uy) * h, (m12 * p.ux + m22 * p.uy) * h};
    };
    Piece &first = pieces.front();
    Piece &last = pieces.back();
    if (run.startsSubpath) {
        first.a = first.a - along(first);
        line(first.a - first.across, first.a + first.across);
    }
    if (run.endsSubpath) {
        last.b = last.b + along(last);
        line(last.b + last.across, last.b - last.across);
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Piece &p = pieces[k];
        DevicePoint leftA = p.a + p.startAcross;
        DevicePoint rightA = p.a - p.startAcross;
        DevicePoint leftB = p.b + p.endAcross;
        DevicePoint rightB = p.b - p.endAcross;
        if (p.cut)
            (p.innerOnLeft ? leftA : rightA) = p.corner;
        if (k + 1 < pieces.size() && pieces[k + 1].cut)
            (pieces[k + 1].innerOnLeft ? leftB : rightB) = pieces[k + 1].corner;
        line(leftA, leftB);
        line(rightB, rightA);
        if (!p.joined)
            continue;
        const DevicePoint &v = p.a;
        const DevicePoint &in = pieces[k - 1].across;
        if (p.innerOnLeft) {
            if (!p.cut) {
                line(v + in, v);
                line(v, v + p.across);
            }
            line(v - p.across, v - in);
        } else {
            line(v + in, v + p.across);
            if (!p.cut) {
                line(v - p.across, v);
                line(v, v - in);
            }
        }
    }
}

// The running sum of every cell lines touched, as its bits, column by column; and clears them.
std::vector<quint32> takeCells(CoverageColumns &coverage)
{
    std::vector<quint32> bits;
    readCoverage(coverage, coverage.width(), [&](int c, int r, float sum) {
        quint32 b = 0;
        std::memcpy(&b, &sum, sizeof b);
        bits.insert(bits.end(), {quint32(c), quint32(r), b});
    });
    return bits;
}

// How much further than the other cells some cell of these is from the area the pen covers.
float largestExcess(const std::vector<float> &cells, const std::vector<float> &other,
                    const std::vector<float> &area)
{
    float largest = 0.0f;
    for (std::size_t i = 0; i < cells.size(); ++i)
        largest = std::max(largest, std::abs(cells[i] - area[i]) - std::abs(other[i] - area[i]));
    return largest;
}

} // namespace

class TestStrokeOutline : public QObject
{
    Q_OBJECT

private slots:
    void cutCornersCoverAtLeastAsClosely_data();
    void cutCornersCoverAtLeastAsClosely();
    void addsThePlainOutlinesLines_data();
    void addsThePlainOutlinesLines();
};

void TestStrokeOutline::cutCornersCoverAtLeastAsClosely_data()
{
    QTest::addColumn<QTransform>("toDevice");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("longestStep");

    QTest::newRow("round pen, short pieces") << QTransform() << 3.0 << 4.0;
    QTest::newRow("round pen, pieces shorter than the pen") << QTransform() << 6.0 << 2.0;
    QTest::newRow("thin pen, long pieces") << QTransform() << 0.6 << 12.0;
    QTest::newRow("unequal scales") << QTransform::fromScale(4.0, 0.5) << 2.0 << 6.0;
    QTest::newRow("sheared") << QTransform(1.5, 0.4, -0.7, 1.1, 0.0, 0.0) << 2.5 << 5.0;
}

// Ending the inner sides of a join where they cross, instead of leading them through the
// vertex, covers every cell by the area the pen covers there, at least as closely: on random
// zigzags with turns up to nearly back, pieces shorter and longer than the pen, through
// unequal scales and shear.
void TestStrokeOutline::cutCornersCoverAtLeastAsClosely()
{
    QFETCH(QTransform, toDevice);
    QFETCH(double, width);
    QFETCH(double, longestStep);

    QRandomGenerator random(uint(width * 100 + longestStep));
    const int walks = 40;
    // Walks where cutting the corners came closer to the area somewhere.
    int improved = 0;
    for (int walk = 0; walk < walks; ++walk) {
        std::vector<DevicePoint> points {{Columns / 2.0, Rows / 2.0}};
        double heading = random.bounded(2 * M_PI);
        for (int k = 0; k < 30; ++k) {
            // Turns from none to nearly back, either way, some smooth as a curve's.
            heading += (random.bounded(2) ? 1 : -1) * random.bounded(3.0);
            const double step = 0.3 + random.bounded(longestStep);
            const DevicePoint &p = points.back();
            points.push_back({std::clamp(p.x + step * std::cos(heading), 4.0, Columns - 4.0),
                              std::clamp(p.y + step * std::sin(heading), 4.0, Rows - 4.0)});
        }
        // Led through the vertex, the sides wind twice over the pieces' overlap at the inner
        // corner, which a cell the pen covers in part counts twice; on a grid this fine that
        // is a thin rim, and the average is the area covered.
        const std::vector<float> area = coverageOf(points, toDevice, width, false, Fine);
        float covered = 0.0f;
        for (const float cell : area)
            covered += cell;
        QVERIFY(covered > 20.0f);
        const std::vector<float> plain = coverageOf(points, toDevice, width, false, 1);
        const std::vector<float> cut = coverageOf(points, toDevice, width, true, 1);
        const float excess = largestExcess(cut, plain, area);
        QVERIFY2(excess <= 0.01f,
                 qPrintable(QStringLiteral("walk %1: a cell is %2 further off the area with cut "
                                           "corners")
                                    .arg(walk)
                                    .arg(excess)));
        improved += largestExcess(plain, cut, area) > 0.001f;
    }
    QVERIFY2(improved >= walks / 4, qPrintable(QStringLiteral("%1 walks closer").arg(improved)));
}

void TestStrokeOutline::addsThePlainOutlinesLines_data()
{
    QTest::addColumn<QTransform>("toDevice");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("cutCorners");

    QTest::newRow("round pen") << QTransform() << 3.0 << true;
    QTest::newRow("round pen, corners led through the vertex") << QTransform() << 3.0 << false;
    QTest::newRow("wide pen") << QTransform() << 9.0 << true;
    QTest::newRow("unequal scales") << QTransform::fromScale(4.0, 0.5) << 1.5 << true;
    QTest::newRow("mirrored") << QTransform::fromScale(-2.0, 3.0) << 1.0 << true;
    QTest::newRow("sheared") << QTransform(1.5, 0.4, -0.7, 1.1, 0.0, 0.0) << 2.5 << true;
    QTest::newRow("sheared, corners led through the vertex")
            << QTransform(1.5, 0.4, -0.7, 1.1, 0.0, 0.0) << 2.5 << false;
}

// The outline adds exactly the lines of the plain construction, in the same order, so every
// cell gets the same bits: on random runs of curve-like bends, sharp turns, turns straight
// back, repeated points and points that are not numbers, caps or none, runs that begin inside
// the points, and runs of hundreds of pieces, which the outline takes a block at a time.
void TestStrokeOutline::addsThePlainOutlinesLines()
{
    QFETCH(QTransform, toDevice);
    QFETCH(double, width);
    QFETCH(bool, cutCorners);

    QRandomGenerator random(uint(width * 10) + cutCorners);
    StrokeOutline stroke;
    stroke.setPen(toDevice, width);
    stroke.setInnerCornersCut(cutCorners);
    CoverageColumns coverage;
    coverage.reset(0, Columns, Rows);
    int drawn = 0;
    for (int walk = 0; walk < 200; ++walk) {
        DevicePoint at {random.bounded(double(Columns)), random.bounded(double(Rows))};
        std::vector<DevicePoint> points {at};
        double heading = random.bounded(2 * M_PI);
        const int count = 1 + random.bounded(walk % 10 == 0 ? 1200 : 40);
        for (int k = 1; k < count; ++k) {
            const int kind = random.bounded(16);
            if (kind < 2) {
                // A piece of no length, or a point that is not a number: either piece is
                // left out, and the pieces around it are joined.
                points.push_back(kind == 0 ? at : DevicePoint {qQNaN(), at.y});
                continue;
            }
            heading += kind == 2 ? M_PI
                    : kind < 9   ? random.bounded(0.2) - 0.1
                                 : random.bounded(2 * M_PI);
            const double step = 0.2 + random.bounded(10.0);
            at = {std::clamp(at.x + step * std::cos(heading), -8.0, Columns + 8.0),
                  std::clamp(at.y + step * std::sin(heading), -8.0, Rows + 8.0)};
            points.push_back(at);
        }
        PointRun run;
        run.first = random.bounded(int(points.size()));
        run.count = int(points.size()) - run.first;
        run.startsSubpath = random.bounded(2);
        run.endsSubpath = random.bounded(2);

        stroke.addRun(points.data(), run, coverage);
        const std::vector<quint32> cells = takeCells(coverage);
        addPlainOutline(points, run, toDevice, width, cutCorners, coverage);
        const std::vector<quint32> plain = takeCells(coverage);
        QVERIFY2(cells == plain, qPrintable(QStringLiteral("walk %1").arg(walk)));
        drawn += !cells.empty();
    }
    QVERIFY(drawn > 100);
}

QTEST_GUILESS_MAIN(TestStrokeOutline)
#include "tst_strokeoutline.moc"
