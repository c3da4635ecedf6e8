#pragma once

#include "model/dataset.h"

#include <QGraphicsScene>
#include <QList>
#include <QVector>

#include <climits>

class GraphColorizer;
class GraphLayouter;
class GraphSorter;
class QBrush;
class QGraphicsItem;
class QImage;

// Holds the user's drawing options and rebuilds every item from a data set on each redraw.
class GraphScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit GraphScene(QObject *parent = nullptr);
    ~GraphScene() override;

    void redraw(DataSet &data);
    // Polishes the new items, as the window's event loop does right after a redraw; callers
    // without an event loop call it. Removing unpolished items (at the next redraw, or with the
    // scene) scans Qt's list of them once per item.
    void polishItems();

    QVector<GraphLayouter *> layouters() const;
    QVector<GraphSorter *> sorters() const;
    // The data set as last drawn, from which the selection details are taken.
    const DataSet &lastDrawnData() const { return drawnData; }

    void setLayouter(GraphLayouter *layouter);
    void setSorter(GraphSorter *sorter);
    void setInterpolation(int interpolation);
    void setSortAttribute(int attribute);
    void setColoring(int coloring);
    void setLabeling(bool on);
    void setTwoDColoring(bool on);
    void setColors(const QColor &begin, const QColor &end);

    QImage renderToImage(int width, int height, bool keepAspect);

    // The layer's values, one row per time point, and its total: a data file's as amounts, a
    // table's as numbers under its value column's header (or "Value"). When not all rows fit in
    // `lines` lines of text, only the rows around the clicked time point (marked), or without a
    // click around the layer's maximum, as many as fit between two lines that count the rows
    // left out before and after them.
    static QString layerDetails(const Layer &layer, const QStringList &timeLabels = QStringList(),
                                const QString &timeHeader = QString(), int clicked = -1,
                                int lines = INT_MAX, const QString &valueHeader = QString());
    // Takes an amount already truncated toward zero; wide enough for any float.
    static QString formatValue(double v);

signals:
    void redrawRequired();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private slots:
    void onSelectionChanged();

private:
    // The time point nearest to scene x in the drawing, or -1 without one.
    int timePointAt(double x) const;
    // thickest: no vertical line through the outline's fill is longer than this.
    void addLabel(Layer &layer, const QPainterPath &outline, const QPointF &anchor, double thickest,
                  const QBrush &brush);

    bool labeling = true;
    DataSet drawnData;
    QVector<GraphLayouter *> allLayouters;
    QVector<GraphSorter *> allSorters;
    GraphLayouter *currentLayouter = nullptr;
    GraphSorter *currentSorter = nullptr;
    GraphColorizer *colorizer = nullptr;
    int interpolation = 0;
    int sortAttribute = 0;
    int coloring = 0;
    // Scene units from one time point to the next in the drawing.
    double timeStep = 0.0;
    QList<QGraphicsItem *> previousSelection;
    // The time point under the click that may change the selection, from its press to its
    // release; -1 otherwise.
    int clickedTimePoint = -1;
    // Details shown for a new selection, shown again once the selecting click is released.
    QString pendingDetails;
};
