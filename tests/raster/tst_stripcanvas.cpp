/*
 * Compares StripCanvas with a plain reference on random polygons. The same list, frontmost first,
 * goes to plainPainting(), which composites sub-pixels one by one, and to canvasPainting(), which
 * lets the canvas do it; both turn edges into coverage through addPolygon(). The two images may
 * differ by one level at most. The canvas must also leave its coverage cells at zero, since the
 * next polygon is added to the same cells without a reset.
 */
#include "coveragereading.h"

#include "raster/coveragecolumns.h"
#include "raster/stripcanvas.h"

#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Sub-pixels along each side of a pixel, so a pixel is the average of 2 x 2 of them.
constexpr int Sub = 2;
// A sub-pixel at this alpha or above takes no further layers. What shows through it is at most
// 1/1024, about a quarter of one of 255 levels.
constexpr float closedAlpha = 1.0f - 1.0f / 1024.0f;

struct Polygon
{
    std::vector<QPointF> points; // in sub-pixels
    std::array<float, 4> colour; // premultiplied
};

// The modulo joins the last point to the first. An open outline would leave the running sum of the
// coverage unbalanced beyond its edge.
void addPolygon(CoverageColumns &coverage, const Polygon &polygon)
{
    const std::vector<QPointF> &p = polygon.points;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const QPointF &a = p[k];
        const QPointF &b = p[(k + 1) % p.size()];
        coverage.addLine(a.x(), a.y(), b.x(), b.y());
    }
}

// Every sub-pixel composited on its own, front to back, then each pixel their average: what
// the canvas does without keeping pixels whole.
QImage plainPainting(const std::vector<Polygon> &front, int width, int height, QRgb ground)
{
    const int columns = width * Sub;
    const int rows = height * Sub;
    // Stored column by column, so a sub-pixel is at c * rows + r, and transparent at the start.
    std::vector<std::array<float, 4>> sub(std::size_t(columns) * std::size_t(rows));
    CoverageColumns coverage;
    coverage.reset(0, columns, rows);
    for (const Polygon &polygon : front) {
        addPolygon(coverage, polygon);
        readCoverage(coverage, columns, [&](int c, int r, float sum) {
            // The sign of the sum depends on the direction of the outline, and where a polygon
            // winds twice the sum reaches 2; the magnitude, limited to 1, is the covered share in
            // either case.
            const float cover = std::min(std::abs(sum), 1.0f);
            // Lines on the bottom edge also reach the row below the last, which has no place in
            // sub. Tiny sums are rounding residue.
            if (r >= rows || cover <= 1e-6f)
                return;
            std::array<float, 4> &p = sub[std::size_t(c) * std::size_t(rows) + std::size_t(r)];
            if (p[3] >= closedAlpha)
                return;
            // Layers come front first, so a new one gets only what is still open: at alpha 0.5, an
            // opaque polygon covering half the sub-pixel adds 0.5 x 0.5 = 0.25, which makes 0.75.
            const float share = (1.0f - p[3]) * cover;
            for (int i = 0; i < 4; ++i)
                p[i] += share * polygon.colour[i];
        });
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::array<float, 4> sum {};
            for (int i = 0; i < Sub; ++i) {
                for (int j = 0; j < Sub; ++j) {
                    const std::size_t cell = std::size_t(x * Sub + i) * std::size_t(rows)
                            + std::size_t(y * Sub + j);
                    for (int k = 0; k < 4; ++k)
                        sum[k] += sub[cell][k] / float(Sub * Sub);
                }
            }
            const float under[4] = {float(qRed(ground)), float(qGreen(ground)),
                                    float(qBlue(ground)), float(qAlpha(ground))};
            // The sums run from 0 to 1 but the ground from 0 to 255, so only the sums are scaled.
            // Premultiplied red at alpha 0.5 on white gives 127.5 + 127.5 for red and 127.5 for
            // green, rounded to 255 and 128.
            int level[4];
            for (int k = 0; k < 4; ++k)
                level[k] = std::clamp(int(sum[k] * 255.0f + (1.0f - sum[3]) * under[k] + 0.5f), 0,
                                      255);
            image.setPixel(x, y, qRgba(level[0], level[1], level[2], level[3]));
        }
    }
    return image;
}

// leftOver: how many cells the canvas left uncleared after reading them, over all layers; the
// canvas's rows and the one below them, which lines on the bottom edge reach.
QImage canvasPainting(const std::vector<Polygon> &front, int width, int height, QRgb ground,
                      int &leftOver)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // The canvas is never told the ground; resolve() finds it in the image, so it must be there
    // first.
    image.fill(ground);
    CoverageColumns coverage;
    coverage.reset(0, width * Sub, height * Sub);
    StripCanvas canvas;
    canvas.reset(width * Sub, height * Sub, 16);
    for (const Polygon &polygon : front) {
        addPolygon(coverage, polygon);
        const float colour[4]
                = {polygon.colour[0], polygon.colour[1], polygon.colour[2], polygon.colour[3]};
        canvas.paintUnder(coverage, colour);
        for (int c = 0; c < width * Sub; ++c) {
            const float *cells = coverage.column(c);
            // For a height of 29 these are 59 cells, 58 rows and the one below. The count is added
            // to leftOver, which the caller sets to 0.
            leftOver += int(std::count_if(cells, cells + height * Sub + 1,
                                          [](float cell) { return cell != 0.0f; }));
        }
    }
    canvas.resolve(image.bits(), image.bytesPerLine(), true, 0);
    return image;
}

// Both images must have the same size, because b is read at the coordinates of a.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                                std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

class TestStripCanvas : public QObject
{
    Q_OBJECT

private slots:
    void sameAsEverySubPixelAlone_data();
    void sameAsEverySubPixelAlone();
};

void TestStripCanvas::sameAsEverySubPixelAlone_data()
{
    QTest::addColumn<int>("shapes");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<bool>("onWhite");
    QTest::addColumn<bool>("rectangles");

    QTest::newRow("opaque polygons, transparent ground") << 12 << true << false << false;
    QTest::newRow("translucent polygons on white") << 12 << false << true << false;
    QTest::newRow("many overlapping, translucent") << 60 << false << false << false;
    QTest::newRow("pixel-aligned rectangles, opaque") << 20 << true << true << true;
}

// Keeping a pixel whole while a layer covers its sub-pixels alike gives, within rounding, the
// pixels that compositing every sub-pixel by itself gives: random polygons crossing each other,
// running off the canvas, with edges inside pixels and along their borders.
void TestStripCanvas::sameAsEverySubPixelAlone()
{
    QFETCH(int, shapes);
    QFETCH(bool, opaque);
    QFETCH(bool, onWhite);
    QFETCH(bool, rectangles);

    const int width = 37;
    const int height = 29;
    // The seed follows from the row alone and is different for the four rows (87, 85, 420 and
    // 155), so a failure can be repeated.
    QRandomGenerator random(uint(shapes * 7 + opaque * 3 + onWhite + rectangles * 11));
    const auto coordinate = [&](int extent) {
        // Reaches a fifth of the extent beyond both sides: for a width of 37 pixels, from -14.8 to
        // 88.8 on 74 sub-pixels. For rectangles it is rounded to whole pixels, so 13.2 becomes 14.
        const double v = (random.bounded(1.4) - 0.2) * extent * Sub;
        return rectangles ? std::round(v / Sub) * Sub : v;
    };
    std::vector<Polygon> front;
    for (int s = 0; s < shapes; ++s) {
        Polygon polygon;
        if (rectangles) {
            // The corners are not sorted, so a rectangle may run in either direction or, when
            // rounding makes two coordinates equal, have no area.
            const double x0 = coordinate(width);
            const double x1 = coordinate(width);
            const double y0 = coordinate(height);
            const double y1 = coordinate(height);
            polygon.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        } else {
            const int corners = 3 + int(random.bounded(5));
            for (int k = 0; k < corners; ++k)
                polygon.points.push_back({coordinate(width), coordinate(height)});
        }
        const float alpha = opaque ? 1.0f : float(0.2 + random.bounded(0.8));
        // Multiplied by alpha because both painters expect premultiplied colours.
        for (int k = 0; k < 3; ++k)
            polygon.colour[std::size_t(k)] = float(random.bounded(1.0)) * alpha;
        polygon.colour[3] = alpha;
        front.push_back(polygon);
    }
    const QRgb ground = onWhite ? qRgba(255, 255, 255, 255) : 0;

    const QImage plain = plainPainting(front, width, height, ground);
    int leftOver = 0;
    const QImage painted = canvasPainting(front, width, height, ground, leftOver);
    QCOMPARE(leftOver, 0);
    int changed = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            changed += painted.pixel(x, y) != ground;
    }
    // Two blank images would agree as well, so more than 268 of the 1073 pixels must differ from
    // the ground.
    QVERIFY2(changed > width * height / 4,
             qPrintable(QStringLiteral("%1 pixels painted").arg(changed)));
    const int difference = largestDifference(plain, painted);
    QVERIFY2(difference <= 1, qPrintable(QStringLiteral("%1 levels apart").arg(difference)));
}

QTEST_GUILESS_MAIN(TestStripCanvas)
#include "tst_stripcanvas.moc"
