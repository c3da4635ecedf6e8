/*
 * Drives a GraphView as a user would, with wheel turns, drags, clicks and resizes, and checks its
 * scale, its recorded visible area and what it paints. Most tests build a ShownView, which holds a
 * drawn scene and a view inside a larger window, then send events to the viewport.
 * limitViolation() checks the zoom limits after each step. For painting, the tests first let
 * pending updates finish and clear the records, then act, let painting finish again and compare
 * the recorded regions. Some also compare the pixels on screen with a complete repaint.
 */
#include "view/graphview.h"

#include "../paintrecorder.h"
#include "view/graphscene.h"
#include "viewtesthelpers.h"

#include <QDebug>
#include <QGraphicsSimpleTextItem>
#include <QLineF>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Zoom factors of one wheel notch: single-precision 1.2 and 1/1.2, widened to double.
constexpr double ZoomIn = 1.2000000476837158;
// The product of the two factors is about 1.000000016, so a notch in and a notch back return close
// to the old scale but not exactly to it.
constexpr double ZoomOut = 0.8333333134651184;

// The zoom limits: a scene unit covers at most this many pixels ...
constexpr double MostPixelsPerUnit = 10000.0;
// ... and the drawing's longer side at least this many.
constexpr double FewestDrawingPixels = 4.0;

// Records every rectangle of the viewport that the view renders itself.
class RecordingView : public GraphView
{
public:
    using GraphView::GraphView;

    // In viewport coordinates and in the order of rendering. It grows with every paint, so a test
    // clears it right before the step it measures.
    QVector<QRect> rendered;

protected:
    // Passes the call on after noting it, so the view still shows real pixels and the screen
    // comparisons stay meaningful.
    QImage renderArea(const QRect &area) override
    {
        rendered.append(area);
        return GraphView::renderArea(area);
    }
};

// A view on a drawn scene, shown inside a larger window so that it can be resized at will.
struct ShownView
{
    // The view is created before the window is shown, because a child added to a visible window
    // stays hidden until it is shown itself. The scene is drawn first, so the view has an extent
    // to scroll over from the start. No fitting takes place, so the scale begins at 1.
    explicit ShownView(const QSize &viewSize, bool labeling = false)
    {
        scene.setLabeling(labeling);
        scene.redraw(data);
        window.resize(1400, 900);
        view = new RecordingView(&scene, &window);
        view->resize(viewSize);
        window.show();
    }

    // Maps the corner one past the last pixel, since rect().bottomRight() would fall a pixel short
    // in each direction. Two corners are enough because the view only scales and scrolls.
    QRectF mappedViewport() const
    {
        const QPointF topLeft = view->mapToScene(QPoint(0, 0));
        const QPointF bottomRight
                = view->mapToScene(QPoint(view->viewport()->width(), view->viewport()->height()));
        return QRectF(topLeft, bottomRight);
    }

    // Members are destroyed in reverse order, so the window and the view it owns go before the
    // scene that the view shows. Keep the scene declared ahead of the window.
    GraphScene scene;
    DataSet data = threeLayers();
    QWidget window;
    // Owned by the window as its child; it must not be deleted here.
    RecordingView *view = nullptr;
};

// Sends one wheel event to the viewport, where a real one would arrive, and tells whether it was
// accepted. The delta is in eighths of a degree, 120 for a usual notch.
bool turnWheelAt(GraphView *view, const QPoint &angleDelta, const QPoint &pos)
{
    QWheelEvent wheel(pos, view->viewport()->mapToGlobal(pos), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // A new event counts as accepted. Ignoring it first means that a true result comes from a
    // handler.
    wheel.ignore();
    QApplication::sendEvent(view->viewport(), &wheel);
    return wheel.isAccepted();
}

bool turnWheel(GraphView *view, const QPoint &angleDelta)
{
    return turnWheelAt(view, angleDelta, view->viewport()->rect().center());
}

// The scale is in pixels per scene unit. The lower limit depends on the drawing: one whose longer
// side is 1000 units may shrink to a scale of 0.004, where it covers 4 pixels. Infinite and NaN
// scales fail as well.
bool scaleWithinLimits(const GraphView *view, double scale)
{
    const QRectF drawing = view->scene()->sceneRect();
    const double longerSide = scale * qMax(drawing.width(), drawing.height());
    // A relative tolerance for the rounding of the scale products.
    return std::isfinite(scale) && scale <= MostPixelsPerUnit
            && longerSide >= FewestDrawingPixels * (1.0 - 1e-12);
}

// Checks the view's scale and that the recorded area is finite; describes a failure.
QString limitViolation(const GraphView *view)
{
    // Returns an empty string when all is well. Equal scales are checked first, since the limit
    // check looks at the horizontal one only.
    const QTransform transform = view->transform();
    const QRectF recorded = view->recordedVisibleRect();
    if (transform.m11() != transform.m22())
        return QStringLiteral("uneven scale %1 x %2").arg(transform.m11()).arg(transform.m22());
    if (!scaleWithinLimits(view, transform.m11()))
        return QStringLiteral("scale %1 beyond the limits").arg(transform.m11());
    if (!std::isfinite(recorded.width()) || !std::isfinite(recorded.height())
        || !std::isfinite(recorded.x()) || !std::isfinite(recorded.y()))
        return QStringLiteral("non-finite recorded area");
    return QString();
}

// Lets every update that is due reach the screen.
void flushPainting()
{
    // Updates are posted and painted later from the event loop, so the loop has to run before
    // anything recorded or shown can be compared.
    QTest::qWait(20);
}

// A drawn view zoomed in to four times its fitted scale around the drawing's centre, with
// everything painted, so that it can pan every way.
void zoomInAndPaint(ShownView &shown)
{
    shown.view->fitScene();
    const double scale = 4.0 * shown.view->transform().m11();
    shown.view->setTransform(QTransform::fromScale(scale, scale));
    // Comes after the new transform because the scroll ranges depend on the scale; at the fitted
    // scale there would be nothing to scroll.
    shown.view->centerOn(shown.scene.sceneRect().center());
    flushPainting();
    // Cleared only after the flush; a paint still pending would otherwise be counted against the
    // step under test.
    shown.view->rendered.clear();
}

// The scene rect of the label nearest the middle of the drawing; null without labels.
QRectF middleLabel(const QGraphicsScene &scene)
{
    // Starts with an infinite distance, so the first label found is taken whatever its position.
    // Of two equally near labels the earlier one stays.
    QRectF nearest;
    double nearestDistance = qInf();
    for (const QGraphicsItem *item : scene.items()) {
        if (item->type() != QGraphicsSimpleTextItem::Type)
            continue;
        const QRectF bounds = item->sceneBoundingRect();
        const double distance = QLineF(bounds.center(), scene.sceneRect().center()).length();
        if (distance < nearestDistance) {
            nearest = bounds;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The largest difference of any colour channel between what the viewport shows and what
// painting all of it anew gives.
int differenceFromFullRepaint(ShownView &shown)
{
    QWidget *viewport = shown.view->viewport();
    // grabWindow() counts from the window's corner, so the viewport's position inside the window
    // has to be added.
    const QPoint origin = viewport->mapTo(&shown.window, QPoint(0, 0));
    const QImage onScreen = shown.window.screen()
                                    ->grabWindow(shown.window.winId(), origin.x(), origin.y(),
                                                 viewport->width(), viewport->height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
    // grab() makes the viewport paint itself again, which adds to the recorded paints. Compare
    // those before calling this function.
    const QImage repainted = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Images of different sizes cannot be compared pixel by pixel, so they count as the largest
    // difference a channel can have.
    if (onScreen.size() != repainted.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < onScreen.height(); ++y) {
        for (int x = 0; x < onScreen.width(); ++x) {
            const QRgb p = onScreen.pixel(x, y);
            const QRgb q = repainted.pixel(x, y);
            largest = qMax(largest,
                           qMax(qAbs(qRed(p) - qRed(q)),
                                qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))));
        }
    }
    return largest;
}

// The widget sizes of a window dragged open from 1 x 1.
QVector<QSize> growingFromOnePixel()
{
    QVector<QSize> sizes;
    // Both sides grow by half plus one: 1, 2, 4, 7, 11, 17 and so on, up to a width of 1597. The
    // added 1 is what gets the sequence going, as 1 * 3 / 2 is 1 again in whole numbers. The
    // height stops at 1000, so the proportions change in the last steps.
    for (int w = 1, h = 1; w <= 1600; w = w * 3 / 2 + 1, h = qMin(1000, h * 3 / 2 + 1))
        sizes.append(QSize(w, h));
    return sizes;
}

} // namespace

class tst_GraphView : public QObject
{
    Q_OBJECT

private slots:
    void settings();
    void scrollBarsShownWhenDrawingFits();
    void fitSceneCoversSceneRect();
    void wheelZoomsInSteps_data();
    void wheelZoomsInSteps();
    void wheelNeverScrolls_data();
    void wheelNeverScrolls();
    void resizeKeepsVisibleArea_data();
    void resizeKeepsVisibleArea();
    void resizeBeforeAnythingRecorded();
    void wheelRunsStopAtLimits_data();
    void wheelRunsStopAtLimits();
    void resizesStayWithinLimits_data();
    void resizesStayWithinLimits();
    void randomZoomsAndResizesStayWithinLimits_data();
    void randomZoomsAndResizesStayWithinLimits();
    void paintingAtLimitFinishes_data();
    void paintingAtLimitFinishes();
    void pressLogsAndSelectsAndStartsDrag();
    void dragPansAndRecordsVisibleArea();
    void panPaintsOnlyWhatScrollsIntoView_data();
    void panPaintsOnlyWhatScrollsIntoView();
    void exposedRegionPaintedByRectangle_data();
    void exposedRegionPaintedByRectangle();
    void wheelEventPaintsViewOnce_data();
    void wheelEventPaintsViewOnce();
    void clickShowsSelection_data();
    void clickShowsSelection();
};

// The expected values are the base that other tests build on: the hand drag, zooming around the
// pointer, and no anchor on resize, since the view refits the recorded area by itself.
void tst_GraphView::settings()
{
    GraphScene scene;
    GraphView view(&scene);

    QCOMPARE(view.scene(), &scene);
    QCOMPARE(view.backgroundBrush(), QBrush(Qt::white));
    QCOMPARE(view.dragMode(), QGraphicsView::ScrollHandDrag);
    QCOMPARE(view.transformationAnchor(), QGraphicsView::AnchorUnderMouse);
    QCOMPARE(view.resizeAnchor(), QGraphicsView::NoAnchor);
    QCOMPARE(view.renderHints(), QPainter::Antialiasing | QPainter::TextAntialiasing);
    QCOMPARE(view.viewport()->hasMouseTracking(), true);
    QCOMPARE(view.viewport()->cursor().shape(), Qt::OpenHandCursor);
    // A null rectangle marks that nothing has been recorded yet; resizing then has nothing to
    // restore.
    QCOMPARE(view.recordedVisibleRect(), QRectF(0, 0, 0, 0));
}

// Bars that came and went with the zoom would change the viewport's size each time. They stay
// visible even when, as here, there is nothing to scroll.
void tst_GraphView::scrollBarsShownWhenDrawingFits()
{
    ShownView shown(QSize(1300, 800));
    shown.view->fitScene();

    QCOMPARE(shown.view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(shown.view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(shown.view->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(shown.view->horizontalScrollBar()->isVisible(), true);
    QCOMPARE(shown.view->verticalScrollBar()->isVisible(), true);
}

void tst_GraphView::fitSceneCoversSceneRect()
{
    ShownView shown(QSize(400, 300));

    shown.view->fitScene();

    const QRectF recorded = shown.view->recordedVisibleRect();
    QVERIFY2(recorded.contains(shown.scene.sceneRect()), "the whole drawing is in view");
    QCOMPARE(recorded, shown.mappedViewport());
    // The drawing is wider than the viewport's proportions: it fills the width.
    QVERIFY(recorded.width() < shown.scene.sceneRect().width() * 1.02);
}

// Only whole notches count. An angle of 180 is one and a half, so it gives one step and the rest
// is lost; 60 gives none in either direction.
void tst_GraphView::wheelZoomsInSteps_data()
{
    QTest::addColumn<int>("angleDelta");
    QTest::addColumn<double>("scale");

    QTest::newRow("one notch forward") << 120 << ZoomIn;
    QTest::newRow("one notch back") << -120 << ZoomOut;
    QTest::newRow("two notches in one event") << 240 << ZoomIn * ZoomIn;
    QTest::newRow("half a notch, no step") << 60 << 1.0;
    QTest::newRow("half a notch back, no step") << -60 << 1.0;
    QTest::newRow("remainder of a notch and a half dropped") << 180 << ZoomIn;
}

void tst_GraphView::wheelZoomsInSteps()
{
    QFETCH(int, angleDelta);
    QFETCH(double, scale);
    ShownView shown(QSize(400, 300));

    QCOMPARE(turnWheel(shown.view, QPoint(0, angleDelta)), true);

    // The view has not been fitted, so its scale was 1 and the new scale is the zoom factor
    // itself.
    QCOMPARE(shown.view->transform().m11(), scale);
    QCOMPARE(shown.view->transform().m22(), scale);
    QCOMPARE(shown.view->recordedVisibleRect(), shown.mappedViewport());
}

void tst_GraphView::wheelNeverScrolls_data()
{
    QTest::addColumn<QPoint>("angleDelta");

    QTest::newRow("horizontal notch") << QPoint(120, 0);
    QTest::newRow("half a vertical notch") << QPoint(0, 60);
}

// QGraphicsView would pass a wheel event it does not use on to the scroll bars. The view therefore
// has to accept even events that cause no zoom step.
void tst_GraphView::wheelNeverScrolls()
{
    QFETCH(QPoint, angleDelta);
    ShownView shown(QSize(400, 300));
    QScrollBar *horizontal = shown.view->horizontalScrollBar();
    QScrollBar *vertical = shown.view->verticalScrollBar();
    // At scale 1 the drawing exceeds the viewport. Both bars are moved to the middle of their
    // range, so a scroll in either direction would change a value and be noticed.
    QVERIFY(horizontal->maximum() > horizontal->minimum());
    QVERIFY(vertical->maximum() > vertical->minimum());
    horizontal->setValue((horizontal->minimum() + horizontal->maximum()) / 2);
    vertical->setValue((vertical->minimum() + vertical->maximum()) / 2);
    QSignalSpy horizontalSpy(horizontal, &QScrollBar::valueChanged);
    QSignalSpy verticalSpy(vertical, &QScrollBar::valueChanged);

    QCOMPARE(turnWheel(shown.view, angleDelta), true);

    QCOMPARE(horizontalSpy.count(), 0);
    QCOMPARE(verticalSpy.count(), 0);
    QCOMPARE(shown.view->transform(), QTransform());
}

void tst_GraphView::resizeKeepsVisibleArea_data()
{
    QTest::addColumn<QSize>("newSize");

    QTest::newRow("wider") << QSize(900, 300);
    QTest::newRow("taller") << QSize(400, 700);
    QTest::newRow("smaller") << QSize(250, 200);
}

void tst_GraphView::resizeKeepsVisibleArea()
{
    QFETCH(QSize, newSize);
    ShownView shown(QSize(400, 300));
    shown.view->fitScene();
    // Zooms in by two steps so that the recorded area is only a part of the drawing; a view that
    // simply fitted the whole scene again would fail.
    QCOMPARE(turnWheel(shown.view, QPoint(0, 240)), true);
    const QRectF recorded = shown.view->recordedVisibleRect();

    // There and back again: every resize fits the same recorded area, without drift.
    for (const QSize &size : {newSize, QSize(400, 300)}) {
        shown.view->resize(size);

        // A resize reads the recorded area and must not overwrite it with what is visible
        // afterwards, which is usually larger in one direction. Otherwise the area would grow with
        // every resize.
        QCOMPARE(shown.view->recordedVisibleRect(), recorded);
        const QRectF shownArea = shown.mappedViewport();
        QVERIFY2(shownArea.contains(recorded), "the recorded area stays wholly in view");
        // fitInView keeps a margin of 2 pixels on every side.
        const QSize viewport = shown.view->viewport()->size();
        // The tighter direction decides. With a viewport of 400 x 300 and a recorded area of 200 x
        // 100, the scales are 396 / 200 = 1.98 and 296 / 100 = 2.96, and 1.98 is used.
        const double expectedScale = qMin((viewport.width() - 4) / recorded.width(),
                                          (viewport.height() - 4) / recorded.height());
        QCOMPARE(shown.view->transform().m11(), expectedScale);
        QCOMPARE(shown.view->transform().m22(), expectedScale);
        const QPointF offset = shownArea.center() - recorded.center();
        // Scroll bars move in whole pixels, so the centre can be off by a fraction of a pixel. The
        // offset is in scene units and becomes pixels through the scale.
        QVERIFY2(qAbs(offset.x()) * expectedScale < 1.0 && qAbs(offset.y()) * expectedScale < 1.0,
                 "the recorded area is centred");
    }
}

void tst_GraphView::resizeBeforeAnythingRecorded()
{
    // Never shown, so no scroll bar has moved and nothing is recorded yet.
    GraphScene scene;
    DataSet data = threeLayers();
    scene.redraw(data);
    GraphView view(&scene);
    view.resize(400, 300);
    QCOMPARE(view.recordedVisibleRect(), QRectF(0, 0, 0, 0));
    const QPoint scrolled(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());

    // Qt holds back resize events for a hidden widget until it is shown, so the event is sent by
    // hand.
    QResizeEvent resize(QSize(800, 500), QSize(400, 300));
    QApplication::sendEvent(&view, &resize);

    // With nothing recorded, the view must not try to fit the null rectangle: scale and scroll
    // position stay as they were.
    QCOMPARE(view.transform(), QTransform());
    QCOMPARE(QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()),
             scrolled);
    QCOMPARE(view.recordedVisibleRect(), QRectF(0, 0, 0, 0));
}

void tst_GraphView::pressLogsAndSelectsAndStartsDrag()
{
    ShownView shown(QSize(400, 300));
    shown.view->fitScene();
    // mapFromScene() rounds to a whole pixel, so the logged position is that pixel mapped back,
    // not labelPos itself. The expected text is built from the pixel for that reason.
    const QPoint pos = shown.view->mapFromScene(shown.data.layers.at(1).labelPos);
    QString expected;
    // The text is written through QDebug so that the point is formatted just as in the real
    // message. The test fails if an expected message does not appear.
    QDebug(&expected).nospace() << "Scene pos: " << shown.view->mapToScene(pos);
    QTest::ignoreMessage(QtDebugMsg, expected.toUtf8().constData());
    QSignalSpy spy(&shown.scene, &QGraphicsScene::selectionChanged);

    QTest::mousePress(shown.view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(shown.scene.selectedItems().size(), 1);
    QCOMPARE(layerIndexOf(shown.scene.selectedItems().first()), 1);
    // The scene left the press unaccepted, so the hand drag has begun.
    QCOMPARE(shown.view->viewport()->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(shown.view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

// Runs at scale 1, where a pixel is a scene unit. The pointer goes from (200, 150) to (150, 120),
// so the drawing moves left and up and the visible area moves by (50, 30).
void tst_GraphView::dragPansAndRecordsVisibleArea()
{
    ShownView shown(QSize(400, 300));
    QWidget *viewport = shown.view->viewport();
    QScrollBar *horizontal = shown.view->horizontalScrollBar();
    QScrollBar *vertical = shown.view->verticalScrollBar();
    // Mid-range positions leave room for the drag; at the end of a range a bar would stop short or
    // not move.
    horizontal->setValue((horizontal->minimum() + horizontal->maximum()) / 2);
    vertical->setValue((vertical->minimum() + vertical->maximum()) / 2);
    const QRectF before = shown.view->recordedVisibleRect();
    QCOMPARE(before, shown.mappedViewport());
    QSignalSpy horizontalSpy(horizontal, &QScrollBar::valueChanged);
    QSignalSpy verticalSpy(vertical, &QScrollBar::valueChanged);
    const QPoint start(200, 150);
    const QPoint end(150, 120);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Scene pos: "));

    QMouseEvent press(QEvent::MouseButtonPress, start, viewport->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    // A move event names no button of its own, but the left one must be listed as held down, or it
    // would not count as a drag.
    QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, viewport->mapToGlobal(end), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);

    // A single move event changes each bar once, and the release adds no further scrolling.
    QCOMPARE(horizontalSpy.count(), 1);
    QCOMPARE(verticalSpy.count(), 1);
    QCOMPARE(shown.view->recordedVisibleRect(), before.translated(50, 30));
}

// 500 steps of 1.2 would multiply the scale by a number of 40 digits. The largest delta asks for
// almost 18 million steps in one event, and INT_MIN has no positive counterpart in an int, so its
// sign cannot simply be flipped.
void tst_GraphView::wheelRunsStopAtLimits_data()
{
    QTest::addColumn<int>("angleDelta");
    QTest::addColumn<int>("events");
    QTest::addColumn<double>("stepFactor");

    QTest::newRow("500 notches in, one per event") << 120 << 500 << ZoomIn;
    QTest::newRow("500 notches out, one per event") << -120 << 500 << ZoomOut;
    QTest::newRow("fast wheel in, 50 notches per event") << 6000 << 40 << ZoomIn;
    QTest::newRow("fast wheel out, 50 notches per event") << -6000 << 40 << ZoomOut;
    QTest::newRow("largest delta forward") << INT_MAX << 1 << ZoomIn;
    QTest::newRow("largest delta back") << INT_MIN << 1 << ZoomOut;
}

void tst_GraphView::wheelRunsStopAtLimits()
{
    QFETCH(int, angleDelta);
    QFETCH(int, events);
    QFETCH(double, stepFactor);
    ShownView shown(QSize(400, 300));
    shown.view->fitScene();

    for (int i = 0; i < events; ++i) {
        QCOMPARE(turnWheel(shown.view, QPoint(0, angleDelta)), true);
        // Checked after every event and not just at the end, since a scale that went too far could
        // come back later.
        const QString violation = limitViolation(shown.view);
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
    }

    // The run ended at the limit: the next step would pass it, so a further notch does nothing.
    const QTransform atLimit = shown.view->transform();
    QVERIFY(!scaleWithinLimits(shown.view, atLimit.m11() * stepFactor));
    QCOMPARE(turnWheel(shown.view, QPoint(0, angleDelta > 0 ? 120 : -120)), true);
    // The event is accepted, yet the whole transform is unchanged, so at the limit the view does
    // not shift either.
    QCOMPARE(shown.view->transform(), atLimit);
    // The other way is still open.
    QCOMPARE(turnWheel(shown.view, QPoint(0, angleDelta > 0 ? -120 : 120)), true);
    QCOMPARE(shown.view->transform().m11(), atLimit.m11() * (angleDelta > 0 ? ZoomOut : ZoomIn));
}

// The sign of notches gives the direction, and 0 leaves the fitted scale. The size applies while
// zooming, so it determines how small the recorded area is before the view grows.
void tst_GraphView::resizesStayWithinLimits_data()
{
    QTest::addColumn<QSize>("zoomSize");
    QTest::addColumn<int>("notches");

    QTest::newRow("zoomed in to the limit, then grown from 1 x 1") << QSize(400, 300) << 500;
    QTest::newRow("zoomed out to the limit, then grown from 1 x 1") << QSize(400, 300) << -500;
    QTest::newRow("fitted at 1 x 1, then grown") << QSize(1, 1) << 0;
    QTest::newRow("zoomed in at 1 x 1, then grown") << QSize(1, 1) << 500;
    QTest::newRow("zoomed out at 1 x 1, then grown") << QSize(1, 1) << -500;
    QTest::newRow("fitted in a sliver, then grown") << QSize(2000, 40) << 0;
    QTest::newRow("zoomed in in a sliver, then grown") << QSize(40, 2000) << 500;
}

void tst_GraphView::resizesStayWithinLimits()
{
    QFETCH(QSize, zoomSize);
    QFETCH(int, notches);
    ShownView shown(QSize(400, 300));
    shown.window.resize(2100, 2100);
    // Resized before fitting, so that the area is recorded at this size and not at the 400 x 300
    // of the setup.
    shown.view->resize(zoomSize);
    shown.view->fitScene();
    for (int i = 0; i < qAbs(notches); ++i)
        turnWheel(shown.view, QPoint(0, notches > 0 ? 120 : -120));
    QString violation = limitViolation(shown.view);
    QVERIFY2(violation.isEmpty(), qPrintable(violation));

    // Every resize fits the recorded area into the new viewport. An area recorded in a tiny view
    // therefore calls for an ever larger scale as the view grows, without any turn of the wheel,
    // so the limits have to hold here too.
    for (const QSize &size : growingFromOnePixel()) {
        shown.view->resize(size);
        violation = limitViolation(shown.view);
        QVERIFY2(violation.isEmpty(),
                 qPrintable(QStringLiteral("at %1 x %2: ").arg(size.width()).arg(size.height())
                            + violation));
    }
    // Fitting the whole drawing into the grown view stays within the limits as well.
    shown.view->fitScene();
    violation = limitViolation(shown.view);
    QVERIFY2(violation.isEmpty(), qPrintable(violation));
}

// Fixed seeds make a failure repeatable: the same seed gives the same actions. The suffix u
// matches the unsigned column type.
void tst_GraphView::randomZoomsAndResizesStayWithinLimits_data()
{
    QTest::addColumn<quint32>("seed");

    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 2") << 2u;
    QTest::newRow("seed 3") << 3u;
}

void tst_GraphView::randomZoomsAndResizesStayWithinLimits()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    ShownView shown(QSize(400, 300));
    shown.window.resize(1700, 1100);
    int reachedUpper = 0;
    int reachedLower = 0;

    for (int action = 0; action < 1500; ++action) {
        // Of the ten values, 0 to 5 turn the wheel, 6 to 8 resize the view and 9 fits the drawing
        // again.
        const int kind = random.bounded(10);
        if (kind < 6) {
            // Mostly long runs one way, like a user holding the wheel.
            const int notches = random.bounded(1, 60) * (random.bounded(2) ? 1 : -1);
            // A view smaller than its scroll bars can have a viewport without width or height.
            // qMax keeps the bound at 1, as a random number below 0 cannot be drawn.
            const QPoint pos(random.bounded(qMax(1, shown.view->viewport()->width())),
                             random.bounded(qMax(1, shown.view->viewport()->height())));
            for (int i = 0; i < qAbs(notches); ++i)
                turnWheelAt(shown.view, QPoint(0, notches > 0 ? 120 : -120), pos);
        } else if (kind < 9) {
            // Tiny sizes are the dangerous ones, so they come up often.
            const int limit = random.bounded(2) ? 8 : 1600;
            // The upper bound is exclusive, so the added 1 lets the sides reach 8 or 1600
            // themselves.
            shown.view->resize(random.bounded(1, limit + 1), random.bounded(1, limit + 1));
        } else {
            shown.view->fitScene();
        }
        const QString violation = limitViolation(shown.view);
        QVERIFY2(violation.isEmpty(),
                 qPrintable(QStringLiteral("after action %1: ").arg(action) + violation));
        const double scale = shown.view->transform().m11();
        // Counts the actions that end within one wheel step of a limit, where one more notch would
        // pass it.
        reachedUpper += scale * ZoomIn > MostPixelsPerUnit ? 1 : 0;
        reachedLower += scaleWithinLimits(shown.view, scale * ZoomOut) ? 0 : 1;
    }
    // The run did test the limits, not only the range between them.
    QVERIFY(reachedUpper > 0);
    QVERIFY(reachedLower > 0);
}

void tst_GraphView::paintingAtLimitFinishes_data()
{
    QTest::addColumn<int>("angleDelta");

    QTest::newRow("upper limit") << 120;
    QTest::newRow("lower limit") << -120;
}

// Painting is the risk at extreme scales, where outlines become huge or tiny in pixels. The test
// has to come to an end and also show the right picture.
void tst_GraphView::paintingAtLimitFinishes()
{
    QFETCH(int, angleDelta);
    ShownView shown(QSize(400, 300), true);
    shown.view->fitScene();
    // Inside the bottom layer, far from its label at its peak.
    double xStep = 0.0;
    double yScale = 0.0;
    shown.data.computeTotals(xStep, yScale);
    // Scene y is negative above the zero line, so this point lies 25 data units up in the bottom
    // layer, at the tenth step along the x axis.
    const QPointF inside(9 * xStep, -25 * yScale);
    // Taken at the fitted scale. The zoom holds the scene point under the pointer in place, so
    // this pixel still shows the inside of the layer after 500 notches.
    const QPoint pointer = shown.view->mapFromScene(inside);
    for (int i = 0; i < 500; ++i)
        turnWheelAt(shown.view, QPoint(0, angleDelta), pointer);
    // Confirms that the limit was reached; otherwise the painting below would test some ordinary
    // scale.
    QVERIFY(!scaleWithinLimits(
            shown.view, shown.view->transform().m11() * (angleDelta > 0 ? ZoomIn : ZoomOut)));

    const QImage painted = shown.view->viewport()->grab().toImage();

    QCOMPARE(painted.size(), shown.view->viewport()->size());
    const QRgb bottomLayer = layerItemsBottomUp(shown.scene).first()->brush().color().rgb();
    if (angleDelta > 0) {
        // A scene unit is 10,000 pixels wide: the whole viewport lies inside the layer.
        QCOMPARE(painted.pixel(pointer), bottomLayer);
        // At this scale a viewport of under 400 pixels spans about 0.05 units at most, so even its
        // corner is far from the layer's outline.
        QCOMPARE(painted.pixel(0, 0), bottomLayer);
    } else {
        // The drawing is a speck of a few pixels, but it is there.
        int drawn = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x)
                drawn += painted.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
        QVERIFY(drawn > 0);
        // One more step would bring the longer side below 4 pixels, so it now measures less than
        // 4.8. The bound of 100 leaves ample room for softened edges.
        QVERIFY(drawn < 100);
    }
}

// The pan is how far the visible area moves over the drawing. A drag moves the pointer the
// opposite way, which is why the drag to the left has a positive x.
void tst_GraphView::panPaintsOnlyWhatScrollsIntoView_data()
{
    QTest::addColumn<QPoint>("pan");
    QTest::addColumn<bool>("byDrag");

    QTest::newRow("drag 100 px left") << QPoint(100, 0) << true;
    QTest::newRow("drag 100 px up") << QPoint(0, 100) << true;
    QTest::newRow("drag 100 px diagonally") << QPoint(100, 100) << true;
    QTest::newRow("drag 100 px diagonally back") << QPoint(-100, -100) << true;
    QTest::newRow("scroll bar 100 px right") << QPoint(100, 0) << false;
}

void tst_GraphView::panPaintsOnlyWhatScrollsIntoView()
{
    QFETCH(QPoint, pan);
    QFETCH(bool, byDrag);
    ShownView shown(QSize(600, 400), true);
    // Coloured, so that every edge and label stands out.
    shown.scene.setColors(Qt::yellow, Qt::red);
    // The setter only asks for a redraw, and nothing is connected to that request here.
    shown.scene.redraw(shown.data);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    zoomInAndPaint(shown);
    QWidget *viewport = shown.view->viewport();
    // Placed so that the pan brings a label in across the seam between moved and new pixels.
    const QRectF label = middleLabel(shown.scene);
    QVERIFY(!label.isNull());
    const QPoint start = viewport->rect().center();
    // The seam is first the viewport edge that the pan moves towards. For a pan of (100, 0) it is
    // the right edge, and after the pan that place lies 100 pixels further left, between the moved
    // and the new pixels. A direction without a pan uses the middle.
    const QPoint seam(pan.x() > 0           ? viewport->width()
                              : pan.x() < 0 ? 0
                                            : start.x(),
                      pan.y() > 0           ? viewport->height()
                              : pan.y() < 0 ? 0
                                            : start.y());
    // Puts the label's centre on the seam. The view's centre has to lie as far from the label as
    // start lies from the seam, and dividing by the scale turns these pixels into scene units.
    shown.view->centerOn(label.center() + QPointF(start - seam) / shown.view->transform().m11());
    flushPainting();
    shown.view->rendered.clear();
    if (byDrag) {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Scene pos: "));
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
        // The press selects a layer, which repaints it; the pan comes after.
        flushPainting();
        shown.view->rendered.clear();
    }
    // Created only now, so the paints of the setup and of the press are not among the recorded
    // ones.
    const PaintRecorder paints(viewport);

    if (byDrag) {
        QMouseEvent move(QEvent::MouseMove, start - pan, viewport->mapToGlobal(start - pan),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    } else {
        shown.view->horizontalScrollBar()->setValue(shown.view->horizontalScrollBar()->value()
                                                    + pan.x());
    }
    flushPainting();

    // The pixels in view move along; only the strips that scroll into view are exposed ...
    const QRegion scrolledIn = QRegion(viewport->rect()) - viewport->rect().translated(-pan);
    QCOMPARE(paints.regions.size(), 1);
    QCOMPARE(paints.regions.first(), scrolledIn);
    // ... and painted, rectangle by rectangle, not as their bounding rect.
    QCOMPARE(shown.view->rendered, QVector<QRect>(scrolledIn.begin(), scrolledIn.end()));
    const QRegion labelInView
            = QRegion(shown.view->mapFromScene(label).boundingRect()) & viewport->rect();
    // The label must lie partly in the new strip and partly in the moved pixels. Without both
    // halves, the comparison below could not reveal a label cut at the seam.
    QVERIFY(!(labelInView & scrolledIn).isEmpty());
    QVERIFY(!(labelInView - scrolledIn).isEmpty());
    // What is shown is what painting the whole viewport gives.
    const int difference = differenceFromFullRepaint(shown);
    // A difference of 1 per channel is allowed for rounding; a wrongly placed edge or label would
    // differ by far more.
    QVERIFY2(difference <= 1, qPrintable(QStringLiteral("differs by %1").arg(difference)));
    if (byDrag)
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start - pan);
}

void tst_GraphView::exposedRegionPaintedByRectangle_data()
{
    QTest::addColumn<QRegion>("exposed");
    QTest::addColumn<QVector<QRect>>("rendered");

    const QRect corner(0, 0, 50, 40);
    QTest::newRow("one rectangle") << QRegion(corner) << QVector<QRect> {corner};
    // The second rectangle starts at y = 40, just where the first one ends. They touch without
    // overlapping, so the region keeps them as two.
    QTest::newRow("an L of two") << (QRegion(0, 0, 300, 40) + QRegion(250, 40, 50, 200))
                                 << QVector<QRect> {QRect(0, 0, 300, 40), QRect(250, 40, 50, 200)};
    // More than eight: every rectangle would take the layers' outlines afresh.
    QRegion grid;
    // Lays out three columns and three rows, 100 pixels apart. The last corner starts at (200,
    // 200) and measures 50 x 40, which gives the bounding rectangle of 250 x 240.
    for (int i = 0; i < 9; ++i)
        grid += corner.translated(i % 3 * 100, i / 3 * 100);
    QTest::newRow("nine rectangles, as their bounding rect")
            << grid << QVector<QRect> {QRect(0, 0, 250, 240)};
}

void tst_GraphView::exposedRegionPaintedByRectangle()
{
    QFETCH(QRegion, exposed);
    QFETCH(QVector<QRect>, rendered);
    ShownView shown(QSize(400, 300));
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    zoomInAndPaint(shown);
    const PaintRecorder paints(shown.view->viewport());

    shown.view->viewport()->update(exposed);
    flushPainting();

    QCOMPARE(paints.regions.size(), 1);
    // The region arrives as it was requested, so any merging seen in the next check is the view's
    // own doing.
    QCOMPARE(paints.regions.first(), exposed);
    QCOMPARE(shown.view->rendered, rendered);
}

void tst_GraphView::wheelEventPaintsViewOnce_data()
{
    QTest::addColumn<int>("angleDelta");

    QTest::newRow("one notch forward") << 120;
    QTest::newRow("one notch back") << -120;
    QTest::newRow("two notches in one event") << 240;
}

// A wheel event changes the scale and the scroll position, and two notches do so in two steps. All
// of that has to come together in one paint of the whole viewport.
void tst_GraphView::wheelEventPaintsViewOnce()
{
    QFETCH(int, angleDelta);
    ShownView shown(QSize(400, 300));
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    zoomInAndPaint(shown);
    const PaintRecorder paints(shown.view->viewport());
    const QTransform before = shown.view->transform();

    // The pointer is away from the middle, so holding the point beneath it in place also moves the
    // scroll bars.
    QCOMPARE(turnWheelAt(shown.view, QPoint(0, angleDelta), QPoint(100, 80)), true);
    flushPainting();

    // Makes sure that the event did zoom; a view that stayed as it was would have no reason to
    // repaint.
    QVERIFY(shown.view->transform() != before);
    QCOMPARE(paints.regions.size(), 1);
    QCOMPARE(paints.regions.first(), QRegion(shown.view->viewport()->rect()));
    QCOMPARE(shown.view->rendered, QVector<QRect> {shown.view->viewport()->rect()});
}

void tst_GraphView::clickShowsSelection_data()
{
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<int>("clicked");

    QTest::newRow("first selection") << -1 << 1;
    // Two layers change here, as the old one loses its highlight and the new one gains it. Both
    // have to appear in the same single paint.
    QTest::newRow("another layer") << 0 << 2;
}

void tst_GraphView::clickShowsSelection()
{
    QFETCH(int, selectedBefore);
    QFETCH(int, clicked);
    ShownView shown(QSize(400, 300));
    shown.scene.setColors(Qt::yellow, Qt::red);
    shown.scene.redraw(shown.data);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    shown.view->fitScene();
    if (selectedBefore >= 0)
        layerItemsBottomUp(shown.scene).at(selectedBefore)->setSelected(true);
    // The selection made beforehand must reach the screen first, or its paint would be counted
    // with that of the click.
    flushPainting();
    const PaintRecorder paints(shown.view->viewport());
    const QPoint pos = shown.view->mapFromScene(shown.data.layers.at(clicked).labelPos);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Scene pos: "));

    QTest::mouseClick(shown.view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    flushPainting();

    QCOMPARE(shown.scene.selectedItems().size(), 1);
    QCOMPARE(layerIndexOf(shown.scene.selectedItems().first()), clicked);
    QCOMPARE(paints.regions.size(), 1);
    // A recorded paint does not show that enough was painted. Comparing with a full repaint
    // reveals a highlight that is missing or left behind outside the painted region.
    const int difference = differenceFromFullRepaint(shown);
    QVERIFY2(difference <= 1, qPrintable(QStringLiteral("differs by %1").arg(difference)));
}

QTEST_MAIN(tst_GraphView)
#include "tst_graphview.moc"
