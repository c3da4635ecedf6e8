#pragma once

#include <QGraphicsView>
#include <QRectF>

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

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void scrolled(int val);

private:
    QRectF visibleRect;
    bool trackVisibleRect = true;
};
