#include "raster/coveragecolumns.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

struct Line
{
    double x0;
    double y0;
    double x1;
    double y1;
};

// The integral over [a, b] of the covered height of row r under a line of height y(x): the part
// of the row below the line, clamp(r + 1 - y, 0, 1), which is linear between the breaks.
double rowIntegral(double a, double b, double r, double ya, double slope, double xa)
{
    const auto height
            = [&](double x) { return std::clamp(r + 1.0 - (ya + (x - xa) * slope), 0.0, 1.0); };
    std::vector<double> breaks = {a, b};
    if (slope != 0.0) {
        for (const double edge : {r, r + 1.0}) {
            const double x = xa + (edge - ya) / slope;
            if (x > a && x < b)
                breaks.push_back(x);
        }
    }
    std::sort(breaks.begin(), breaks.end());
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i)
        area += (breaks[i + 1] - breaks[i]) * (height(breaks[i]) + height(breaks[i + 1])) * 0.5;
    return area;
}

// The share of a cell that lies below a line and within its x range, negative for a line
// running to the left: what the running sum down a column should give the cell.
double expectedCover(const Line &line, int column, int row)
{
    if (line.x0 == line.x1)
        return 0.0;
    const bool rightwards = line.x0 < line.x1;
    const double xa = rightwards ? line.x0 : line.x1;
    const double xb = rightwards ? line.x1 : line.x0;
    const double ya = rightwards ? line.y0 : line.y1;
    const double yb = rightwards ? line.y1 : line.y0;
    const double a = std::max(xa, double(column));
    const double b = std::min(xb, double(column) + 1.0);
    if (!(b > a))
        return 0.0;
    const double area = rowIntegral(a, b, row, ya, (yb - ya) / (xb - xa), xa);
    return rightwards ? area : -area;
}

// A multiple of an eighth, so that every height, width and share the coverage computes is exact
// in single precision and the sums can be compared exactly.
double eighths(std::mt19937 &random, double from, double to)
{
    return std::uniform_int_distribution<int>(int(from * 8.0), int(to * 8.0))(random) / 8.0;
}

// Lines whose width and height are powers of two (or zero height), so that their slopes are
// too; they run either way.
Line randomLine(std::mt19937 &random, double left, double right, double top, double bottom,
                int widthExponent, int heightExponent)
{
    const double x = eighths(random, left, right);
    const double y = eighths(random, top, bottom);
    const double width
            = std::ldexp(1.0, std::uniform_int_distribution<int>(-3, widthExponent)(random));
    const int e = std::uniform_int_distribution<int>(-4, heightExponent)(random);
    const double height = e < -3 ? 0.0 : std::ldexp(random() % 2 ? 1.0 : -1.0, e);
    if (random() % 2)
        return {x, y, x + width, y + height};
    return {x + width, y + height, x, y};
}

} // namespace

class TestCoverageColumns : public QObject
{
    Q_OBJECT

private slots:
    void exactCoverageOfRandomLines_data();
    void exactCoverageOfRandomLines();
    void nonFiniteLinesAddNothing_data();
    void nonFiniteLinesAddNothing();
};

void TestCoverageColumns::exactCoverageOfRandomLines_data()
{
    QTest::addColumn<unsigned>("seed");
    // The largest width and height exponents, the range of y the lines start in, and the active
    // columns (relative to the strip's left).
    QTest::addColumn<int>("widthExponent");
    QTest::addColumn<int>("heightExponent");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<int>("firstActive");
    QTest::addColumn<int>("lastActive");

    QTest::newRow("within one column, one row") << 1u << -1 << -3 << 0.0 << 23.0 << 0 << 19;
    QTest::newRow("within one column, across rows") << 2u << -1 << 3 << 0.0 << 16.0 << 0 << 19;
    QTest::newRow("across columns and rows") << 3u << 3 << 3 << 0.0 << 16.0 << 0 << 19;
    QTest::newRow("cut to the active columns") << 4u << 3 << 3 << 0.0 << 16.0 << 5 << 12;
    QTest::newRow("beyond the top and bottom") << 5u << 3 << 4 << -12.0 << 30.0 << 0 << 19;
}

void TestCoverageColumns::exactCoverageOfRandomLines()
{
    QFETCH(unsigned, seed);
    QFETCH(int, widthExponent);
    QFETCH(int, heightExponent);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(int, firstActive);
    QFETCH(int, lastActive);

    const int left = 6;
    const int width = 20;
    const int rows = 24;
    std::mt19937 random(seed);
    std::vector<Line> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back(randomLine(random, left - 4.0, left + width + 2.0, top, bottom,
                                   widthExponent, heightExponent));

    CoverageColumns coverage;
    coverage.reset(left, width, rows);
    coverage.setActiveColumns(left + firstActive, left + lastActive);
    for (const Line &line : lines)
        coverage.addLine(line.x0, line.y0, line.x1, line.y1);

    for (int c = 0; c < width; ++c) {
        int first = 0;
        int last = 0;
        const bool touched = coverage.takeRows(c, first, last);
        const bool active = c >= firstActive && c <= lastActive;
        const float *cells = coverage.column(c);
        float sum = 0.0f;
        for (int r = 0; r < rows; ++r) {
            sum += cells[r];
            double expected = 0.0;
            if (active) {
                for (const Line &line : lines)
                    expected += expectedCover(line, left + c, r);
            }
            // Rows no line touched hold nothing. Compared as doubles: QCOMPARE lets a float
            // within 1e-5 of zero pass as zero.
            if (!touched || r < first)
                QCOMPARE(double(cells[r]), 0.0);
            QCOMPARE(double(sum), expected);
        }
    }
}

void TestCoverageColumns::nonFiniteLinesAddNothing_data()
{
    QTest::addColumn<double>("x0");
    QTest::addColumn<double>("y0");
    QTest::addColumn<double>("x1");
    QTest::addColumn<double>("y1");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("x0 not a number") << nan << 3.5 << 9.25 << 7.0;
    QTest::newRow("x1 not a number") << 8.5 << 3.5 << nan << 7.0;
    QTest::newRow("y0 not a number") << 8.5 << nan << 9.25 << 7.0;
    QTest::newRow("y1 not a number") << 8.5 << 3.5 << 9.25 << nan;
    QTest::newRow("y1 not a number, leftwards") << 9.25 << 3.5 << 8.5 << nan;
    QTest::newRow("x0 infinite") << -inf << 3.5 << 9.25 << 7.0;
    QTest::newRow("x1 infinite") << 8.5 << 3.5 << inf << 7.0;
    QTest::newRow("y0 infinite") << 8.5 << -inf << 9.25 << 7.0;
    QTest::newRow("y1 infinite") << 8.5 << 3.5 << 9.25 << inf;
    QTest::newRow("sum overflows") << 8.5 << 1.5e308 << 9.25 << 1.5e308;
}

// Such lines are left out, wherever their other ends lie.
void TestCoverageColumns::nonFiniteLinesAddNothing()
{
    QFETCH(double, x0);
    QFETCH(double, y0);
    QFETCH(double, x1);
    QFETCH(double, y1);

    CoverageColumns coverage;
    coverage.reset(6, 20, 24);
    coverage.addLine(x0, y0, x1, y1);
    for (int c = 0; c < coverage.width(); ++c) {
        int first = 0;
        int last = 0;
        QVERIFY(!coverage.takeRows(c, first, last));
    }
}

QTEST_GUILESS_MAIN(TestCoverageColumns)
#include "tst_coveragecolumns.moc"
