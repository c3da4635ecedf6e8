#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QRectF>

class QImage;

// Shows the scene; the wheel zooms around the pointer, a left drag pans, and a resize keeps the
// scene area that was last in view.
class GraphView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GraphView(QGraphicsScene *scene, QWidget *parent = nullptr);

    void fitScene();
    void updateVisibleRect();
    QRectF recordedVisibleRect() const { return visibleRect; }

    // The zoom stays between these scales (pixels per scene unit): a scene unit covers at most
    // 10,000 pixels, and the drawing's longer side at least 4 pixels.
    static double maximumScale();
    double minimumScale() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The scene as it shows in one rectangle of the viewport, painted on all cores onto the
    // view's own opaque background; null when only QGraphicsView's painting reproduces it. The
    // image shares the view's frame buffer, so it holds until the next paint.
    virtual QImage renderArea(const QRect &area);

private slots:
    void scrolled(int val);

private:
    bool scaleWithinLimits(double scale) const;
    // fitInView with the zoom limits applied; a fit beyond them is centred at the nearest limit.
    void fitWithinLimits(const QRectF &area);

    QRectF visibleRect;
    bool trackVisibleRect = true;
    QImage frameBuffer;
};
