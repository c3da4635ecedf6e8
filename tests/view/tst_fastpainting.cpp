#include "accuracychecks.h"

#include "view/graphscene.h"
#include "view/graphview.h"

#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QtTest>

namespace {

// The scene's own items as QGraphicsScene::render paints them, as a view does.
QImage renderedItems(QGraphicsScene &scene, const QSize &size, bool keepAspect)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size), scene.sceneRect(),
                 keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    return image;
}

// Draws the data unlabelled with the given baseline and interpolation and selects one layer,
// which is drawn lighter, by its brush.
void drawWithSelection(GraphScene &scene, DataSet &data, int baseline, int interpolation,
                       int selected)
{
    drawUnlabelled(scene, data, baseline, interpolation);
    layerItemsBottomUp(scene).at(selected)->setSelected(true);
}

// A paint device that keeps every path painted on it, as a vector device would.
class PathRecorder : public QPaintDevice
{
public:
    class Engine : public QPaintEngine
    {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPath(const QPainterPath &path) override
        {
            (state->brush().style() == Qt::NoBrush ? strokes : fills).append(path);
            penOnFills
                    += state->brush().style() != Qt::NoBrush && state->pen().style() != Qt::NoPen;
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++pixmaps; }
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            texts.append(item.text());
        }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++polygons; }
        Type type() const override { return QPaintEngine::User; }

        QVector<QPainterPath> fills;
        QVector<QPainterPath> strokes;
        int penOnFills = 0;
        QStringList texts;
        int pixmaps = 0;
        int polygons = 0;
    };

    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 800;
        case PdmHeight:
            return 600;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

    mutable Engine engine;
};

} // namespace

class TestFastPainting : public QObject
{
    Q_OBJECT

private slots:
    void sameAsStraightforwardRendering_data();
    void sameAsStraightforwardRendering();
    void viewSameAsPlainView_data();
    void viewSameAsPlainView();
    void vectorDevicesReceiveWholePaths_data();
    void vectorDevicesReceiveWholePaths();
};

void TestFastPainting::sameAsStraightforwardRendering_data()
{
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("keepAspect");

    const char *baselines[] = {"Stacked", "ThemeRiver", "MinWiggle", "Stream"};
    const char *interpolations[] = {"cubic", "linear"};
    const struct
    {
        const char *name;
        QSize size;
        bool keepAspect;
    } shapes[] = {
            {"stretched", QSize(400, 225), false},
            {"small, stretched", QSize(167, 259), false},
            {"square, aspect kept", QSize(240, 240), true},
            {"wide, aspect kept", QSize(360, 80), true},
    };
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 2; ++i) {
            for (const auto &shape : shapes) {
                QTest::addRow("%s, %s, %s", baselines[b], interpolations[i], shape.name)
                        << b << i << shape.size << shape.keepAspect;
            }
        }
    }
}

// Both the export and the scene's items painted as a view paints them come at least as close
// to the supersampled reference as Qt's own painting of plain items does.
void TestFastPainting::sameAsStraightforwardRendering()
{
    QFETCH(int, baseline);
    QFETCH(int, interpolation);
    QFETCH(QSize, size);
    QFETCH(bool, keepAspect);

    GraphScene scene;
    DataSet data = randomDataSet(unsigned(baseline * 10 + interpolation), 14, 40);
    drawWithSelection(scene, data, baseline, interpolation, 7);

    QGraphicsScene plain;
    copyLayersAsPlainItems(scene, plain);
    const QTransform toImage = exportTransform(scene.sceneRect(), size, keepAspect);
    const QColor transparent(0, 0, 0, 0);
    const QImage reference = referencePainting(plain, size, toImage, transparent);
    // Something was drawn, so the comparison means something.
    QVERIFY(coveredPixels(reference, transparent) > size.width() * size.height() / 10);

    const Accuracy qt = accuracy(qtPainting(plain, size, toImage, transparent, 1), reference);
    const QImage exported = scene.renderToImage(size.width(), size.height(), keepAspect);
    const QImage painted = renderedItems(scene, size, keepAspect);
    QCOMPARE(exported.size(), size);
    QCOMPARE(painted.size(), size);
    const Accuracy exportedAccuracy = accuracy(exported, reference);
    const Accuracy paintedAccuracy = accuracy(painted, reference);
    qInfo().noquote() << "exported:" << exportedAccuracy.figures()
                      << "| items painted:" << paintedAccuracy.figures()
                      << "| Qt 1x:" << qt.figures();
    checkAtLeastAsClose(exportedAccuracy, qt, "exported");
    if (QTest::currentTestFailed())
        return;
    checkAtLeastAsClose(paintedAccuracy, qt, "items painted");
}

void TestFastPainting::viewSameAsPlainView_data()
{
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<double>("zoom");

    const char *baselines[] = {"Stacked", "ThemeRiver", "MinWiggle", "Stream"};
    const char *interpolations[] = {"cubic", "linear"};
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 2; ++i) {
            QTest::addRow("%s, %s, fitted", baselines[b], interpolations[i]) << b << i << 1.0;
            QTest::addRow("%s, %s, zoomed in", baselines[b], interpolations[i]) << b << i << 6.0;
        }
    }
}

// The window's view paints its items on all cores; what it shows must come at least as close
// to the supersampled reference, through the view's transform onto its background, as plain
// items painted one by one do.
void TestFastPainting::viewSameAsPlainView()
{
    QFETCH(int, baseline);
    QFETCH(int, interpolation);
    QFETCH(double, zoom);

    GraphScene scene;
    DataSet data = randomDataSet(unsigned(baseline * 10 + interpolation + 5), 14, 40);
    drawWithSelection(scene, data, baseline, interpolation, 5);

    GraphView view(&scene);
    view.resize(400, 250);
    view.show();
    view.fitScene();
    view.scale(zoom, zoom);
    view.centerOn(scene.sceneRect().center() + QPointF(scene.sceneRect().width() / 7, 0));

    // Exposed in two parts, as a partial update exposes the view.
    const QSize size = view.viewport()->size();
    QImage actual(size, QImage::Format_ARGB32_Premultiplied);
    actual.fill(Qt::transparent);
    const QRect left(0, 0, actual.width() / 3, actual.height());
    const QRect right(left.width(), 0, actual.width() - left.width(), actual.height());
    view.viewport()->render(&actual, left.topLeft(), left);
    view.viewport()->render(&actual, right.topLeft(), right);

    QGraphicsScene plain;
    copyLayersAsPlainItems(scene, plain);
    const QColor background = view.backgroundBrush().color();
    const QImage reference = referencePainting(plain, size, view.viewportTransform(), background);
    // More than the background was drawn, so the comparison means something.
    QVERIFY(coveredPixels(reference, background) > size.width() * size.height() / 10);

    const Accuracy qt
            = accuracy(qtPainting(plain, size, view.viewportTransform(), background, 1), reference);
    const Accuracy shown = accuracy(actual, reference);
    qInfo().noquote() << "view:" << shown.figures() << "| Qt 1x:" << qt.figures();
    checkAtLeastAsClose(shown, qt, "view");
}

void TestFastPainting::vectorDevicesReceiveWholePaths_data()
{
    QTest::addColumn<int>("interpolation");
    QTest::newRow("cubic") << 0;
    QTest::newRow("linear") << 1;
}

// Vector output keeps the real outlines and text: every layer's fill arrives as its whole path
// joined into one closed ring, its outline as the path itself, stroked without a fill.
void TestFastPainting::vectorDevicesReceiveWholePaths()
{
    QFETCH(int, interpolation);
    GraphScene scene;
    scene.setInterpolation(interpolation);
    DataSet data = randomDataSet(7, 6, 20);
    scene.redraw(data);
    const QList<GraphItem *> layers = layerItemsBottomUp(scene);
    int labels = 0;
    for (QGraphicsItem *item : scene.items())
        labels += qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item) != nullptr;

    PathRecorder device;
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(0, 0, 800, 600), scene.sceneRect(), Qt::IgnoreAspectRatio);
    painter.end();

    QCOMPARE(device.engine.pixmaps, 0);
    QCOMPARE(device.engine.polygons, 0);
    QCOMPARE(device.engine.texts.size(), labels);
    QCOMPARE(device.engine.penOnFills, 0);
    QCOMPARE(device.engine.strokes.size(), layers.size());
    QCOMPARE(device.engine.fills.size(), layers.size());
    for (int i = 0; i < layers.size(); ++i) {
        const QPainterPath &path = layers.at(i)->path();
        QCOMPARE(device.engine.strokes.at(i), path);
        // The top edge ends where the reversed bottom edge starts, and that ends where the top
        // edge started: the ring is the path's points with the second move turned into a line,
        // which is left out where it would have no length.
        const QPainterPath &fill = device.engine.fills.at(i);
        QCOMPARE(fill.fillRule(), path.fillRule());
        QVector<QPair<QPainterPath::ElementType, QPointF>> expected;
        int moves = 0;
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element element = path.elementAt(e);
            moves += element.isMoveTo();
            if (!element.isMoveTo() || e == 0)
                expected.append({element.type, element});
            else if (QPointF(element) != QPointF(path.elementAt(e - 1)))
                expected.append({QPainterPath::LineToElement, element});
        }
        QVector<QPair<QPainterPath::ElementType, QPointF>> actual;
        for (int e = 0; e < fill.elementCount(); ++e)
            actual.append({fill.elementAt(e).type, fill.elementAt(e)});
        QCOMPARE(actual, expected);
        QCOMPARE(moves, 2);
        QCOMPARE(QPointF(fill.elementAt(fill.elementCount() - 1)), QPointF(fill.elementAt(0)));
    }
}

QTEST_MAIN(TestFastPainting)
#include "tst_fastpainting.moc"
