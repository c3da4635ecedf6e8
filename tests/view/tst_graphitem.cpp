/*
 * Compares the scene's layer items with Qt's own path items built from the same outline and pen,
 * for each baseline, interpolation and sorter. The plain items are never added to a scene; they
 * give the expected bounds and hit results. Bounds are compared first, per item and for the whole
 * scene, then random points are looked up in both. Both lists run bottom to top and share their
 * indexes, which the hit test relies on.
 */
#include "viewtesthelpers.h"

#include "view/graphscene.h"

#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QPainterPathStroker>
#include <QPen>
#include <QRandomGenerator>
#include <QtTest>

// Lets a DataSet travel through QVariant, which addColumn and QFETCH need. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(DataSet)

namespace {

// What Qt's own path item gives for the same outline and pen: bounds and shape from the stroke.
std::unique_ptr<QGraphicsPathItem> plainItem(const GraphItem &item)
{
    auto plain = std::make_unique<QGraphicsPathItem>(item.path());
    plain->setPen(item.pen());
    return plain;
}

} // namespace

class TestGraphItem : public QObject
{
    Q_OBJECT

private slots:
    void matchesStrokedItem_data();
    void matchesStrokedItem();
};

void TestGraphItem::matchesStrokedItem_data()
{
    QTest::addColumn<DataSet>("data");
    QTest::addColumn<int>("layouter");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<int>("sorter"); // -1: unsorted

    static const char *const baselines[] = {"Stacked", "ThemeRiver", "MinWiggle", "Stream"};
    static const char *const interpolations[] = {"cubic", "linear"};
    static const char *const orders[] = {"unsorted", "OnTop", "InsideOut", "Weighted"};
    // Gives 4 * 2 * 4 = 32 rows. Sorter -1 is shifted by one to pick its name, so -1 reads
    // "unsorted" and 2 reads "Weighted".
    for (int layouter = 0; layouter < 4; ++layouter) {
        for (int interpolation = 0; interpolation < 2; ++interpolation) {
            for (int sorter = -1; sorter < 3; ++sorter) {
                QTest::addRow("%s, %s, %s", baselines[layouter], interpolations[interpolation],
                              orders[sorter + 1])
                        << randomLayers(2) << layouter << interpolation << sorter;
            }
        }
    }
}

// Bounds contain the stroked ones and exceed them by at most the pen's width; the scene's
// rectangle likewise; and a point more than a pixel away from every outline hits the same layer.
void TestGraphItem::matchesStrokedItem()
{
    QFETCH(DataSet, data);
    QFETCH(int, layouter);
    QFETCH(int, interpolation);
    QFETCH(int, sorter);

    GraphScene scene;
    scene.setLayouter(scene.layouters().at(layouter));
    scene.setInterpolation(interpolation);
    scene.setSorter(sorter < 0 ? nullptr : scene.sorters().at(sorter));
    scene.redraw(data);

    const QList<GraphItem *> items = layerItemsBottomUp(scene);
    QCOMPARE(items.size(), data.layers.size());
    std::vector<std::unique_ptr<QGraphicsPathItem>> plainItems;
    // Collects label bounds in scene coordinates and layer bounds in item coordinates, which agree
    // only while layers sit untransformed at the scene's origin.
    QRectF plainSceneRect;
    for (QGraphicsItem *item : scene.items(Qt::AscendingOrder)) {
        if (auto *label = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item))
            plainSceneRect |= label->sceneBoundingRect();
    }
    const qreal width = items.first()->pen().widthF();
    // With a pen width of 1, a plain left edge at 10 allows a fast one from 9 to 10: 8.5 is too
    // loose, and 10.5 would cut off part of the stroke.
    const auto within = [width](const QRectF &fast, const QRectF &plain) {
        return fast.contains(plain) && plain.left() - fast.left() <= width
                && plain.top() - fast.top() <= width && fast.right() - plain.right() <= width
                && fast.bottom() - plain.bottom() <= width;
    };
    for (GraphItem *item : items) {
        plainItems.push_back(plainItem(*item));
        const QRectF plain = plainItems.back()->boundingRect();
        plainSceneRect |= plain;
        QVERIFY2(within(item->boundingRect(), plain),
                 qPrintable(QString::number(plainItems.size())));
    }
    QVERIFY(within(scene.sceneRect(), plainSceneRect));

    QPainterPathStroker nearOutline;
    nearOutline.setWidth(2.0); // one unit to either side
    QVector<QPainterPath> nearOutlines;
    for (GraphItem *item : items)
        nearOutlines.append(nearOutline.createStroke(item->path()));
    // Close to an outline the two hit tests may differ, so such points are left out of the
    // comparison.
    const auto nearAnyOutline = [&](const QPointF &p) {
        return std::any_of(nearOutlines.cbegin(), nearOutlines.cend(),
                           [&p](const QPainterPath &near) { return near.contains(p); });
    };

    // The fixed seed gives the same points on every run, so a failure can be repeated.
    QRandomGenerator random(5);
    const QRectF area = scene.sceneRect();
    int onLayers = 0;
    int tested = 0;
    // Skipped points do not count, so 400 are really compared; the loop ends only if enough of the
    // area lies away from the outlines.
    while (tested < 400) {
        const QPointF p(area.left() + random.bounded(area.width()),
                        area.top() + random.bounded(area.height()));
        if (nearAnyOutline(p))
            continue;
        ++tested;
        int expected = -1;
        // Goes from the top item down and stops at the first hit, since the topmost layer should
        // win. No hit leaves -1.
        for (int k = int(plainItems.size()) - 1; k >= 0 && expected < 0; --k) {
            if (plainItems.at(k)->contains(p))
                expected = layerIndexOf(items.at(k));
        }
        int hit = -1;
        // The scene also lists items at a point topmost first. A label in front of a layer is
        // passed over, because the plain items include no labels.
        for (QGraphicsItem *item : scene.items(p)) {
            if (auto *layer = dynamic_cast<GraphItem *>(item)) {
                hit = layerIndexOf(layer);
                break;
            }
        }
        QCOMPARE(hit, expected);
        onLayers += expected >= 0;
    }
    // Points both on and off the layers must have occurred; otherwise a hit test with one constant
    // answer could pass.
    QVERIFY(onLayers > 0);
    QVERIFY(onLayers < tested);
}

QTEST_MAIN(TestGraphItem)
#include "tst_graphitem.moc"
