#include "accuracychecks.h"

#include "model/fileloader.h"
#include "view/graphitem.h"
#include "view/graphscene.h"
#include "view/graphview.h"
#include "view/sceneimage.h"

#include <QGraphicsPathItem>
#include <QImage>
#include <QtTest>

namespace {

enum DataKind { Random, MinusOnes, TwoDColoring, Dense };

const char *const baselineNames[] = {"Stacked", "ThemeRiver", "MinWiggle", "Stream"};
const char *const interpolationNames[] = {"cubic", "linear"};

DataSet dataOfKind(int kind, unsigned seed)
{
    switch (kind) {
    case MinusOnes:
        return randomDataSetWithMinusOnes(seed, 14, 40);
    case Dense:
        return denseDataSet(seed, 400, 200, 5);
    default:
        return randomDataSet(seed, 14, 40);
    }
}

// The export, Qt's 1x painting and the reference of one drawing, compared.
struct Measured
{
    Accuracy exported;
    Accuracy qt;
    int covered = 0;
};

Measured measureExport(GraphScene &scene, const QSize &size)
{
    QGraphicsScene plain;
    copyLayersAsPlainItems(scene, plain);
    const QTransform toImage = exportTransform(scene.sceneRect(), size, false);
    const QColor transparent(0, 0, 0, 0);
    const QImage reference = referencePainting(plain, size, toImage, transparent);
    const QImage qt = qtPainting(plain, size, toImage, transparent, 1);
    const QImage exported = scene.renderToImage(size.width(), size.height(), false);

    Measured m;
    m.exported = accuracy(exported, reference);
    m.qt = accuracy(qt, reference);
    m.covered = coveredPixels(reference, transparent);
    qInfo().noquote() << "new:" << m.exported.figures() << "| Qt 1x:" << m.qt.figures()
                      << "| reference:" << accuracy(reference, reference).figures();
    return m;
}

// The layer items for which the test holds.
int layerItemsWhere(const QGraphicsScene &scene, bool (*test)(const GraphItem &))
{
    int count = 0;
    for (QGraphicsItem *item : scene.items()) {
        auto *layer = dynamic_cast<GraphItem *>(item);
        count += layer && test(*layer) ? 1 : 0;
    }
    return count;
}

// The drawing fitted into size, with what layers share painted once and with every layer's
// whole outline; false unless both were painted.
bool paintBothWays(const GraphScene &scene, const QSize &size, QImage &once, QImage &perLayer)
{
    const QTransform toImage = exportTransform(scene.sceneRect(), size, false);
    once = QImage(size, QImage::Format_ARGB32_Premultiplied);
    once.fill(Qt::transparent);
    perLayer = once;
    return renderInStrips(scene, once, scene.sceneRect(), toImage, SharedLines::Once)
            && renderInStrips(scene, perLayer, scene.sceneRect(), toImage, SharedLines::PerLayer);
}

// Fails the running test unless the painting with shared lines once lies at least as close to
// the reference as the one with every layer's whole outline.
void checkOnceAtLeastAsClose(const GraphScene &scene, const QImage &once, const QImage &perLayer)
{
    QGraphicsScene plain;
    copyLayersAsPlainItems(scene, plain);
    const QTransform toImage = exportTransform(scene.sceneRect(), once.size(), false);
    const QImage reference = referencePainting(plain, once.size(), toImage, Qt::transparent);
    checkAtLeastAsClose(accuracy(once, reference), accuracy(perLayer, reference), "once",
                        "per layer");
}

} // namespace

class TestRasterAccuracy : public QObject
{
    Q_OBJECT

private slots:
    void metricsOfKnownDifferences_data();
    void metricsOfKnownDifferences();
    void referenceAveragesSubsamples_data();
    void referenceAveragesSubsamples();
    void qtPaintingAsSceneRenders_data();
    void qtPaintingAsSceneRenders();
    void sampleQtNearReference();
    void exportAtLeastAsCloseAsQt_data();
    void exportAtLeastAsCloseAsQt();
    void denseExportCleanerThanQt_data();
    void denseExportCleanerThanQt();
    void viewPaintsAsExport_data();
    void viewPaintsAsExport();
    void bandsPaintAsTheirLayers_data();
    void bandsPaintAsTheirLayers();
    void sharedEdgesStrokedOnce_data();
    void sharedEdgesStrokedOnce();
};

void TestRasterAccuracy::metricsOfKnownDifferences_data()
{
    QTest::addColumn<QRgb>("changed");
    QTest::addColumn<int>("changedPixels");
    QTest::addColumn<qint64>("totalDifference");
    QTest::addColumn<qint64>("beyond32");
    QTest::addColumn<qint64>("beyond64");

    // Against 100 pixels of opaque grey 100.
    const QRgb grey = qRgba(100, 100, 100, 255);
    QTest::newRow("identical") << grey << 100 << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("every channel of every pixel 1 level off")
            << qRgba(101, 99, 101, 254) << 100 << qint64(400) << qint64(0) << qint64(0);
    QTest::newRow("one channel 32 levels off")
            << qRgba(100, 132, 100, 255) << 1 << qint64(32) << qint64(0) << qint64(0);
    QTest::newRow("one channel 33 levels off")
            << qRgba(100, 100, 67, 255) << 1 << qint64(33) << qint64(1) << qint64(0);
    QTest::newRow("alpha 65 levels off")
            << qRgba(100, 100, 100, 190) << 1 << qint64(65) << qint64(1) << qint64(1);
    QTest::newRow("two pixels, all channels apart")
            << qRgba(0, 0, 0, 0) << 2 << qint64(2 * 555) << qint64(2) << qint64(2);
}

void TestRasterAccuracy::metricsOfKnownDifferences()
{
    QFETCH(QRgb, changed);
    QFETCH(int, changedPixels);
    QFETCH(qint64, totalDifference);
    QFETCH(qint64, beyond32);
    QFETCH(qint64, beyond64);

    QImage reference(10, 10, QImage::Format_ARGB32_Premultiplied);
    reference.fill(qRgba(100, 100, 100, 255));
    QImage image = reference;
    for (int i = 0; i < changedPixels; ++i)
        image.setPixel(i % 10, i / 10, changed);

    const Accuracy a = accuracy(image, reference);
    QCOMPARE(a.pixels, qint64(100));
    QCOMPARE(a.totalDifference, totalDifference);
    QCOMPARE(a.beyond32, beyond32);
    QCOMPARE(a.beyond64, beyond64);
    QCOMPARE(a.meanDifference(), double(totalDifference) / 400.0);
    // The measure is symmetric.
    QCOMPARE(accuracy(reference, image).totalDifference, totalDifference);
}

void TestRasterAccuracy::referenceAveragesSubsamples_data()
{
    QTest::addColumn<bool>("stroke");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("expected");

    // A red fill to x = 10.25, y = 5.5 pixels, or a black line one pixel wide along x = 5,
    // drawn in scene units of half a pixel: the transform and the pen's scaling both count.
    QTest::newRow("fill, inside") << false << QPoint(3, 2) << qRgba(255, 0, 0, 255);
    QTest::newRow("fill, quarter of a column") << false << QPoint(10, 2) << qRgba(64, 0, 0, 64);
    QTest::newRow("fill, eighth at the corner") << false << QPoint(10, 5) << qRgba(32, 0, 0, 32);
    QTest::newRow("fill, beyond") << false << QPoint(11, 2) << qRgba(0, 0, 0, 0);
    QTest::newRow("pen, left half") << true << QPoint(4, 3) << qRgba(0, 0, 0, 128);
    QTest::newRow("pen, right half") << true << QPoint(5, 3) << qRgba(0, 0, 0, 128);
    QTest::newRow("pen, beside") << true << QPoint(6, 3) << qRgba(0, 0, 0, 0);
}

void TestRasterAccuracy::referenceAveragesSubsamples()
{
    QFETCH(bool, stroke);
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, expected);

    QGraphicsScene plain;
    QPainterPath path;
    if (stroke) {
        path.moveTo(10, 0);
        path.lineTo(10, 16);
        plain.addPath(path, QPen(Qt::black, 2.0, Qt::SolidLine, Qt::FlatCap), Qt::NoBrush);
    } else {
        path.addRect(0, 0, 20.5, 11);
        plain.addPath(path, Qt::NoPen, QBrush(Qt::red));
    }
    const QImage image = referencePainting(plain, QSize(12, 8), QTransform::fromScale(0.5, 0.5),
                                           Qt::transparent);
    QCOMPARE(image.size(), QSize(12, 8));
    QCOMPARE(image.pixel(pixel), expected);
}

void TestRasterAccuracy::qtPaintingAsSceneRenders_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("keepAspect");

    QTest::newRow("stretched") << QSize(480, 270) << false;
    QTest::newRow("aspect kept, wide") << QSize(600, 120) << true;
    QTest::newRow("aspect kept, tall") << QSize(200, 400) << true;
}

// The 1x painting that everything is held against, and the placement of the reference, are
// those of QGraphicsScene::render.
void TestRasterAccuracy::qtPaintingAsSceneRenders()
{
    QFETCH(QSize, size);
    QFETCH(bool, keepAspect);

    DataSet data = randomDataSet(3, 14, 40);
    GraphScene scene;
    drawUnlabelled(scene, data, 1, 0);
    QGraphicsScene plain;
    copyLayersAsPlainItems(scene, plain);

    QImage rendered(size, QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    painter.setRenderHint(QPainter::Antialiasing);
    plain.render(&painter, QRectF(QPointF(0, 0), size), plain.sceneRect(),
                 keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    painter.end();
    QVERIFY(coveredPixels(rendered, Qt::transparent) > size.width() * size.height() / 10);

    const QImage painted = qtPainting(
            plain, size, exportTransform(plain.sceneRect(), size, keepAspect), Qt::transparent, 1);
    QCOMPARE(painted, rendered);
}

// The harness against known figures: Qt's 1x painting of the sample lies about half a level
// from the reference on average here (a quarter at 1920 x 1080). A reference shifted by a
// quarter of a pixel would put twice as many pixels beyond 64 levels.
void TestRasterAccuracy::sampleQtNearReference()
{
    DataSet data;
    QVERIFY(DataLoader().LoadData(QFINDTESTDATA("../../data/boxoffice2013.dat"), data));
    GraphScene scene;
    drawUnlabelled(scene, data, 3, 0);
    const QSize size(960, 540);
    const Measured m = measureExport(scene, size);
    QVERIFY2(m.covered > size.width() * size.height() / 10, qPrintable(QString::number(m.covered)));
    QVERIFY2(m.qt.meanDifference() < 0.6, qPrintable(m.qt.figures()));
    QVERIFY2(m.qt.percentBeyond32() < 1.5, qPrintable(m.qt.figures()));
    QVERIFY2(m.qt.percentBeyond64() < 0.2, qPrintable(m.qt.figures()));
}

void TestRasterAccuracy::exportAtLeastAsCloseAsQt_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<QSize>("size");

    // Each scaled unequally: wider than the scene, taller, and much flatter.
    const struct
    {
        const char *name;
        QSize size;
    } shapes[] = {
            {"stretched", QSize(480, 270)}, {"tall", QSize(200, 400)}, {"wide", QSize(600, 120)}};
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 2; ++i) {
            const auto &shape = shapes[(b * 2 + i) % 3];
            QTest::addRow("%s, %s, %s", baselineNames[b], interpolationNames[i], shape.name)
                    << int(Random) << b << i << shape.size;
        }
    }
    const struct
    {
        DataKind kind;
        const char *name;
        int baseline;
        int interpolation;
        int shape;
    } special[] = {
            {MinusOnes, "-1 values", 0, 1, 0},      {MinusOnes, "-1 values", 3, 0, 1},
            {MinusOnes, "-1 values", 1, 0, 2},      {TwoDColoring, "2D coloring", 2, 0, 0},
            {TwoDColoring, "2D coloring", 3, 1, 2},
    };
    for (const auto &row : special) {
        QTest::addRow("%s, %s, %s, %s", row.name, baselineNames[row.baseline],
                      interpolationNames[row.interpolation], shapes[row.shape].name)
                << int(row.kind) << row.baseline << row.interpolation << shapes[row.shape].size;
    }
}

void TestRasterAccuracy::exportAtLeastAsCloseAsQt()
{
    QFETCH(int, kind);
    QFETCH(int, baseline);
    QFETCH(int, interpolation);
    QFETCH(QSize, size);

    DataSet data = dataOfKind(kind, unsigned(kind * 100 + baseline * 10 + interpolation));
    if (kind == MinusOnes)
        QVERIFY(minusOnes(data) > 10);
    GraphScene scene;
    drawUnlabelled(scene, data, baseline, interpolation, kind == TwoDColoring);

    const Measured m = measureExport(scene, size);
    // Something was drawn, so the comparison means something.
    QVERIFY2(m.covered > size.width() * size.height() / 10, qPrintable(QString::number(m.covered)));
    checkAtLeastAsClose(m.exported, m.qt, "new");
}

void TestRasterAccuracy::denseExportCleanerThanQt_data()
{
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<int>("layers");
    QTest::addColumn<int>("timePoints");

    QTest::newRow("Dense, Stream, cubic, 400 x 200") << 3 << 0 << 400 << 200;
    QTest::newRow("Dense, Stacked, linear, 600 x 150") << 0 << 1 << 600 << 150;
}

// Hundreds of layers, most thinner than the outline pen: Qt lets the ground and the layers
// below show through every one of their edges, the reference does not.
void TestRasterAccuracy::denseExportCleanerThanQt()
{
    QFETCH(int, baseline);
    QFETCH(int, interpolation);
    QFETCH(int, layers);
    QFETCH(int, timePoints);

    DataSet data = denseDataSet(unsigned(layers + timePoints), layers, timePoints, 5);
    GraphScene scene;
    drawUnlabelled(scene, data, baseline, interpolation);
    const float tallest = *std::max_element(data.totals.begin(), data.totals.end());
    const int thin = int(std::count_if(data.layers.begin(), data.layers.end(), [&](const Layer &l) {
        return l.maxValue * 512.0f / tallest < 0.3f;
    }));
    qInfo("%d of %d layers thinner than the pen", thin, layers);
    QVERIFY2(thin > layers / 2, qPrintable(QStringLiteral("%1 thin layers").arg(thin)));

    const QSize size(600, 340);
    const Measured m = measureExport(scene, size);
    QVERIFY2(m.covered > size.width() * size.height() / 10, qPrintable(QString::number(m.covered)));
    const QString figures
            = QStringLiteral("new: %1; Qt 1x: %2").arg(m.exported.figures(), m.qt.figures());
    QVERIFY2(m.exported.totalDifference * 5 <= m.qt.totalDifference * 3, qPrintable(figures));
    QVERIFY2(m.exported.beyond32 * 5 <= m.qt.beyond32 * 3, qPrintable(figures));
    checkAtLeastAsClose(m.exported, m.qt, "new");
}

void TestRasterAccuracy::viewPaintsAsExport_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("inParts");

    for (const bool inParts : {false, true}) {
        const char *exposure = inParts ? "exposed in two parts" : "exposed at once";
        QTest::addRow("Stream, cubic, fitted, %s", exposure)
                << int(Random) << 3 << 0 << 1.0 << inParts;
        QTest::addRow("ThemeRiver, linear, zoomed in, %s", exposure)
                << int(Random) << 1 << 1 << 5.0 << inParts;
        QTest::addRow("-1 values, Stacked, cubic, zoomed in, %s", exposure)
                << int(MinusOnes) << 0 << 0 << 3.0 << inParts;
        QTest::addRow("2D coloring, MinWiggle, cubic, fitted, %s", exposure)
                << int(TwoDColoring) << 2 << 0 << 1.0 << inParts;
        QTest::addRow("Dense, Stream, cubic, fitted, %s", exposure)
                << int(Dense) << 3 << 0 << 1.0 << inParts;
    }
}

// What the window shows is what the export draws through the same transform onto the same
// ground, however much of the view a paint event exposes: a partial update must not leave
// seams.
void TestRasterAccuracy::viewPaintsAsExport()
{
    QFETCH(int, kind);
    QFETCH(int, baseline);
    QFETCH(int, interpolation);
    QFETCH(double, zoom);
    QFETCH(bool, inParts);

    DataSet data = dataOfKind(kind, unsigned(kind * 100 + baseline * 10 + interpolation + 5));
    GraphScene scene;
    drawUnlabelled(scene, data, baseline, interpolation, kind == TwoDColoring);

    GraphView view(&scene);
    view.resize(600, 340);
    view.show();
    view.fitScene();
    view.scale(zoom, zoom);
    view.centerOn(scene.sceneRect().center() + QPointF(scene.sceneRect().width() / 7, 0));

    const QSize size = view.viewport()->size();
    QImage shown(size, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    if (inParts) {
        const QRect left(0, 0, size.width() / 3, size.height());
        const QRect right(left.width(), 0, size.width() - left.width(), size.height());
        view.viewport()->render(&shown, left.topLeft(), left);
        view.viewport()->render(&shown, right.topLeft(), right);
    } else {
        view.viewport()->render(&shown);
    }

    QImage exported(size, QImage::Format_ARGB32_Premultiplied);
    exported.fill(view.backgroundBrush().color());
    QVERIFY(renderInStrips(scene, exported, view.mapToScene(view.viewport()->rect()).boundingRect(),
                           view.viewportTransform()));
    const int covered = coveredPixels(exported, view.backgroundBrush().color());
    QVERIFY2(covered > size.width() * size.height() / 10, qPrintable(QString::number(covered)));

    const Accuracy a = accuracy(shown, exported);
    QVERIFY2(a.largest <= 1,
             qPrintable(
                     QStringLiteral("up to %1 levels apart; %2").arg(a.largest).arg(a.figures())));
}

QTEST_MAIN(TestRasterAccuracy)
#include "tst_rasteraccuracy.moc"

void TestRasterAccuracy::bandsPaintAsTheirLayers_data()
{
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<int>("layers");
    QTest::addColumn<int>("timePoints");
    QTest::addColumn<bool>("withMinusOnes");

    QTest::newRow("Stream, cubic, 400 x 200") << 3 << 0 << 400 << 200 << false;
    QTest::newRow("Stacked, linear, 600 x 150") << 0 << 1 << 600 << 150 << false;
    QTest::newRow("ThemeRiver, cubic, 3000 x 2") << 1 << 0 << 3000 << 2 << false;
    QTest::newRow("MinWiggle, cubic, 2000 x 1") << 2 << 0 << 2000 << 1 << false;
    QTest::newRow("Stacked, cubic, 400 x 200, -1 values") << 0 << 0 << 400 << 200 << true;
}

// Runs of layers thinner than the pen are painted as one band each. Where the pens of many such
// layers cross the same sub-pixel along an edge, each adds its share, which darkens the edge
// more than its area does; the band paints the area they cover together, so it must come at
// least as close to the reference as the layers painted one by one.
void TestRasterAccuracy::bandsPaintAsTheirLayers()
{
    QFETCH(int, baseline);
    QFETCH(int, interpolation);
    QFETCH(int, layers);
    QFETCH(int, timePoints);
    QFETCH(bool, withMinusOnes);

    DataSet data = denseDataSet(unsigned(layers * timePoints), layers, timePoints, 5);
    if (withMinusOnes) {
        // A value that could not be read, in the middle of every fifth layer's run.
        for (int i = 1; i < data.layers.size(); i += 5) {
            Layer &layer = data.layers[i];
            layer.values[(layer.firstIndex + layer.lastIndex) / 2] = -1.0f;
        }
    }
    GraphScene scene;
    drawUnlabelled(scene, data, baseline, interpolation);
    const int joined
            = layerItemsWhere(scene, [](const GraphItem &layer) { return bool(layer.band()); });
    qInfo("%d of %d layers joined into bands", joined, layers);
    QVERIFY2(joined > layers / 4, qPrintable(QString::number(joined)));

    const QSize size(600, 340);
    QImage bands;
    QImage oneByOne;
    QVERIFY(paintBothWays(scene, size, bands, oneByOne));
    QVERIFY(coveredPixels(bands, Qt::transparent) > size.width() * size.height() / 10);
    checkOnceAtLeastAsClose(scene, bands, oneByOne);
}

void TestRasterAccuracy::sharedEdgesStrokedOnce_data()
{
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<int>("kind");

    for (int baseline = 0; baseline < 4; ++baseline) {
        for (int interpolation = 0; interpolation < 2; ++interpolation) {
            QTest::addRow("%s, %s", baselineNames[baseline], interpolationNames[interpolation])
                    << baseline << interpolation << int(Random);
        }
    }
    QTest::newRow("Stream, cubic, -1 values") << 3 << 0 << int(MinusOnes);
}

// Where the layers above stroke all of a layer's upper edge, its own stroke of that edge is
// left out. The later stroke covers the same sub-pixels, so the two paintings differ only by
// what compositing a partly covered sub-pixel twice adds: at most a quarter of the range. A
// line left out that nothing strokes again would differ by far more.
void TestRasterAccuracy::sharedEdgesStrokedOnce()
{
    QFETCH(int, baseline);
    QFETCH(int, interpolation);
    QFETCH(int, kind);

    DataSet data = kind == MinusOnes
            ? randomDataSetWithMinusOnes(unsigned(baseline + 7), 30, 40)
            : randomDataSet(unsigned(baseline * 2 + interpolation), 30, 40);
    GraphScene scene;
    drawUnlabelled(scene, data, baseline, interpolation);
    const int shared = layerItemsWhere(
            scene, [](const GraphItem &layer) { return layer.upperEdgeDrawnAbove(); });
    qInfo("%d of 30 upper edges stroked by the layers above", shared);
    QVERIFY2(shared >= 5, qPrintable(QString::number(shared)));

    // Large enough for the pen to be over a pixel wide, so that a line left out shows in full.
    QImage once;
    QImage perLayer;
    QVERIFY(paintBothWays(scene, QSize(3600, 1800), once, perLayer));
    const Accuracy a = accuracy(once, perLayer);
    QVERIFY2(a.totalDifference > 0, "no stroke was left out");
    QVERIFY2(a.largest <= 65, qPrintable(QStringLiteral("largest %1 levels").arg(a.largest)));

    // At the usual size, closer to the reference where fewer sub-pixels are composited twice.
    QVERIFY(paintBothWays(scene, QSize(900, 500), once, perLayer));
    checkOnceAtLeastAsClose(scene, once, perLayer);
}
