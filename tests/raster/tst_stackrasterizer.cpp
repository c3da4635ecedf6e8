/*
 * Checks StackRasterizer::paint(), which paints a stack of filled and outlined paths into a
 * QImage, in three ways: narrow strips against one wide strip, single pixels against coverage
 * worked out by hand, and the layers it must refuse. The stack is either read from a drawn scene
 * by layersOf() or built in the test as a single layer. Most images come from painted(), which
 * fills the ground first and returns a null image when paint() refuses. Two null images compare
 * equal, so a test checks its reference image for null before comparing others with it.
 */
#include "../view/accuracychecks.h"

#include "raster/stackrasterizer.h"
#include "view/graphitem.h"

#include <QGraphicsPathItem>
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <QtTest>

// exactCoverage_data() keeps paths in a column of its table, and a column's type has to be known
// to Qt's metatype system.
Q_DECLARE_METATYPE(QPainterPath)

namespace {

// The layers of a drawing as the scene holds them, bottom first.
QVector<StackLayer> layersOf(const QGraphicsScene &scene)
{
    QVector<StackLayer> layers;
    for (QGraphicsItem *item : scene.items(Qt::AscendingOrder)) {
        // An item that is not a path item gives a null pointer here and adds no layer, so the
        // layers keep the stacking order of the paths alone.
        if (auto *layer = dynamic_cast<QGraphicsPathItem *>(item))
            layers.append({layer->path(), layer->brush(), layer->pen(), nullptr});
        // With the range where the scene found each layer thicker than its pen.
        if (auto *layer = dynamic_cast<GraphItem *>(item)) {
            // The range goes to the layer appended last, so a path must have been appended by the
            // time a GraphItem is met: last() may not be called on an empty vector.
            layers.last().thickFrom = layer->thickFrom();
            layers.last().thickTo = layer->thickTo();
        }
    }
    return layers;
}

QImage painted(const QVector<StackLayer> &layers, const QSize &size, QImage::Format format,
               const QColor &ground, const QTransform &toImage, const StackPaintOptions &options)
{
    QImage image(size, format);
    image.fill(ground);
    const bool done = StackRasterizer::paint(image, layers, toImage, options);
    return done ? image : QImage();
}

// Takes the four edges, not a corner and a size: rectangle(5, 5, 95, 25) is 90 wide and 20 high.
QPainterPath rectangle(double left, double top, double right, double bottom)
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    return path;
}

QPainterPath segment(const QPointF &from, const QPointF &to)
{
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

// The width is in the path's units, because a QPen with a width is not cosmetic unless told so;
// the transform therefore scales it. The square caps reach half the width beyond the ends of an
// open line.
const QPen outlinePen(double width)
{
    return QPen(QBrush(Qt::black), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

class TestStackRasterizer : public QObject
{
    Q_OBJECT

private slots:
    void splittingChangesNoPixel_data();
    void splittingChangesNoPixel();
    void exactCoverage_data();
    void exactCoverage();
    void firstSubpathsLeftUnstroked_data();
    void firstSubpathsLeftUnstroked();
    void fillLeftOutBeyondItsThickRange_data();
    void fillLeftOutBeyondItsThickRange();
    void unsupportedLayersAreLeftToQt_data();
    void unsupportedLayersAreLeftToQt();
};

// The kind selects the data: 0 is random, 1 is random with -1 values, 2 is the data of kind 0
// drawn with the last argument of drawUnlabelled() set, and 3 is dense.
void TestStackRasterizer::splittingChangesNoPixel_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("format");

    // Kept as int because a value streamed into a row must have exactly the type of its column;
    // the test casts it back to QImage::Format.
    const int argb = QImage::Format_ARGB32;
    const int premultiplied = QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("random, cubic, transparent") << 0 << 0 << 1.0 << argb;
    QTest::newRow("random, linear, on white") << 0 << 1 << 1.0 << premultiplied;
    QTest::newRow("random, cubic, zoomed in, partly shown") << 0 << 0 << 9.0 << premultiplied;
    QTest::newRow("-1 values") << 1 << 0 << 1.0 << argb;
    QTest::newRow("2D coloring") << 2 << 0 << 1.0 << premultiplied;
    QTest::newRow("dense, many hidden") << 3 << 1 << 1.0 << premultiplied;
}

// Strips of any width, with or without hidden layers left out, give every pixel the value one
// strip over the whole image gives it.
void TestStackRasterizer::splittingChangesNoPixel()
{
    QFETCH(int, kind);
    QFETCH(int, interpolation);
    QFETCH(double, zoom);
    QFETCH(int, format);

    DataSet data = kind == 1 ? randomDataSetWithMinusOnes(11, 18, 30)
            : kind == 3      ? denseDataSet(12, 500, 60, 3)
                             : randomDataSet(10, 18, 30);
    // Without a -1 in the data this row would pass while testing no more than the random rows do.
    if (kind == 1)
        QVERIFY(minusOnes(data) > 0);
    GraphScene scene;
    drawUnlabelled(scene, data, 3, interpolation, kind == 2);
    const QVector<StackLayer> layers = layersOf(scene);
    QCOMPARE(layers.size(), data.layers.size());

    // Against the strip widths tried below, 301 is 43 times 7, four times 64 plus 45, and 300 plus
    // 1, so an even division, a partial strip and a remainder of one pixel all occur.
    const QSize size(301, 173);
    const QRectF drawing = scene.sceneRect();
    // Qt applies the factors from left to right: the drawing's centre moves to the origin, is
    // scaled there, and moves to the centre of the image. At zoom 1 the drawing is as wide as the
    // image but 1.3 times as high, about 225 pixels for 173, so it is cut off at the top and
    // bottom; at zoom 9 only a ninth of its width is shown.
    const QTransform toImage
            = QTransform::fromTranslate(-drawing.center().x(), -drawing.center().y())
            * QTransform::fromScale(zoom * size.width() / drawing.width(),
                                    zoom * 1.3 * size.height() / drawing.height())
            * QTransform::fromTranslate(size.width() / 2.0, size.height() / 2.0);
    const QColor ground = format == QImage::Format_ARGB32 ? QColor(0, 0, 0, 0) : Qt::white;
    const auto imageFormat = QImage::Format(format);

    // The reference avoids both things under test: one strip spans the image, and hidden layers
    // are painted too.
    StackPaintOptions whole;
    whole.stripWidth = size.width();
    whole.skipHidden = false;
    const QImage expected = painted(layers, size, imageFormat, ground, toImage, whole);
    QVERIFY(!expected.isNull());
    // Guards against a comparison of nearly blank images, which would agree whatever the strips
    // do. A tenth of 301 x 173 is 5207 pixels.
    QVERIFY(coveredPixels(expected, ground) > size.width() * size.height() / 10);

    for (const int width : {7, 64, 300}) {
        for (const bool skipHidden : {false, true}) {
            StackPaintOptions split;
            split.stripWidth = width;
            split.skipHidden = skipHidden;
            const QImage actual = painted(layers, size, imageFormat, ground, toImage, split);
            QVERIFY2(actual == expected,
                     qPrintable(QStringLiteral("strips of %1, hidden layers %2")
                                        .arg(width)
                                        .arg(skipHidden ? "skipped" : "painted")));
        }
    }
}

void TestStackRasterizer::exactCoverage_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("alpha");

    // The expected alpha is the covered share of the pixel times 255, rounded. Column 10 is
    // covered from 10.25 to 11, so 0.75 gives 191; row 15 is covered down to 15.5, so 0.5 gives
    // 128; in the corner 0.75 x 0.5 = 0.375 gives 96.
    const QPainterPath box = rectangle(10.25, 5.0, 20.75, 15.5);
    const QTransform identity;
    QTest::newRow("fill, inside") << box << 0.0 << identity << QPoint(15, 10) << 255;
    QTest::newRow("fill, left edge at a quarter")
            << box << 0.0 << identity << QPoint(10, 10) << 191;
    QTest::newRow("fill, right edge at three quarters")
            << box << 0.0 << identity << QPoint(20, 10) << 191;
    QTest::newRow("fill, bottom edge at a half") << box << 0.0 << identity << QPoint(15, 15) << 128;
    QTest::newRow("fill, corner") << box << 0.0 << identity << QPoint(10, 15) << 96;
    QTest::newRow("fill, outside") << box << 0.0 << identity << QPoint(9, 10) << 0;

    // A pen one unit wide through x 10 and y 2 per unit: across a horizontal line it is two
    // pixels high, and its square caps reach five pixels beyond the ends.
    const QPainterPath across = segment(QPointF(2.0, 5.0), QPointF(8.0, 5.0));
    const QTransform stretched = QTransform::fromScale(10.0, 2.0);
    // The line lies at y 10 in the image and the pen covers y 9 to 11, so row 9 is full and row 11
    // empty. Its right end is at x 80 and the cap reaches 85, so column 84 is the last one
    // covered.
    QTest::newRow("pen across, middle") << across << 1.0 << stretched << QPoint(50, 9) << 255;
    QTest::newRow("pen across, its edge") << across << 1.0 << stretched << QPoint(50, 11) << 0;
    QTest::newRow("pen across, cap") << across << 1.0 << stretched << QPoint(84, 10) << 255;
    QTest::newRow("pen across, beyond the cap")
            << across << 1.0 << stretched << QPoint(85, 10) << 0;
    // Along a vertical line the same pen is ten pixels wide and its caps reach one pixel.
    const QPainterPath down = segment(QPointF(5.0, 2.0), QPointF(5.0, 8.0));
    // Here the line lies at x 50 and the pen covers x 45 to 55. Its upper end is at y 4 and the
    // cap reaches up to 3, so row 3 is covered and row 2 is not.
    QTest::newRow("pen down, its side") << down << 1.0 << stretched << QPoint(45, 10) << 255;
    QTest::newRow("pen down, beyond its side") << down << 1.0 << stretched << QPoint(55, 10) << 0;
    QTest::newRow("pen down, cap") << down << 1.0 << stretched << QPoint(50, 3) << 255;
    QTest::newRow("pen down, beyond the cap") << down << 1.0 << stretched << QPoint(50, 2) << 0;
}

void TestStackRasterizer::exactCoverage()
{
    QFETCH(QPainterPath, path);
    QFETCH(double, penWidth);
    QFETCH(QTransform, transform);
    QFETCH(QPoint, pixel);
    QFETCH(int, alpha);

    // A pen width of 0 stands for a test of the fill alone; any other width tests the stroke
    // alone, so that neither can hide an error in the other. Opaque black on a transparent ground
    // makes the alpha read back equal to the coverage.
    const StackLayer layer {path, penWidth > 0.0 ? QBrush() : QBrush(Qt::black),
                            penWidth > 0.0 ? outlinePen(penWidth) : QPen(Qt::NoPen), nullptr};
    const QImage image = painted({layer}, QSize(100, 30), QImage::Format_ARGB32, QColor(0, 0, 0, 0),
                                 transform, StackPaintOptions());
    QVERIFY(!image.isNull());
    QCOMPARE(qAlpha(image.pixel(pixel)), alpha);
}

void TestStackRasterizer::firstSubpathsLeftUnstroked_data()
{
    QTest::addColumn<int>("unstroked");
    QTest::addColumn<int>("firstAlpha");
    QTest::addColumn<int>("secondAlpha");

    QTest::newRow("both stroked") << 0 << 255 << 255;
    QTest::newRow("the first left out") << 1 << 0 << 255;
    QTest::newRow("both left out") << 2 << 0 << 0;
}

// A layer may leave the stroke of its first subpaths to a layer painted later.
void TestStackRasterizer::firstSubpathsLeftUnstroked()
{
    QFETCH(int, unstroked);
    QFETCH(int, firstAlpha);
    QFETCH(int, secondAlpha);

    // The pen is 2 wide, so the lines cover y 4.5 to 6.5 and 19.5 to 21.5. Rows 5 and 20 are thus
    // covered in full, and the alpha read there is either 255 or 0.
    QPainterPath path = segment(QPointF(10.0, 5.5), QPointF(90.0, 5.5));
    path.addPath(segment(QPointF(10.0, 20.5), QPointF(90.0, 20.5)));
    StackLayer layer {path, QBrush(), outlinePen(2.0), nullptr};
    layer.unstrokedSubpaths = unstroked;
    const QImage image = painted({layer}, QSize(100, 30), QImage::Format_ARGB32, QColor(0, 0, 0, 0),
                                 QTransform(), StackPaintOptions());
    QVERIFY(!image.isNull());
    QCOMPARE(qAlpha(image.pixel(50, 5)), firstAlpha);
    QCOMPARE(qAlpha(image.pixel(50, 20)), secondAlpha);
}

// The range is in x and, as the test uses the identity transform, equals pixel columns. The
// letters name the sample points that must show the fill: L at x 20, M at 50 and R at 80. A range
// of 35 to 65 holds only 50, hence "M".
void TestStackRasterizer::fillLeftOutBeyondItsThickRange_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QColor>("penColour");
    QTest::addColumn<QString>("filled");

    const QColor black(Qt::black);
    const QColor translucent(0, 0, 0, 128);
    QTest::newRow("thick anywhere") << -qInf() << qInf() << black << "LMR";
    QTest::newRow("thick in the middle third") << 35.0 << 65.0 << black << "M";
    QTest::newRow("thick from the middle on") << 35.0 << qInf() << black << "MR";
    // A range whose start lies beyond its end is empty.
    QTest::newRow("thick nowhere") << 1.0 << 0.0 << black << "";
    QTest::newRow("a translucent pen hides nothing") << 35.0 << 65.0 << translucent << "LMR";
}

// Where the caller says the fill is no thicker than an opaque pen, the pen hides it and it is
// left out; within the range it is painted, in strips of any width alike.
void TestStackRasterizer::fillLeftOutBeyondItsThickRange()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QColor, penColour);
    QFETCH(QString, filled);

    QPen pen = outlinePen(1.0);
    pen.setColor(penColour);
    StackLayer layer {rectangle(5, 5, 95, 25), QBrush(Qt::red), pen, nullptr};
    layer.thickFrom = from;
    layer.thickTo = to;
    const QImage whole = painted({layer}, QSize(100, 30), QImage::Format_ARGB32, QColor(0, 0, 0, 0),
                                 QTransform(), StackPaintOptions());
    QVERIFY(!whole.isNull());
    // 100 columns are 14 strips of 7 and a remainder of 2, and the range end at 65 is no multiple
    // of 7, so the choice to fill also has to hold where a strip and the range do not line up.
    StackPaintOptions narrow;
    narrow.stripWidth = 7;
    QCOMPARE(painted({layer}, QSize(100, 30), QImage::Format_ARGB32, QColor(0, 0, 0, 0),
                     QTransform(), narrow),
             whole);
    // Inside the outline, well away from the pen.
    QString found;
    for (const auto &[x, third] : {std::pair {20, 'L'}, {50, 'M'}, {80, 'R'}}) {
        // A sample is either pure red or wholly transparent; a half-painted fill fails the test
        // instead of counting as left out.
        if (whole.pixel(x, 15) == qRgb(255, 0, 0))
            found += third;
        else
            QCOMPARE(qAlpha(whole.pixel(x, 15)), 0);
    }
    QCOMPARE(found, filled);
}

void TestStackRasterizer::unsupportedLayersAreLeftToQt_data()
{
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<QBrush>("brush");
    QTest::addColumn<bool>("painted");

    // Each of these pens differs from the supported outlinePen() in one property, so a refusal can
    // be traced to that property.
    QPen cosmetic = outlinePen(1.0);
    cosmetic.setCosmetic(true);
    QPen dashed = outlinePen(1.0);
    dashed.setStyle(Qt::DashLine);
    QPen roundCaps = outlinePen(1.0);
    roundCaps.setCapStyle(Qt::RoundCap);
    QTest::newRow("the layers' own pen") << outlinePen(0.3) << QBrush(Qt::red) << true;
    QTest::newRow("no pen, no brush") << QPen(Qt::NoPen) << QBrush() << true;
    QTest::newRow("cosmetic pen") << cosmetic << QBrush(Qt::red) << false;
    QTest::newRow("dashed pen") << dashed << QBrush(Qt::red) << false;
    QTest::newRow("round caps") << roundCaps << QBrush(Qt::red) << false;
    QTest::newRow("gradient brush") << outlinePen(0.3) << QBrush(QLinearGradient()) << false;
}

// What it cannot paint exactly it does not paint at all, so that the caller can ask Qt.
void TestStackRasterizer::unsupportedLayersAreLeftToQt()
{
    QFETCH(QPen, pen);
    QFETCH(QBrush, brush);
    // This local hides the helper painted(), so the test calls StackRasterizer::paint() directly,
    // which it needs anyway to see the image after a refusal.
    QFETCH(bool, painted);

    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QImage before = image;
    const StackLayer layer {rectangle(2, 2, 18, 18), brush, pen, nullptr};
    QCOMPARE(StackRasterizer::paint(image, {layer}, QTransform()), painted);
    // A refusal must leave the image untouched, or what Qt then paints would lie over a partial
    // result. The row with neither pen nor brush is accepted and yet changes nothing, hence the
    // check of the brush.
    QCOMPARE(image != before, painted && brush.style() != Qt::NoBrush);
}

// Graphics scenes need a full application object, which this macro creates before the tests run.
QTEST_MAIN(TestStackRasterizer)
#include "tst_stackrasterizer.moc"
