#include "view/graphscene.h"

#include "strategies/graphcolorizer.h"
#include "strategies/insideoutgraphsorter.h"
#include "strategies/minwigglegraphlayouter.h"
#include "strategies/ontopgraphsorter.h"
#include "strategies/stackgraphlayouter.h"
#include "strategies/streamgraphlayouter.h"
#include "strategies/themerivergraphlayouter.h"
#include "strategies/weightedgraphsorter.h"
#include "view/graphitem.h"
#include "view/sharedoutlines.h"

#include <QBrush>
#include <QCoreApplication>
#include <QFont>
#include <QGraphicsSceneMouseEvent>
#include <QPen>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Between two time points both edges of a layer are curves or lines over the same x with
// control points at the two values, so the layer is nowhere thicker than its largest value.
double thickness(const Layer &layer, double yScale, bool &negative)
{
    float largest = 0.0f;
    float smallest = 0.0f;
    for (const float v : layer.values) {
        largest = std::max(largest, std::abs(v));
        smallest = std::min(smallest, v);
    }
    negative = smallest < 0.0f;
    return double(largest) * std::abs(yScale);
}

// The scene x from the first to the last stretch between two time points where the layer may
// be thicker than width, by the same reasoning; the first above the last when there is none.
std::pair<double, double> thickRange(const Layer &layer, double xStep, double yScale, double width)
{
    double from = qInf();
    double to = -qInf();
    const int n = layer.values.size();
    // A lone time point is held for one step, as the layouter draws it.
    const auto size = [&](int i) { return std::abs(layer.values.at(std::min(i, n - 1))); };
    for (int j = layer.outlineFirst + 1; j <= layer.outlineLast && n > 0; ++j) {
        if (double(std::max(size(j - 1), size(j))) * std::abs(yScale) > width) {
            const double a = (j - 1) * xStep;
            const double b = j * xStep;
            from = std::min({from, a, b});
            to = std::max({to, a, b});
        }
    }
    return {from, to};
}

} // namespace

GraphScene::GraphScene(QObject *parent)
    : QGraphicsScene(parent)
{
    allLayouters = {new StackGraphLayouter(this), new ThemeRiverGraphLayouter(this),
                    new MinWiggleGraphLayouter(this), new StreamGraphLayouter(this)};
    allSorters = {new OnTopGraphSorter(this), new InsideOutGraphSorter(this),
                  new WeightedGraphSorter(this)};
    currentLayouter = allLayouters.first();
    // Every change rebuilds all items, so an index would be rebuilt each time for items that
    // mostly span the whole width anyway.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    colorizer = new GraphColorizer(this);

    // The detail tool tips are tab-separated columns, which line up only in a fixed-pitch font.
    QFont toolTipFont(QStringLiteral("Monospace"));
    toolTipFont.setStyleHint(QFont::Monospace);
    QToolTip::setFont(toolTipFont);

    connect(this, &QGraphicsScene::selectionChanged, this, &GraphScene::onSelectionChanged);
}

GraphScene::~GraphScene()
{
    // The base destructor deletes the items; a selected one reports a selection change that
    // must not reach the members destroyed before it.
    disconnect(this, &QGraphicsScene::selectionChanged, this, &GraphScene::onSelectionChanged);
}

QVector<GraphLayouter *> GraphScene::layouters() const
{
    return allLayouters;
}

QVector<GraphSorter *> GraphScene::sorters() const
{
    return allSorters;
}

void GraphScene::setLayouter(GraphLayouter *layouter)
{
    currentLayouter = layouter;
    emit redrawRequired();
}

void GraphScene::setSorter(GraphSorter *sorter)
{
    currentSorter = sorter;
    emit redrawRequired();
}

void GraphScene::setInterpolation(int interpolation)
{
    this->interpolation = interpolation;
    emit redrawRequired();
}

void GraphScene::setSortAttribute(int attribute)
{
    sortAttribute = attribute;
    emit redrawRequired();
}

void GraphScene::setColoring(int coloring)
{
    this->coloring = coloring;
    emit redrawRequired();
}

void GraphScene::setLabeling(bool on)
{
    labeling = on;
    emit redrawRequired();
}

void GraphScene::setTwoDColoring(bool on)
{
    colorizer->setTwoDColoring(on);
    emit redrawRequired();
}

void GraphScene::setColors(const QColor &begin, const QColor &end)
{
    colorizer->setColors(begin, end);
    emit redrawRequired();
}

void GraphScene::redraw(DataSet &data)
{
    if (data.layers.isEmpty())
        return;

    previousSelection.clear();
    clickedTimePoint = -1;
    // Deselect while the old items are still whole: deleting several selected items one by one
    // would report selection changes that list items already being destroyed.
    clearSelection();
    clear();
    // Released before the new outlines are built, so that each new one can take the memory of
    // the old one instead of both generations being held at once.
    drawnData = DataSet();

    double xStep = 0.0;
    double yScale = 0.0;
    data.computeTotals(xStep, yScale);
    timeStep = xStep;
    data.resetDrawOrder();
    if (currentSorter)
        currentSorter->sort(data, sortAttribute);
    currentLayouter->layout(data, interpolation, xStep, yScale);
    colorizer->colorize(data, coloring);

    // Not cosmetic: the outline thickens with the zoom like the layers themselves.
    const QPen layerPen(QBrush(Qt::black), 0.3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QBrush labelBrush(QColor(0, 0, 0, 150));
    QVector<GraphItem *> items;
    QVector<bool> thin;
    items.reserve(data.drawOrder.size());
    thin.reserve(data.drawOrder.size());
    for (Layer *layer : qAsConst(data.drawOrder)) {
        auto *item = new GraphItem(layer->path);
        bool negative = false;
        const double thickest = thickness(*layer, yScale, negative);
        items.append(item);
        thin.append(!negative && thickest <= layerPen.widthF());
        item->setThickness(thickest);
        // A layer that thin everywhere has its fill hidden whatever the range.
        if (thickest > layerPen.widthF()) {
            const std::pair<double, double> thick
                    = thickRange(*layer, xStep, yScale, layerPen.widthF());
            item->setThickRange(thick.first, thick.second);
        }
        item->setPen(layerPen);
        item->setBrush(QBrush(layer->color, Qt::SolidPattern));
        addItem(item);
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        item->setData(GraphItem::LayerIndexKey, layer->index);
        if (labeling)
            addLabel(*layer, layer->path, layer->labelPos, thickest, labelBrush);
    }
    shareOutlines(data.drawOrder, items, thin, layerPen, interpolation, xStep);

    // Fixed to this drawing, so the extent of an earlier, larger one does not linger.
    setSceneRect(itemsBoundingRect());
    drawnData = data;
}

void GraphScene::polishItems()
{
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void GraphScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The details of a layer selected by this click list the rows around the time point under it.
    clickedTimePoint = timePointAt(event->scenePos().x());
    QGraphicsScene::mousePressEvent(event);
    // Left unaccepted so that the view's hand drag pans the drawing from the same press.
    event->ignore();
}
