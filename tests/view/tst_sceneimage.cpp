/*
 * Renders GraphScene drawings to images with renderToImage and inspects the pixels. Each test
 * builds its own scene, and most of them draw a data set whose covered area is known beforehand: a
 * triangle with empty corners or a band that fills the frame. imagePoint turns scene positions
 * into pixels to sample, and coveredPixels counts what was painted in a rectangle. The data-driven
 * tests vary size, aspect handling and file format, down to sizes for which no image can exist.
 */
#include "viewtesthelpers.h"

#include "view/graphscene.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QColor layerColor(0, 0, 255);

// Labels off and every layer in the first colour, so that sampled pixels have one known colour.
void setUpPlainScene(GraphScene &scene)
{
    scene.setLabeling(false);
    scene.setInterpolation(1);
    scene.setColors(layerColor, QColor(255, 0, 0));
    scene.setColoring(2);
}

// One triangle over the time axis: its peak in the middle, transparent corners above it.
DataSet peak()
{
    // The values at the three time points are 0, 10 and 0, so the layer has no height at either
    // end and the upper corners of the frame stay empty.
    return makeDataSet({{"Peak", {0, 10, 0}}});
}

// One band filling the whole frame.
DataSet band()
{
    return makeDataSet({{"Band", {10, 10, 10}}});
}

// Where a scene point lands in an image rendered from the scene rectangle.
QPoint imagePoint(const GraphScene &scene, const QSize &size, const QPointF &scenePoint,
                  bool keepAspect)
{
    // Scene y grows downwards and the drawing lies at negative y, so the rectangle's origin is
    // subtracted before scaling. With the aspect kept, the smaller factor serves both axes and no
    // offset is added, as the drawing is not centred. int() cuts the fraction off and so picks the
    // pixel that holds the point.
    const QRectF source = scene.sceneRect();
    double sx = size.width() / source.width();
    double sy = size.height() / source.height();
    if (keepAspect)
        sx = sy = qMin(sx, sy);
    return QPoint(int((scenePoint.x() - source.x()) * sx), int((scenePoint.y() - source.y()) * sy));
}

int coveredPixels(const QImage &image, const QRect &area)
{
    // Any alpha above 0 counts, so half-covered antialiased pixels are included. Both loops
    // include the last row and column, because QRect::bottom() and right() lie inside the
    // rectangle. The area must lie within the image, as QImage::pixel needs valid coordinates.
    int covered = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                ++covered;
        }
    }
    return covered;
}

QImage transparentImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so the fill is needed before the image can serve as
    // an expected value.
    image.fill(QColor(0, 0, 0, 0));
    return image;
}

} // namespace

class TestSceneImage : public QObject
{
    Q_OBJECT

private slots:
    void sizeAndFormat_data();
    void sizeAndFormat();
    void transparentAroundLayersColouredInside();
    void aspectRule_data();
    void aspectRule();
    void savedFile_data();
    void savedFile();
    void renderBeforeAnyDrawing_data();
    void renderBeforeAnyDrawing();
    void impossibleSizeGivesNullImage_data();
    void impossibleSizeGivesNullImage();
    void selectedLayerRenderedLighter();
};

void TestSceneImage::sizeAndFormat_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("keepAspect");

    QTest::newRow("default export size") << QSize(1920, 1080) << false;
    QTest::newRow("square, aspect kept") << QSize(300, 300) << true;
    QTest::newRow("one pixel") << QSize(1, 1) << false;
    QTest::newRow("tall strip, aspect kept") << QSize(20, 700) << true;
}

void TestSceneImage::sizeAndFormat()
{
    QFETCH(QSize, size);
    QFETCH(bool, keepAspect);

    GraphScene scene;
    DataSet data = peak();
    scene.redraw(data);
    const QRectF sceneRect = scene.sceneRect();
    const int items = scene.items().size();

    const QImage image = scene.renderToImage(size.width(), size.height(), keepAspect);
    // The size is the requested one even with the aspect kept: spare room stays in the image and
    // is not cut off.
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    // Rendering leaves the scene as it was.
    QCOMPARE(scene.sceneRect(), sceneRect);
    QCOMPARE(scene.items().size(), items);
}

void TestSceneImage::transparentAroundLayersColouredInside()
{
    GraphScene scene;
    setUpPlainScene(scene);
    DataSet data = peak();
    scene.redraw(data);

    const QSize size(512, 256);
    const QImage image = scene.renderToImage(size.width(), size.height(), false);
    // The peak is at x = 512. At x = 100 the left flank has risen to about 100/512, a fifth of the
    // peak, and at x = 900 the right one is down to 124/512, a quarter, so both points at -400 lie
    // above the layer, while (512, -100) is well inside it.
    const QPoint inside = imagePoint(scene, size, QPointF(512, -100), false);
    const QPoint aboveLeftFlank = imagePoint(scene, size, QPointF(100, -400), false);
    const QPoint aboveRightFlank = imagePoint(scene, size, QPointF(900, -400), false);

    QCOMPARE(image.pixelColor(inside), layerColor);
    QCOMPARE(image.pixel(aboveLeftFlank), qRgba(0, 0, 0, 0));
    QCOMPARE(image.pixel(aboveRightFlank), qRgba(0, 0, 0, 0));
}

void TestSceneImage::aspectRule_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<QRect>("drawn");

    // The band is twice as wide as high.
    QTest::newRow("aspect kept, square image") << QSize(400, 400) << true << QRect(0, 0, 400, 200);
    // The height limits the scale here: 100 pixels of height allow 200 of width, and the other 800
    // columns stay empty.
    QTest::newRow("aspect kept, wide image") << QSize(1000, 100) << true << QRect(0, 0, 200, 100);
    QTest::newRow("aspect ignored, square image")
            << QSize(400, 400) << false << QRect(0, 0, 400, 400);
    QTest::newRow("aspect ignored, tall image")
            << QSize(100, 600) << false << QRect(0, 0, 100, 600);
}

// Kept: the drawing starts at the top-left corner and the rest stays transparent. Ignored: the
// drawing covers the image up to all four edges.
void TestSceneImage::aspectRule()
{
    QFETCH(QSize, size);
    QFETCH(bool, keepAspect);
    QFETCH(QRect, drawn);

    GraphScene scene;
    setUpPlainScene(scene);
    DataSet data = band();
    scene.redraw(data);

    const QImage image = scene.renderToImage(size.width(), size.height(), keepAspect);
    const QRect topRow(drawn.left(), drawn.top(), drawn.width(), 1);
    // QRect::bottom() is top + height - 1, so for a drawing 200 pixels high this is row 199, the
    // last one that must be covered.
    const QRect bottomRow(drawn.left(), drawn.bottom(), drawn.width(), 1);
    const QRect leftColumn(drawn.left(), drawn.top(), 1, drawn.height());
    const QRect rightColumn(drawn.right(), drawn.top(), 1, drawn.height());
    QCOMPARE(coveredPixels(image, topRow), drawn.width());
    QCOMPARE(coveredPixels(image, bottomRow), drawn.width());
    QCOMPARE(coveredPixels(image, leftColumn), drawn.height());
    QCOMPARE(coveredPixels(image, rightColumn), drawn.height());
    QCOMPARE(image.pixelColor(drawn.center()), layerColor);
    // One more pixel each way for the antialiased edge.
    const QRect withEdge = drawn.adjusted(0, 0, 1, 1);
    // Total minus covered pixels inside gives the covered pixels outside, which must be 0. For the
    // 400 x 400 image with the aspect kept, withEdge is 401 x 201 and is clipped to 400 x 201.
    // Without the clipping, coveredPixels would read beyond the image wherever the drawing reaches
    // its edge.
    QCOMPARE(coveredPixels(image, image.rect()) - coveredPixels(image, withEdge & image.rect()), 0);
}

void TestSceneImage::savedFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QColor>("outside");
    QTest::addColumn<int>("tolerance");

    QTest::newRow("PNG keeps transparency") << "export.png" << QColor(0, 0, 0, 0) << 0;
    // JPEG has no alpha channel and compresses lossily.
    QTest::newRow("JPEG shows transparency black") << "export.jpg" << QColor(0, 0, 0) << 8;
}

void TestSceneImage::savedFile()
{
    QFETCH(QString, fileName);
    QFETCH(QColor, outside);
    QFETCH(int, tolerance);

    GraphScene scene;
    setUpPlainScene(scene);
    DataSet data = peak();
    scene.redraw(data);

    const QSize size(640, 320);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    // save() picks the format from the suffix of the path, so the file name in each row decides
    // between PNG and JPEG.
    QVERIFY(scene.renderToImage(size.width(), size.height(), false).save(path));

    const QImage saved(path);
    QCOMPARE(saved.size(), size);
    // The tolerance applies to the colour channels only. Alpha must match exactly: 0 around the
    // layer in the PNG, 255 in the JPEG, where QColor(0, 0, 0) is opaque.
    const auto near = [tolerance](const QColor &actual, const QColor &expected) {
        return qAbs(actual.red() - expected.red()) <= tolerance
                && qAbs(actual.green() - expected.green()) <= tolerance
                && qAbs(actual.blue() - expected.blue()) <= tolerance
                && actual.alpha() == expected.alpha();
    };
    const QColor around = saved.pixelColor(imagePoint(scene, size, QPointF(100, -400), false));
    const QColor within = saved.pixelColor(imagePoint(scene, size, QPointF(512, -100), false));
    QVERIFY2(near(around, outside), qPrintable(around.name(QColor::HexArgb)));
    QVERIFY2(near(within, layerColor), qPrintable(within.name(QColor::HexArgb)));
}

void TestSceneImage::renderBeforeAnyDrawing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("keepAspect");

    QTest::newRow("default export size") << QSize(1920, 1080) << false;
    QTest::newRow("square, aspect kept") << QSize(64, 64) << true;
}

void TestSceneImage::renderBeforeAnyDrawing()
{
    QFETCH(QSize, size);
    QFETCH(bool, keepAspect);

    GraphScene scene;
    // QImage equality covers size, format and pixels, so a single painted pixel or a null image
    // would fail here.
    QCOMPARE(scene.renderToImage(size.width(), size.height(), keepAspect), transparentImage(size));
}

void TestSceneImage::impossibleSizeGivesNullImage_data()
{
    QTest::addColumn<QSize>("size");

    // At four bytes a pixel this would take 4e9 bytes.
    QTest::newRow("width beyond what an image can hold") << QSize(100000000, 10);
    QTest::newRow("zero size") << QSize(0, 0);
    QTest::newRow("negative height") << QSize(10, -1);
}

void TestSceneImage::impossibleSizeGivesNullImage()
{
    QFETCH(QSize, size);

    GraphScene scene;
    DataSet data = peak();
    scene.redraw(data);
    QCOMPARE(scene.renderToImage(size.width(), size.height(), false).isNull(), true);
}

void TestSceneImage::selectedLayerRenderedLighter()
{
    GraphScene scene;
    setUpPlainScene(scene);
    DataSet data = peak();
    scene.redraw(data);
    const QSize size(300, 150);
    const QPoint inside = imagePoint(scene, size, QPointF(512, -100), false);
    // value(0) gives a null pointer for an empty list where at(0) would assert, so a scene without
    // layers ends in a normal test failure.
    QGraphicsItem *layer = layerItemsBottomUp(scene).value(0);
    QVERIFY(layer);

    // Each call renders anew, so the three comparisons see the selection state of that moment.
    const auto renderedColour
            = [&] { return scene.renderToImage(size.width(), size.height(), false).pixel(inside); };
    QCOMPARE(renderedColour(), layerColor.rgba());
    layer->setSelected(true);
    // Pure blue is already at full brightness, so lighter() lowers its saturation instead, to
    // about (127, 127, 255).
    QCOMPARE(renderedColour(), layerColor.lighter().rgba());
    layer->setSelected(false);
    QCOMPARE(renderedColour(), layerColor.rgba());
}

QTEST_MAIN(TestSceneImage)
#include "tst_sceneimage.moc"
