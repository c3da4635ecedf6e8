#include "viewtesthelpers.h"

#include "view/graphscene.h"
#include "view/nearbyoutline.h"

#include <QFont>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

Q_DECLARE_METATYPE(DataSet)

namespace {

const QBrush labelBrush(QColor(0, 0, 0, 150));

// Each label with the index of the layer it was added for: the layer item right below it.
QMap<int, QGraphicsSimpleTextItem *> labelsByLayer(const QGraphicsScene &scene)
{
    QMap<int, QGraphicsSimpleTextItem *> labels;
    int layerIndex = -1;
    for (QGraphicsItem *item : scene.items(Qt::AscendingOrder)) {
        if (auto *label = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item))
            labels.insert(layerIndex, label);
        else
            layerIndex = layerIndexOf(item);
    }
    return labels;
}

QStringList labelTexts(const QGraphicsScene &scene)
{
    QStringList texts;
    for (QGraphicsSimpleTextItem *label : labelsByLayer(scene))
        texts.append(label->text());
    return texts;
}

// Long series of a few bumps each, so that outlines have hundreds of elements.
DataSet longSeries(int layers, int timePoints, quint32 seed)
{
    QRandomGenerator random(seed);
    QVector<Series> series;
    for (int l = 0; l < layers; ++l) {
        QVector<float> values(timePoints, 0.0f);
        for (int bump = 0; bump < 3; ++bump) {
            const double centre = random.bounded(double(timePoints));
            const double width = 2.0 + random.bounded(timePoints / 4.0);
            const double height = random.bounded(100.0) * (l % 7 == 0 ? 20.0 : 1.0);
            for (int t = 0; t < timePoints; ++t) {
                const double x = (t - centre) / width;
                values[t] += float(height * std::exp(-x * x));
            }
        }
        for (float &v : values) {
            if (v < 0.5f)
                v = 0.0f;
        }
        values[random.bounded(timePoints)] += 1.0f; // no layer without a value
        series.append({QStringLiteral("Series %1").arg(l), values});
    }
    return makeDataSet(series);
}

// Layers held at a few levels for several time points each, running to the end of the time axis,
// so that outlines have flat stretches and vertical sides for boxes to touch.
DataSet plateaus(int layers, int timePoints, quint32 seed)
{
    QRandomGenerator random(seed);
    QVector<Series> series;
    for (int l = 0; l < layers; ++l) {
        QVector<float> values(timePoints, 0.0f);
        for (int t = random.bounded(timePoints / 2); t < timePoints;) {
            const int hold = random.bounded(2, 7);
            const float level = 10.0f * random.bounded(1, 5);
            for (const int end = std::min(t + hold, timePoints); t < end; ++t)
                values[t] = level;
        }
        series.append({QStringLiteral("Level %1").arg(l), values});
    }
    return makeDataSet(series);
}

QPointF pointOnSegment(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                       double t)
{
    const double s = 1.0 - t;
    return s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p3;
}

// Boxes that touch the outline exactly: lying along a flat stretch or a vertical side of it, on
// either side, or with one of their corners on a point of a segment.
QVector<QRectF> touchingBoxes(const QPainterPath &outline, QRandomGenerator &random)
{
    QVector<QRectF> boxes;
    QPointF current;
    for (int k = 0; k < outline.elementCount(); ++k) {
        const QPainterPath::Element e = outline.elementAt(k);
        const QPointF start = current;
        current = e;
        if (e.isMoveTo())
            continue;
        const QPointF c1 = e;
        const QPointF c2 = e.isCurveTo() ? QPointF(outline.elementAt(++k)) : start;
        if (e.isCurveTo())
            current = outline.elementAt(++k);
        const QPointF &end = current;

        const QSizeF size(1 + random.bounded(30.0), 1 + random.bounded(15.0));
        const bool flat = start.y() == end.y() && c1.y() == end.y() && c2.y() == end.y();
        const bool vertical = start.x() == end.x() && c1.x() == end.x() && c2.x() == end.x();
        if (flat && start.x() != end.x()) {
            const double left = std::min(start.x(), end.x());
            const double width = std::min(size.width(), std::abs(end.x() - start.x()));
            boxes.append(QRectF(left, end.y(), width, size.height()));
            boxes.append(QRectF(left, end.y() - size.height(), width, size.height()));
        } else if (vertical && start.y() != end.y()) {
            const double top = std::min(start.y(), end.y());
            const double height = std::min(size.height(), std::abs(end.y() - start.y()));
            boxes.append(QRectF(end.x(), top, size.width(), height));
            boxes.append(QRectF(end.x() - size.width(), top, size.width(), height));
        } else {
            const QPointF p = e.isCurveTo()
                    ? pointOnSegment(start, c1, c2, end, random.bounded(1.0))
                    : start + (end - start) * random.bounded(1.0);
            const double w = size.width();
            const double h = size.height();
            boxes.append({QRectF(p.x(), p.y(), w, h), QRectF(p.x() - w, p.y(), w, h),
                          QRectF(p.x(), p.y() - h, w, h), QRectF(p.x() - w, p.y() - h, w, h)});
        }
    }
    return boxes;
}

struct Placement
{
    int pointSize = 0; // 0: no label
    QPointF pos;
};

// The search near the anchor as plainly as it can be written: every candidate tested against
// the full outline.
Placement searchNearAnchor(const QString &name, const QPainterPath &outline, const QPointF &anchor)
{
    static const double dx[] = {0, 2.5, 5, 7.5, 6, 7.5, 9, 10.5};
    static const double dy[] = {0, 5, 10, 15, 20, 25, 30, 35, 24, 27, 30, 33, 36, 39, 42, 45};
    QGraphicsSimpleTextItem text(name.size() <= 15 ? name : name.left(12) + QLatin1String("..."));
    for (int size = 12; size >= 6; --size) {
        text.setFont(QFont(QStringLiteral("Tahoma"), size));
        const QRectF r = text.boundingRect();
        const float hw = float(r.width()) * 0.5f;
        const float hh = float(r.height()) * 0.5f;
        for (double x0 : dx) {
            for (double y0 : dy) {
                const float x = float(anchor.x() + x0) - hw;
                const float y = float(anchor.y() + y0) - hh;
                if (outline.contains(QRectF(r.x() + x, r.y() + y, r.width(), r.height())))
                    return {size, QPointF(x, y)};
            }
        }
    }
    return {};
}

// The search along the whole band as plainly: every place, at each time point's x (every
// stride-th where they lie closer than a unit) moved inwards to a unit from the ends of the axis
// and midway between the edges of the time points less than half the label's width plus a step
// away, tested against the full outline; the nearest to the first maximum along x, the left one of
// two as near.
Placement searchAlongBand(const QString &name, const Layer &layer, double step, int aboveSize)
{
    QGraphicsSimpleTextItem text(name.size() <= 15 ? name : name.left(12) + QLatin1String("..."));
    const int count = layer.upperEdge.size();
    const double maximumX = std::max(layer.maxIndex, 0) * step;
    for (int size = 12; size > std::max(aboveSize, 5); --size) {
        text.setFont(QFont(QStringLiteral("Tahoma"), size));
        const QRectF r = text.boundingRect();
        const double hw = r.width() / 2;
        const double leftmost = hw + 1.0;
        const double rightmost = (count - 1) * step - hw - 1.0;
        std::optional<std::pair<double, QPointF>> best; // distance and position
        const int stride = std::max(1, int(std::ceil(1.0 / step)));
        for (int i = 0; i < count && leftmost <= rightmost; i += stride) {
            const double x = std::clamp(i * step, leftmost, rightmost);
            double ceiling = -qInf();
            double floor = qInf();
            for (int j = 0; j < count; ++j) {
                if (j * step > x - (hw + step) && j * step < x + (hw + step)) {
                    ceiling = std::max<double>(
                            ceiling, std::min(layer.upperEdge.at(j), layer.lowerEdge.at(j)));
                    floor = std::min<double>(
                            floor, std::max(layer.upperEdge.at(j), layer.lowerEdge.at(j)));
                }
            }
            const QPointF pos = QPointF(x, (ceiling + floor) / 2) - r.center();
            const double distance = std::abs(x - maximumX);
            if ((!best || distance < best->first) && layer.path.contains(r.translated(pos)))
                best = {distance, pos};
        }
        if (best)
            return {size, best->second};
    }
    return {};
}

// Near the anchor first; where that finds no room for the largest size, along the whole band.
Placement referenceSearch(const Layer &layer, double step)
{
    const Placement near = searchNearAnchor(layer.name, layer.path, layer.labelPos);
    if (near.pointSize == 12)
        return near;
    const Placement along = searchAlongBand(layer.name, layer, step, near.pointSize);
    return along.pointSize > 0 ? along : near;
}

// The scene's step from one time point to the next.
double timeStep(const DataSet &data)
{
    return data.count > 1 ? 1024.0 / (double(data.count) - 1.0) : 1024.0;
}

void addBaselineRows(const char *dataName, const std::function<DataSet()> &makeData)
{
    static const char *const baselines[] = {"Stacked", "ThemeRiver", "MinWiggle", "Stream"};
    static const char *const interpolations[] = {"cubic", "linear"};
    for (int layouter = 0; layouter < 4; ++layouter) {
        for (int interpolation = 0; interpolation < 2; ++interpolation) {
            QTest::addRow("%s, %s, %s", dataName, baselines[layouter],
                          interpolations[interpolation])
                    << makeData() << layouter << interpolation;
        }
    }
}

// Draws the data of the current row with the row's baseline and interpolation.
void drawCurrentRow(GraphScene &scene, DataSet &data, bool labeling)
{
    QFETCH(int, layouter);
    QFETCH(int, interpolation);
    scene.setLayouter(scene.layouters().at(layouter));
    scene.setInterpolation(interpolation);
    scene.setLabeling(labeling);
    scene.redraw(data);
}

} // namespace

class TestLabels : public QObject
{
    Q_OBJECT

private slots:
    void thickLayerLabelledAtAnchor_data();
    void thickLayerLabelledAtAnchor();
    void layersWithoutLabel_data();
    void layersWithoutLabel();
    void labelsInsideTheirOutline_data();
    void labelsInsideTheirOutline();
    void placementMatchesPlainSearch_data();
    void placementMatchesPlainSearch();
    void nearbyOutlineAnswersAsFullOutline_data();
    void nearbyOutlineAnswersAsFullOutline();
    void nearbyOutlineAnswersAsFullOutlineOnTouchingBoxes_data();
    void nearbyOutlineAnswersAsFullOutlineOnTouchingBoxes();
    void pressOnLabelSelectsItsLayer();
    void roomAlongTheLayer_data();
    void roomAlongTheLayer();
    void sampleTwelvePointLabelsStay();
};

void TestLabels::thickLayerLabelledAtAnchor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("short name") << "Frozen"
                                << "Frozen";
    QTest::newRow("exactly 15 characters") << "Fifteen letters"
                                           << "Fifteen letters";
    QTest::newRow("16 characters") << "Sixteen letters!"
                                   << "Sixteen lett...";
    QTest::newRow("24 characters") << "Twenty-four letters long"
                                   << "Twenty-four ...";
    // Counted in UTF-16 code units: the clapper board takes two.
    QTest::newRow("surrogate pair makes 16 code units")
            << QString::fromUtf8("Premiere night \xF0\x9F\x8E\xAC") << "Premiere nig...";
}

void TestLabels::thickLayerLabelledAtAnchor()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    GraphScene scene;
    DataSet data = makeDataSet({{name, {100, 100, 100}}});
    scene.redraw(data);

    // Peak at the first index: half a step in from the left end, halfway up the band.
    const QPointF anchor(256, -256);
    QCOMPARE(data.layers.at(0).labelPos, anchor);

    const QMap<int, QGraphicsSimpleTextItem *> labels = labelsByLayer(scene);
    QCOMPARE(labels.keys(), QList<int> {0});
    QGraphicsSimpleTextItem *label = labels.value(0);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(label->font().pointSize(), 12);
    QCOMPARE(label->font().bold(), false);
    QCOMPARE(label->font().italic(), false);
    QCOMPARE(label->sceneBoundingRect().center(), anchor);
    QCOMPARE(label->brush(), labelBrush);
    QCOMPARE(label->pen().style(), Qt::NoPen);
    QCOMPARE(label->flags(), QGraphicsItem::GraphicsItemFlags());
    QCOMPARE(label->parentItem(), nullptr);
    QCOMPARE(label->data(0), QVariant());
}

void TestLabels::layersWithoutLabel_data()
{
    QTest::addColumn<DataSet>("data");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("layer too thin for 6 points")
            << makeDataSet({{"Wide", {10000, 10000, 10000}}, {"Thin", {1, 1, 1}}}) << 1
            << QStringList {"Wide"};
    QTest::newRow("interpolation without segments")
            << makeDataSet({{"Wide", {10000, 10000, 10000}}}) << 2 << QStringList {};
}

void TestLabels::layersWithoutLabel()
{
    QFETCH(DataSet, data);
    QFETCH(int, interpolation);
    QFETCH(QStringList, texts);

    GraphScene scene;
    scene.setInterpolation(interpolation);
    scene.redraw(data);

    QCOMPARE(labelTexts(scene), texts);
    QCOMPARE(scene.items().size(), data.layers.size() + texts.size());
}

void TestLabels::labelsInsideTheirOutline_data()
{
    QTest::addColumn<DataSet>("data");
    QTest::addColumn<int>("layouter");
    QTest::addColumn<int>("interpolation");

    addBaselineRows("random data", [] { return randomLayers(3); });
}

void TestLabels::labelsInsideTheirOutline()
{
    QFETCH(DataSet, data);
    GraphScene scene;
    drawCurrentRow(scene, data, true);

    const QMap<int, QGraphicsSimpleTextItem *> labels = labelsByLayer(scene);
    QVERIFY(!labels.isEmpty());
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        const QPainterPath &outline = data.layers.at(it.key()).path;
        const QRectF box = it.value()->sceneBoundingRect();
        QVERIFY2(outline.contains(box), qPrintable(it.value()->text()));
        // Also point by point, independently of the rectangle test.
        for (int sx = 0; sx <= 8; ++sx) {
            for (int sy = 0; sy <= 4; ++sy) {
                const QPointF p(box.left() + box.width() * sx / 8,
                                box.top() + box.height() * sy / 4);
                QVERIFY2(outline.contains(p), qPrintable(it.value()->text()));
            }
        }
    }
}

void TestLabels::placementMatchesPlainSearch_data()
{
    QTest::addColumn<DataSet>("data");
    QTest::addColumn<int>("layouter");
    QTest::addColumn<int>("interpolation");

    addBaselineRows("random data", [] { return randomLayers(3); });
    addBaselineRows("long series", [] { return longSeries(40, 120, 7); });
    // Every segment far longer than the region searched for a label.
    addBaselineRows("two time points", [] { return longSeries(200, 2, 19); });
    // Time points closer than a unit: the search along the band takes every other one.
    QTest::newRow("dense series, Stream, cubic") << longSeries(12, 1500, 5) << 3 << 0;
}

void TestLabels::placementMatchesPlainSearch()
{
    QFETCH(DataSet, data);
    GraphScene scene;
    drawCurrentRow(scene, data, true);

    const QMap<int, QGraphicsSimpleTextItem *> labels = labelsByLayer(scene);
    int labelled = 0;
    for (const Layer *layer : qAsConst(data.drawOrder)) {
        const Placement expected = referenceSearch(*layer, timeStep(data));
        QGraphicsSimpleTextItem *label = labels.value(layer->index);
        QCOMPARE(label != nullptr, expected.pointSize != 0);
        if (!label)
            continue;
        ++labelled;
        QCOMPARE(label->font().pointSize(), expected.pointSize);
        QCOMPARE(label->pos().x(), expected.pos.x());
        QCOMPARE(label->pos().y(), expected.pos.y());
    }
    QCOMPARE(labels.size(), labelled);
    // Both outcomes occur, so the comparison covered fits and misses alike.
    QVERIFY(labelled > 0);
    QVERIFY(labelled < data.layers.size());
}

void TestLabels::nearbyOutlineAnswersAsFullOutline_data()
{
    QTest::addColumn<DataSet>("data");
    QTest::addColumn<int>("layouter");
    QTest::addColumn<int>("interpolation");

    addBaselineRows("long series", [] { return longSeries(30, 200, 11); });
    addBaselineRows("three time points", [] { return longSeries(30, 3, 23); });
}

// Boxes of text size around each anchor, most of them near the outline's edges, compared one by
// one with the full containment test.
void TestLabels::nearbyOutlineAnswersAsFullOutline()
{
    QFETCH(DataSet, data);
    GraphScene scene;
    drawCurrentRow(scene, data, false);

    QRandomGenerator random(99);
    int inside = 0;
    int outside = 0;
    for (const Layer *layer : qAsConst(data.drawOrder)) {
        const QRectF region(layer->labelPos - QPointF(40, 20), QSizeF(100, 80));
        const NearbyOutline nearby(layer->path, region);
        for (int k = 0; k < 200; ++k) {
            const QSizeF size(1 + random.bounded(60.0), 1 + random.bounded(20.0));
            // A few boxes reach beyond the region, where only the full test can answer.
            const QRectF spread = k % 10 == 0 ? region.adjusted(-30, -30, 30, 30) : region;
            const QPointF topLeft(spread.left() + random.bounded(spread.width() - size.width()),
                                  spread.top() + random.bounded(spread.height() - size.height()));
            const QRectF box(topLeft, size);
            const bool expected = layer->path.contains(box);
            QCOMPARE(nearby.contains(box), expected);
            ++(expected ? inside : outside);
        }
    }
    QVERIFY(inside > 0);
    QVERIFY(outside > 0);
}

void TestLabels::nearbyOutlineAnswersAsFullOutlineOnTouchingBoxes_data()
{
    QTest::addColumn<DataSet>("data");
    QTest::addColumn<int>("layouter");
    QTest::addColumn<int>("interpolation");

    addBaselineRows("plateaus", [] { return plateaus(12, 60, 5); });
    addBaselineRows("long series", [] { return longSeries(12, 80, 13); });
}

// Each box is tested within a region around it, so that the corner tests decide wherever they can.
void TestLabels::nearbyOutlineAnswersAsFullOutlineOnTouchingBoxes()
{
    QFETCH(DataSet, data);
    GraphScene scene;
    drawCurrentRow(scene, data, false);

    QRandomGenerator random(17);
    int inside = 0;
    int outside = 0;
    for (const Layer *layer : qAsConst(data.drawOrder)) {
        for (const QRectF &box : touchingBoxes(layer->path, random)) {
            const QRectF region = box.adjusted(-random.bounded(20.0), -random.bounded(20.0),
                                               random.bounded(20.0), random.bounded(20.0));
            const bool expected = layer->path.contains(box);
            QCOMPARE(NearbyOutline(layer->path, region).contains(box), expected);
            ++(expected ? inside : outside);
        }
    }
    QVERIFY(inside > 0);
    QVERIFY(outside > 0);
}

void TestLabels::pressOnLabelSelectsItsLayer()
{
    GraphScene scene;
    DataSet data = makeDataSet({{"Only layer", {100, 100, 100}}});
    scene.redraw(data);
    QGraphicsSimpleTextItem *label = labelsByLayer(scene).value(0);
    QVERIFY(label);
    QGraphicsItem *layerItem = layerItemsBottomUp(scene).value(0);

    QGraphicsView view(&scene);
    view.resize(600, 400);
    view.fitInView(scene.sceneRect());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QPointF onLabel = label->sceneBoundingRect().center();
    QCOMPARE(scene.items(onLabel).value(0), label);

    QSignalSpy selectionChanges(&scene, &QGraphicsScene::selectionChanged);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(onLabel));
    QCOMPARE(selectionChanges.count(), 1);
    QCOMPARE(scene.selectedItems(), QList<QGraphicsItem *> {layerItem});
    QCOMPARE(label->isSelected(), false);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(onLabel));
    QCOMPARE(selectionChanges.count(), 1);
}

void TestLabels::roomAlongTheLayer_data()
{
    QTest::addColumn<DataSet>("data");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<double>("left");

    QVector<float> rising;
    QVector<float> falling;
    for (int t = 0; t < 60; ++t) {
        rising.append(300.0f + 2.0f * t);
        falling.append(420.0f - 2.0f * t);
    }
    // Each label as near its first maximum as its box allows: a unit in from an end of the axis.
    QTest::newRow("three level series over 50 points, first maximum at the left end")
            << makeDataSet({{"Precipitation", QVector<float>(50, 10.0f)},
                            {"Sunshine hours", QVector<float>(50, 10.0f)},
                            {"Temperature", QVector<float>(50, 10.0f)}})
            << 0 << 1.0;
    QTest::newRow("two rising series, maximum at the right end, cubic")
            << makeDataSet({{"Concentration", rising}, {"Trend", rising}}) << 0 << -1.0;
    QTest::newRow("two rising series, maximum at the right end, linear")
            << makeDataSet({{"Concentration", rising}, {"Trend", rising}}) << 1 << -1.0;
    QTest::newRow("two falling series, maximum at the left end")
            << makeDataSet({{"Concentration", falling}, {"Trend", falling}}) << 1 << 1.0;
}

// Layers with plenty of room whose first maximum lies at an end of the time axis, where the search
// near it finds none for the largest size, are labelled at that size along the layer.
void TestLabels::roomAlongTheLayer()
{
    QFETCH(DataSet, data);
    QFETCH(int, interpolation);
    QFETCH(double, left);
    GraphScene scene;
    scene.setInterpolation(interpolation);
    scene.redraw(data);

    const QMap<int, QGraphicsSimpleTextItem *> labels = labelsByLayer(scene);
    QCOMPARE(labels.size(), data.layers.size());
    for (const Layer &layer : qAsConst(data.layers)) {
        QCOMPARE(searchNearAnchor(layer.name, layer.path, layer.labelPos).pointSize < 12, true);
        const QGraphicsSimpleTextItem *label = labels.value(layer.index);
        QCOMPARE(label->font().pointSize(), 12);
        const QRectF box = label->sceneBoundingRect();
        QVERIFY2(layer.path.contains(box), qPrintable(layer.name));
        if (left > 0)
            QCOMPARE(box.left(), left);
        else
            QCOMPARE(box.right(), 1024.0 + left);
    }
}

// Where the search near the first maximum finds room at 12 points, the label stays as it was.
void TestLabels::sampleTwelvePointLabelsStay()
{
    const QString sample = QFINDTESTDATA("../../data/boxoffice2013.dat");
    QVERIFY(!sample.isEmpty());
    DataSet data;
    QVERIFY(DataLoader().LoadData(sample, data));
    GraphScene scene;
    scene.redraw(data);

    const QMap<int, QGraphicsSimpleTextItem *> labels = labelsByLayer(scene);
    int kept = 0;
    for (const Layer &layer : qAsConst(data.layers)) {
        const Placement near = searchNearAnchor(layer.name, layer.path, layer.labelPos);
        if (near.pointSize != 12)
            continue;
        ++kept;
        const QGraphicsSimpleTextItem *label = labels.value(layer.index);
        QVERIFY2(label, qPrintable(layer.name));
        QCOMPARE(label->font().pointSize(), 12);
        QCOMPARE(label->pos(), near.pos);
    }
    QVERIFY(kept > 0);
}

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
