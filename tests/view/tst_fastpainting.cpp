#include "viewtesthelpers.h"

#include "view/graphscene.h"
#include "view/graphview.h"

#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <random>

namespace {

// Runs of limited length with values that wander, as real series do: thick and thin layers,
// long plateaus of equal values and steep steps.
DataSet randomDataSet(unsigned seed, int layers, int timePoints)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(1, timePoints);
    std::uniform_real_distribution<double> level(1.0, 100.0);
    std::uniform_real_distribution<double> change(0.6, 1.5);
    QVector<Series> series;
    for (int i = 0; i < layers; ++i) {
        QVector<float> values(timePoints, 0.0f);
        const int run = length(random);
        const int start = std::uniform_int_distribution<int>(0, timePoints - run)(random);
        double v = level(random);
        for (int t = start; t < start + run; ++t) {
            if (random() % 4 != 0)
                v *= change(random);
            values[t] = float(v);
        }
        series.append({QStringLiteral("Series %1").arg(i), values});
    }
    return makeDataSet(series);
}

// The items of a scene as QGraphicsScene::render paints them, as a view does.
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

// The drawing as plain path and text items of the same geometry, pens, brushes and fonts.
void copyAsPlainItems(const GraphScene &scene, QGraphicsScene &plain)
{
    plain.setSceneRect(scene.sceneRect());
    for (QGraphicsItem *item : scene.items(Qt::AscendingOrder)) {
        if (auto *layer = dynamic_cast<QGraphicsPathItem *>(item)) {
            auto *copy = plain.addPath(layer->path(), layer->pen(), layer->brush());
            copy->setPos(layer->pos());
        } else if (auto *label = dynamic_cast<QGraphicsSimpleTextItem *>(item)) {
            auto *copy = plain.addSimpleText(label->text(), label->font());
            copy->setBrush(label->brush());
            copy->setPos(label->pos());
        }
    }
}

// The drawing as plain items paint it: what the scene's own items must look like.
QImage straightforwardRendering(const GraphScene &scene, const QSize &size, bool keepAspect)
{
    QGraphicsScene plain;
    copyAsPlainItems(scene, plain);
    return renderedItems(plain, size, keepAspect);
}

// The drawing as plain items paint it one by one through the view's transform, onto the view's
// background: what the view must show.
QImage straightforwardView(const GraphScene &scene, const GraphView &view)
{
    QGraphicsScene plain;
    copyAsPlainItems(scene, plain);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(view.backgroundBrush().color());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (QGraphicsItem *item : plain.items(Qt::AscendingOrder)) {
        QStyleOptionGraphicsItem option;
        option.exposedRect = item->boundingRect();
        painter.setTransform(item->sceneTransform() * view.viewportTransform());
        item->paint(&painter, &option, nullptr);
    }
    return image;
}

// Draws the data with the given baseline and interpolation and selects one layer, which is
// drawn lighter, by its brush.
void drawWithSelection(GraphScene &scene, DataSet &data, int baseline, int interpolation,
                       int selected)
{
    scene.setInterpolation(interpolation);
    scene.setColors(Qt::yellow, Qt::red);
    scene.setLayouter(scene.layouters().at(baseline));
    scene.setSorter(scene.sorters().at(baseline % 3));
    scene.redraw(data);
    layerItemsBottomUp(scene).at(selected)->setSelected(true);
}

struct Difference
{
    int pixels = 0;
    int largest = 0;
};

// Compared premultiplied, as the pixels show over any background: the colour of a pixel that
// an edge covers only faintly is not seen, however far it lies from the other one.
Difference difference(const QImage &straight, const QImage &other)
{
    const QImage a = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (p == q)
                continue;
            ++d.pixels;
            d.largest = std::max({d.largest, std::abs(qRed(p) - qRed(q)),
                                  std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                                  std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return d;
}

int coveredPixels(const QImage &image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) != 0;
    }
    return covered;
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
        void drawPath(const QPainterPath &path) override { paths.append(path); }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++pixmaps; }
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            texts.append(item.text());
        }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++polygons; }
        Type type() const override { return QPaintEngine::User; }

        QVector<QPainterPath> paths;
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
    void vectorDevicesReceiveWholePaths();
};

void TestFastPainting::sameAsStraightforwardRendering_data()
{
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<bool>("exportImage");

    const char *baselines[] = {"Stacked", "ThemeRiver", "MinWiggle", "Stream"};
    const char *interpolations[] = {"cubic", "linear"};
    const struct
    {
        const char *name;
        QSize size;
        bool keepAspect;
    } shapes[] = {
            {"export size", QSize(1920, 1080), false},
            {"small, stretched", QSize(333, 517), false},
            {"square, aspect kept", QSize(600, 600), true},
            {"wide, aspect kept", QSize(900, 200), true},
    };
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 2; ++i) {
            for (const auto &shape : shapes) {
                for (bool exportImage : {true, false}) {
                    QTest::addRow("%s, %s, %s, %s", baselines[b], interpolations[i], shape.name,
                                  exportImage ? "exported" : "items painted")
                            << b << i << shape.size << shape.keepAspect << exportImage;
                }
            }
        }
    }
}

// Pixels may differ only where antialiasing rounds differently along an edge.
void TestFastPainting::sameAsStraightforwardRendering()
{
    QFETCH(int, baseline);
    QFETCH(int, interpolation);
    QFETCH(QSize, size);
    QFETCH(bool, keepAspect);
    QFETCH(bool, exportImage);

    GraphScene scene;
    DataSet data = randomDataSet(unsigned(baseline * 10 + interpolation), 14, 40);
    drawWithSelection(scene, data, baseline, interpolation, 7);

    const QImage expected = straightforwardRendering(scene, size, keepAspect);
    const QImage actual = exportImage ? scene.renderToImage(size.width(), size.height(), keepAspect)
                                      : renderedItems(scene, size, keepAspect);
    QCOMPARE(actual.size(), expected.size());
    // Something was drawn, labels included, so the comparison means something.
    QVERIFY(coveredPixels(expected) > size.width() * size.height() / 10);
    QVERIFY(scene.items().size() > 14);

    const Difference d = difference(actual, expected);
    QVERIFY2(d.pixels <= size.width() * size.height() / 100,
             qPrintable(QStringLiteral("%1 pixels differ").arg(d.pixels)));
    QVERIFY2(d.largest <= 64, qPrintable(QStringLiteral("by up to %1").arg(d.largest)));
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

// The window's view paints its items on all cores; what it shows must be what a plain view of
// plain items shows.
void TestFastPainting::viewSameAsPlainView()
{
    QFETCH(int, baseline);
    QFETCH(int, interpolation);
    QFETCH(double, zoom);

    GraphScene scene;
    DataSet data = randomDataSet(unsigned(baseline * 10 + interpolation + 5), 14, 40);
    drawWithSelection(scene, data, baseline, interpolation, 5);

    GraphView view(&scene);
    view.resize(640, 400);
    view.show();
    view.fitScene();
    view.scale(zoom, zoom);
    view.centerOn(scene.sceneRect().center() + QPointF(scene.sceneRect().width() / 7, 0));

    // Exposed in two parts, as a partial update exposes the view.
    QImage actual(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QRect left(0, 0, actual.width() / 3, actual.height());
    const QRect right(left.width(), 0, actual.width() - left.width(), actual.height());
    view.viewport()->render(&actual, left.topLeft(), left);
    view.viewport()->render(&actual, right.topLeft(), right);
    const QImage expected = straightforwardView(scene, view);
    QCOMPARE(actual.size(), expected.size());
    // More than the white background was drawn, so the comparison means something.
    const QImage white = [&] {
        QImage blank(expected.size(), expected.format());
        blank.fill(Qt::white);
        return blank;
    }();
    QVERIFY(difference(expected, white).pixels > expected.width() * expected.height() / 10);

    const Difference d = difference(actual, expected);
    QVERIFY2(d.pixels <= expected.width() * expected.height() / 100,
             qPrintable(QStringLiteral("%1 pixels differ").arg(d.pixels)));
    QVERIFY2(d.largest <= 64, qPrintable(QStringLiteral("by up to %1").arg(d.largest)));
}

// Vector output keeps the real outlines and text: every layer arrives as its whole path.
void TestFastPainting::vectorDevicesReceiveWholePaths()
{
    GraphScene scene;
    scene.setInterpolation(0);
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
    QCOMPARE(device.engine.paths.size(), layers.size());
    for (int i = 0; i < layers.size(); ++i)
        QCOMPARE(device.engine.paths.at(i), layers.at(i)->path());
}

QTEST_MAIN(TestFastPainting)
#include "tst_fastpainting.moc"
