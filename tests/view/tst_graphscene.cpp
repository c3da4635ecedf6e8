/*
 * Checks what a GraphScene draws and what it signals, using small data sets. A setter only emits a
 * redraw request; redraw() then takes a DataSet, works the current settings into its draw order
 * and colours and builds the items, so the tests configure first and redraw second. The items are
 * read back bottom to top and compared with the same data set through the layer index they carry,
 * or with lastDrawnData(), the scene's own copy. QSignalSpy objects count the selection changes,
 * and each is created only once the setup it must not count is done.
 */
#include "view/graphscene.h"

#include "strategies/graphlayouter.h"
#include "strategies/graphsorter.h"
#include "viewtesthelpers.h"

#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <functional>

using SceneSetter = std::function<void(GraphScene &)>;
// A data column passes its values through QVariant, which needs the type registered; without this,
// addColumn and QFETCH do not compile for a std::function.
Q_DECLARE_METATYPE(SceneSetter)

class tst_GraphScene : public QObject
{
    Q_OBJECT

private slots:
    void strategiesInListOrder();
    void toolTipFontIsMonospace();
    void setterEmitsOnce_data();
    void setterEmitsOnce();
    void redrawWithoutLayersKeepsEverything();
    void itemsWithAndWithoutLabels_data();
    void itemsWithAndWithoutLabels();
    void layerItemsFollowDrawOrder();
    void layerItemsCarryPenBrushAndFlags();
    void sceneRectShrinksToSmallerDrawing();
    void unsortedRestoresMasterOrder();
    void pressSelectsAndStaysUnaccepted_data();
    void pressSelectsAndStaysUnaccepted();
    void selectedItemHasNoFrame();
    void keptCopyIsSnapshot();
    void destroyWithLayerSelected();
    void redrawWithSeveralLayersSelected();
};

// The order is part of the contract, because other tests pick strategies by index:
// layouters().at(1) is ThemeRiver and sorters().at(1) is InsideOut. The parent checks show that
// the scene owns the strategies.
void tst_GraphScene::strategiesInListOrder()
{
    GraphScene scene;
    QStringList layouterNames;
    for (const GraphLayouter *layouter : scene.layouters())
        layouterNames << layouter->name();
    QStringList sorterNames;
    for (const GraphSorter *sorter : scene.sorters())
        sorterNames << sorter->name();

    QCOMPARE(layouterNames, QStringList({"Stacked", "ThemeRiver", "MinWiggle", "Stream"}));
    QCOMPARE(sorterNames, QStringList({"OnTop", "InsideOut", "Weighted"}));
    QCOMPARE(scene.layouters().first()->parent(), &scene);
    QCOMPARE(scene.sorters().first()->parent(), &scene);
}

void tst_GraphScene::toolTipFontIsMonospace()
{
    // The tooltip font is shared by the whole process, so a scene built by an earlier test has
    // already changed it. Resetting it, and checking the reset, ties the result to the scene
    // constructed below.
    QToolTip::setFont(QApplication::font());
    QVERIFY(QToolTip::font().family() != QStringLiteral("Monospace"));

    GraphScene scene;

    QCOMPARE(QToolTip::font().family(), QStringLiteral("Monospace"));
    QCOMPARE(QToolTip::font().styleHint(), QFont::Monospace);
    QCOMPARE(QToolTip::font().styleStrategy(), QFont::PreferDefault);
}

// Each row carries a callable, so one test body can drive setters with different signatures. The
// rows that pass the current value matter most: they would fail if a setter returned early on an
// unchanged value.
void tst_GraphScene::setterEmitsOnce_data()
{
    QTest::addColumn<SceneSetter>("setter");

    QTest::newRow("setLayouter") << SceneSetter(
            [](GraphScene &s) { s.setLayouter(s.layouters().at(1)); });
    QTest::newRow("setLayouter to the current one")
            << SceneSetter([](GraphScene &s) { s.setLayouter(s.layouters().first()); });
    QTest::newRow("setSorter") << SceneSetter(
            [](GraphScene &s) { s.setSorter(s.sorters().at(2)); });
    QTest::newRow("setSorter to none, the current state")
            << SceneSetter([](GraphScene &s) { s.setSorter(nullptr); });
    QTest::newRow("setInterpolation") << SceneSetter([](GraphScene &s) { s.setInterpolation(1); });
    QTest::newRow("setSortAttribute") << SceneSetter([](GraphScene &s) { s.setSortAttribute(3); });
    QTest::newRow("setColoring") << SceneSetter([](GraphScene &s) { s.setColoring(1); });
    QTest::newRow("setLabeling off") << SceneSetter([](GraphScene &s) { s.setLabeling(false); });
    QTest::newRow("setLabeling on, the current state")
            << SceneSetter([](GraphScene &s) { s.setLabeling(true); });
    QTest::newRow("setTwoDColoring") << SceneSetter([](GraphScene &s) { s.setTwoDColoring(true); });
    QTest::newRow("setColors") << SceneSetter(
            [](GraphScene &s) { s.setColors(Qt::yellow, Qt::red); });
    // Two invalid colours are still a request like any other; the setter has to signal it instead
    // of dropping it.
    QTest::newRow("setColors with two invalid colours")
            << SceneSetter([](GraphScene &s) { s.setColors(QColor(), QColor()); });
}

void tst_GraphScene::setterEmitsOnce()
{
    QFETCH(SceneSetter, setter);
    GraphScene scene;
    QSignalSpy spy(&scene, &GraphScene::redrawRequired);

    setter(scene);
    QCOMPARE(spy.count(), 1);
    // The same value again is still a request.
    setter(scene);
    QCOMPARE(spy.count(), 2);
    // The scene stays empty because a setter does not draw; whoever listens to redrawRequired has
    // to call redraw().
    QCOMPARE(scene.items().size(), 0);
}

// A data set without layers must leave the previous drawing untouched, including its selection,
// its extent and the kept copy.
void tst_GraphScene::redrawWithoutLayersKeepsEverything()
{
    GraphScene scene;
    DataSet data = threeLayers();
    scene.redraw(data);
    const QList<QGraphicsItem *> items = scene.items();
    layerItemsBottomUp(scene).at(1)->setSelected(true);
    const QRectF rect = scene.sceneRect();
    // Created after the selection above, so the expected count of 0 covers the second redraw
    // alone.
    QSignalSpy selectionSpy(&scene, &QGraphicsScene::selectionChanged);

    DataSet empty;
    empty.source = QStringLiteral("empty.dat");
    scene.redraw(empty);

    // The lists hold pointers, so this demands the very same item objects, not equal ones built
    // again.
    QCOMPARE(scene.items(), items);
    QCOMPARE(scene.selectedItems(), QList<QGraphicsItem *>({layerItemsBottomUp(scene).at(1)}));
    QCOMPARE(scene.sceneRect(), rect);
    QCOMPARE(scene.lastDrawnData().source, QStringLiteral("<test data>"));
    QCOMPARE(scene.lastDrawnData().layers.size(), 3);
    QCOMPARE(selectionSpy.count(), 0);
}

void tst_GraphScene::itemsWithAndWithoutLabels_data()
{
    QTest::addColumn<bool>("labeling");
    QTest::addColumn<QStringList>("itemKinds");

    // The thread-thin middle layer holds no label at any size.
    QTest::newRow("labelling off") << false << QStringList({"layer", "layer", "layer"});
    // The kinds read from bottom to top: Wide and its label, Thin alone, then Broad and its label.
    // A label therefore lies above its own layer but below the layers drawn later.
    QTest::newRow("labelling on, each label right above its layer")
            << true << QStringList({"layer", "label", "layer", "layer", "label"});
}

void tst_GraphScene::itemsWithAndWithoutLabels()
{
    QFETCH(bool, labeling);
    QFETCH(QStringList, itemKinds);
    GraphScene scene;
    scene.setLabeling(labeling);
    // Thin is a hundred thousand times thinner than its neighbours, 0.001 against 100, which is
    // what leaves it without a label.
    DataSet data = makeDataSet({
            {QStringLiteral("Wide"), {100, 100, 100, 100, 100, 100}},
            {QStringLiteral("Thin"), {0.001f, 0.001f, 0.001f, 0.001f, 0.001f, 0.001f}},
            {QStringLiteral("Broad"), {100, 100, 100, 100, 100, 100}},
    });

    scene.redraw(data);

    QStringList kinds;
    // With equal z values and no parents, items stack in the order in which they were added, so
    // the ascending list shows the insertion order. The two checks in the loop secure that
    // assumption.
    for (const QGraphicsItem *item : scene.items(Qt::AscendingOrder)) {
        QCOMPARE(item->zValue(), 0.0);
        QCOMPARE(item->parentItem(), nullptr);
        kinds << (dynamic_cast<const GraphItem *>(item) ? "layer" : "label");
    }
    QCOMPARE(kinds, itemKinds);
    for (const QGraphicsItem *item : scene.items()) {
        // A label carries no flags and so cannot be selected itself; a press on it has to end up
        // selecting the layer.
        if (const auto *label = dynamic_cast<const QGraphicsSimpleTextItem *>(item))
            QCOMPARE(label->flags(), QGraphicsItem::GraphicsItemFlags());
    }
}

void tst_GraphScene::layerItemsFollowDrawOrder()
{
    GraphScene scene;
    scene.setLabeling(false);
    // A sorter other than none makes the draw order differ from the order in the layers list, so
    // mixing up the two would show here.
    scene.setSorter(scene.sorters().at(1));
    scene.setSortAttribute(0);
    DataSet data = threeLayers();

    scene.redraw(data);

    const QList<GraphItem *> items = layerItemsBottomUp(scene);
    QCOMPARE(items.size(), data.drawOrder.size());
    // InsideOut puts the earliest onset in the middle.
    QCOMPARE(data.drawOrder.at(1)->name, QStringLiteral("Alpha"));
    for (int k = 0; k < items.size(); ++k) {
        const Layer *layer = data.drawOrder.at(k);
        // The key is the layer's position in the layers list, not its place in the draw order. The
        // type is checked on its own because toInt() would also convert a string.
        const QVariant key = items.at(k)->data(0);
        QCOMPARE(key.userType(), int(QMetaType::Int));
        QCOMPARE(key.toInt(), layer->index);
        QCOMPARE(items.at(k)->path(), layer->path);
        QCOMPARE(scene.lastDrawnData().layers.at(key.toInt()).name, layer->name);
    }
}

void tst_GraphScene::layerItemsCarryPenBrushAndFlags()
{
    GraphScene scene;
    scene.setColors(Qt::yellow, Qt::red);
    DataSet data = threeLayers();

    scene.redraw(data);

    const QList<GraphItem *> items = layerItemsBottomUp(scene);
    QCOMPARE(items.size(), 3);
    for (const GraphItem *item : items) {
        const QPen pen = item->pen();
        QCOMPARE(pen.brush(), QBrush(Qt::black));
        // The outline is 0.3 scene units wide and not cosmetic, so it grows and shrinks with the
        // zoom.
        QCOMPARE(pen.widthF(), 0.3);
        QCOMPARE(pen.style(), Qt::SolidLine);
        QCOMPARE(pen.capStyle(), Qt::SquareCap);
        QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
        QCOMPARE(pen.isCosmetic(), false);
        const Layer &layer = data.layers.at(layerIndexOf(item));
        QCOMPARE(item->brush(), QBrush(layer.color, Qt::SolidPattern));
        QCOMPARE(item->flags(), QGraphicsItem::ItemIsSelectable);
        QCOMPARE(item->isSelected(), false);
    }
    // The first of the two colours given to setColors reaches layer 0 unchanged, and redraw()
    // writes it back into the caller's data set.
    QCOMPARE(data.layers.at(0).color, QColor(255, 255, 0));
}

// A QGraphicsScene whose rectangle is left to itself only ever grows. The extent has to be set
// anew on each redraw, or the larger first drawing would keep determining what a view can scroll
// to and fit.
void tst_GraphScene::sceneRectShrinksToSmallerDrawing()
{
    GraphScene scene;
    DataSet data = threeLayers();
    // ThemeRiver centres the stream on the zero line; the stack lies wholly above it.
    scene.setLayouter(scene.layouters().at(1));
    scene.redraw(data);
    const QRectF centred = scene.sceneRect();
    QCOMPARE(centred, scene.itemsBoundingRect());

    scene.setLayouter(scene.layouters().at(0));
    scene.redraw(data);

    QCOMPARE(scene.sceneRect(), scene.itemsBoundingRect());
    // Scene y grows downwards, so a stack above the zero line ends higher up and has the smaller
    // bottom. The 100 units make sure that the difference is more than an outline's width.
    QVERIFY2(scene.sceneRect().bottom() < centred.bottom() - 100.0,
             "the extent of the centred drawing must not linger");
}

// The same data set goes through both redraws, so the second one starts from a draw order that is
// already reversed. Without a sorter it has to return to 0, 1, 2 and not keep what the sorter
// left.
void tst_GraphScene::unsortedRestoresMasterOrder()
{
    GraphScene scene;
    scene.setLabeling(false);
    DataSet data = threeLayers();
    scene.setSorter(scene.sorters().at(0));
    scene.setSortAttribute(1); // latest onset at the bottom
    scene.redraw(data);
    QList<int> sorted;
    for (const GraphItem *item : layerItemsBottomUp(scene))
        sorted << layerIndexOf(item);
    QCOMPARE(sorted, QList<int>({2, 1, 0}));

    scene.setSorter(nullptr);
    scene.redraw(data);

    QList<int> unsorted;
    for (const GraphItem *item : layerItemsBottomUp(scene))
        unsorted << layerIndexOf(item);
    QCOMPARE(unsorted, QList<int>({0, 1, 2}));
}

void tst_GraphScene::pressSelectsAndStaysUnaccepted_data()
{
    QTest::addColumn<bool>("labeling");
    QTest::addColumn<int>("pressedLayer");
    QTest::addColumn<int>("selectedLayer");

    QTest::newRow("on a layer") << false << 1 << 1;
    QTest::newRow("on a layer's label") << true << 2 << 2;
    // Here -1 means no layer: the press goes to a point outside the drawing, and nothing may be
    // selected afterwards.
    QTest::newRow("on empty canvas") << false << -1 << -1;
}

void tst_GraphScene::pressSelectsAndStaysUnaccepted()
{
    QFETCH(bool, labeling);
    QFETCH(int, pressedLayer);
    QFETCH(int, selectedLayer);
    GraphScene scene;
    scene.setLabeling(labeling);
    DataSet data = threeLayers();
    scene.redraw(data);
    // Something selected beforehand, so that a press on empty canvas visibly deselects.
    layerItemsBottomUp(scene).at(0)->setSelected(true);
    QSignalSpy spy(&scene, &QGraphicsScene::selectionChanged);

    const QPointF pos
            = pressedLayer >= 0 ? data.layers.at(pressedLayer).labelPos : QPointF(512.0, -600.0);
    // Makes sure that the label is the topmost item at this point; otherwise the label row would
    // only repeat the plain layer case.
    if (labeling)
        QVERIFY(dynamic_cast<QGraphicsSimpleTextItem *>(scene.itemAt(pos, QTransform())));

    // QGraphicsView starts its hand drag only if the scene leaves the press unaccepted, so
    // selecting a layer must not consume the event.
    QCOMPARE(pressOnScene(scene, pos), false);

    // Layer 0 is deselected and another layer may be selected by the same press, yet listeners
    // hear of it once.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(scene.selectedItems().size(), selectedLayer >= 0 ? 1 : 0);
    if (selectedLayer >= 0)
        QCOMPARE(layerIndexOf(scene.selectedItems().first()), selectedLayer);
}

void tst_GraphScene::selectedItemHasNoFrame()
{
    // A diamond leaves the corners of its bounding rectangle, where a frame would run, blank.
    QPainterPath diamond(QPointF(50, 0));
    diamond.lineTo(100, 50);
    diamond.lineTo(50, 100);
    diamond.lineTo(0, 50);
    diamond.closeSubpath();
    const QColor fill(30, 90, 200);
    // Draws one item into an image at one pixel per unit. The scene rectangle starts at -10, so
    // item point (x, y) lands on pixel (x + 10, y + 10). The local scene takes ownership and
    // deletes the item on return, so every call needs a new one.
    auto render = [&](QGraphicsPathItem *item, bool selected) {
        QGraphicsScene scene(QRectF(-10, -10, 120, 120));
        item->setBrush(fill);
        item->setPen(Qt::NoPen);
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        scene.addItem(item);
        item->setSelected(selected);
        QImage image(120, 120, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), scene.sceneRect());
        return image;
    };

    const QImage unselected = render(new GraphItem(diamond), false);
    const QImage selected = render(new GraphItem(diamond), true);
    const QImage framed = render(new QGraphicsPathItem(diamond), true);

    // Pixel (60, 60) is the diamond's centre (50, 50), and pixel (10, 10) is the corner (0, 0) of
    // its bounding rectangle.
    const QPoint insideBand(60, 60);
    const QPoint onFrameCorner(10, 10);
    QCOMPARE(selected.pixelColor(insideBand), fill);
    QCOMPARE(selected.pixelColor(onFrameCorner), QColor(Qt::white));
    QCOMPARE(selected, unselected);
    // The same sample does show the frame of a plain selected path item.
    QVERIFY(framed.pixelColor(onFrameCorner) != QColor(Qt::white));
}

// The scene must keep layers of its own. The changes below go through the Layer pointers in
// drawOrder, so a kept copy that shared those layers would turn blue as well.
void tst_GraphScene::keptCopyIsSnapshot()
{
    GraphScene scene;
    scene.setLabeling(false);
    scene.setColors(Qt::yellow, Qt::red);
    DataSet data = threeLayers();
    scene.redraw(data);
    const QColor drawnColor = data.layers.at(0).color;

    // What the next redraw does to the window's data set: a new order and new colours.
    data.resetDrawOrder();
    std::reverse(data.drawOrder.begin(), data.drawOrder.end());
    for (Layer *layer : qAsConst(data.drawOrder))
        layer->color = Qt::blue;

    const DataSet &kept = scene.lastDrawnData();
    QCOMPARE(kept.drawOrder.first()->name, QStringLiteral("Alpha"));
    QCOMPARE(kept.layers.at(0).color, drawnColor);
    GraphItem *alpha = layerItemsBottomUp(scene).first();
    alpha->setSelected(true);
    // The highlight comes from the colour that was drawn. Had it been taken from the changed data
    // set, it would be a lighter blue.
    QCOMPARE(alpha->brush().color(), drawnColor.lighter());
}

// The scene is on the heap so that its destruction falls inside the test. The spy outlives it and
// keeps the recorded count readable.
void tst_GraphScene::destroyWithLayerSelected()
{
    auto *scene = new GraphScene;
    DataSet data = threeLayers();
    scene->redraw(data);
    QSignalSpy spy(scene, &QGraphicsScene::selectionChanged);
    layerItemsBottomUp(*scene).at(1)->setSelected(true);
    QCOMPARE(spy.count(), 1);

    // Deleting the selected item reports a change once more; the slot must not run by then.
    delete scene;

    QCOMPARE(spy.count(), 2);
}

void tst_GraphScene::redrawWithSeveralLayersSelected()
{
    GraphScene scene;
    scene.setLabeling(false);
    DataSet data = threeLayers();
    scene.redraw(data);
    // These pointers serve only up to the next redraw, which replaces the items.
    const QList<GraphItem *> old = layerItemsBottomUp(scene);
    QSignalSpy spy(&scene, &QGraphicsScene::selectionChanged);
    old.at(0)->setSelected(true);
    QCOMPARE(spy.count(), 1);
    old.at(2)->setSelected(true);
    QCOMPARE(spy.count(), 2);

    scene.redraw(data);

    // Two selected layers disappear, but the redraw reports one change and not one per layer.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(scene.selectedItems().size(), 0);
    // No new item may start with the highlight of a layer that was selected before.
    for (const GraphItem *item : layerItemsBottomUp(scene))
        QCOMPARE(item->brush().color(), data.layers.at(layerIndexOf(item)).color);
}

// The test class is declared in this source file, so the moc output for its Q_OBJECT has to be
// included here as well.
QTEST_MAIN(tst_GraphScene)
#include "tst_graphscene.moc"
