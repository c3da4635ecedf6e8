#include "coveragereading.h"

#include "raster/coveragecolumns.h"
#include "raster/strokeoutline.h"

#include <QRandomGenerator>
#include <QTransform>
#include <QtTest>

#include <algorithm>
#include <cmath>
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

QTEST_GUILESS_MAIN(TestStrokeOutline)
#include "tst_strokeoutline.moc"
