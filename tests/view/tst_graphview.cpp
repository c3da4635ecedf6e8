#include "view/graphview.h"

#include "view/graphscene.h"
#include "viewtesthelpers.h"

#include <QDebug>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// Zoom factors of one wheel notch: single-precision 1.2 and 1/1.2, widened to double.
constexpr double ZoomIn = 1.2000000476837158;
constexpr double ZoomOut = 0.8333333134651184;

// A view on a drawn scene, shown inside a larger window so that it can be resized at will.
struct ShownView
{
    explicit ShownView(const QSize &viewSize)
    {
        scene.setLabeling(false);
        scene.redraw(data);
        window.resize(1400, 900);
        view = new GraphView(&scene, &window);
        view->resize(viewSize);
        window.show();
    }

    QRectF mappedViewport() const
    {
        const QPointF topLeft = view->mapToScene(QPoint(0, 0));
        const QPointF bottomRight
                = view->mapToScene(QPoint(view->viewport()->width(), view->viewport()->height()));
        return QRectF(topLeft, bottomRight);
    }

    GraphScene scene;
    DataSet data = threeLayers();
    QWidget window;
    GraphView *view = nullptr;
};

bool turnWheel(GraphView *view, const QPoint &angleDelta)
{
    const QPoint pos = view->viewport()->rect().center();
    QWheelEvent wheel(pos, view->viewport()->mapToGlobal(pos), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.ignore();
    QApplication::sendEvent(view->viewport(), &wheel);
    return wheel.isAccepted();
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
    void pressLogsAndSelectsAndStartsDrag();
    void dragPansAndRecordsVisibleArea();
};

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
    QCOMPARE(view.recordedVisibleRect(), QRectF(0, 0, 0, 0));
}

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

void tst_GraphView::wheelNeverScrolls()
{
    QFETCH(QPoint, angleDelta);
    ShownView shown(QSize(400, 300));
    QScrollBar *horizontal = shown.view->horizontalScrollBar();
    QScrollBar *vertical = shown.view->verticalScrollBar();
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
    QCOMPARE(turnWheel(shown.view, QPoint(0, 240)), true);
    const QRectF recorded = shown.view->recordedVisibleRect();

    // There and back again: every resize fits the same recorded area, without drift.
    for (const QSize &size : {newSize, QSize(400, 300)}) {
        shown.view->resize(size);

        QCOMPARE(shown.view->recordedVisibleRect(), recorded);
        const QRectF shownArea = shown.mappedViewport();
        QVERIFY2(shownArea.contains(recorded), "the recorded area stays wholly in view");
        // fitInView keeps a margin of 2 pixels on every side.
        const QSize viewport = shown.view->viewport()->size();
        const double expectedScale = qMin((viewport.width() - 4) / recorded.width(),
                                          (viewport.height() - 4) / recorded.height());
        QCOMPARE(shown.view->transform().m11(), expectedScale);
        QCOMPARE(shown.view->transform().m22(), expectedScale);
        const QPointF offset = shownArea.center() - recorded.center();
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

    QResizeEvent resize(QSize(800, 500), QSize(400, 300));
    QApplication::sendEvent(&view, &resize);

    QCOMPARE(view.transform(), QTransform());
    QCOMPARE(QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()),
             scrolled);
    QCOMPARE(view.recordedVisibleRect(), QRectF(0, 0, 0, 0));
}

void tst_GraphView::pressLogsAndSelectsAndStartsDrag()
{
    ShownView shown(QSize(400, 300));
    shown.view->fitScene();
    const QPoint pos = shown.view->mapFromScene(shown.data.layers.at(1).labelPos);
    QString expected;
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

void tst_GraphView::dragPansAndRecordsVisibleArea()
{
    ShownView shown(QSize(400, 300));
    QWidget *viewport = shown.view->viewport();
    QScrollBar *horizontal = shown.view->horizontalScrollBar();
    QScrollBar *vertical = shown.view->verticalScrollBar();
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
    QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, viewport->mapToGlobal(end), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);

    QCOMPARE(horizontalSpy.count(), 1);
    QCOMPARE(verticalSpy.count(), 1);
    QCOMPARE(shown.view->recordedVisibleRect(), before.translated(50, 30));
}

QTEST_MAIN(tst_GraphView)
#include "tst_graphview.moc"
