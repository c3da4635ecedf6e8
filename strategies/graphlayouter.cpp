#include "strategies/graphlayouter.h"

#include "model/dataset.h"

#include <QPainterPath>

namespace {

// Layers from the loader and the generator always satisfy this; anything else is drawn as
// nothing rather than read out of bounds.
bool hasValidRange(const Layer &layer, int count)
{
    return layer.values.size() == count && layer.firstIndex >= 0
            && layer.firstIndex <= layer.lastIndex && layer.lastIndex < count;
}

} // namespace

GraphLayouter::GraphLayouter(QObject *parent)
    : QObject(parent)
{ }

void GraphLayouter::layout(DataSet &data, int interpolation, double xStep, double yScale)
{
    QVector<double> baseline;
    computeBaseline(data, baseline);
    // A lone time point is held for one step, so each layer is a flat band across the width
    // instead of a vertical line.
    const bool held = data.count == 1 && baseline.size() == 1;
    if (held)
        baseline.append(baseline.first());

    for (Layer *layer : qAsConst(data.drawOrder)) {
        if (!hasValidRange(*layer, data.count)) {
            layer->path = QPainterPath();
            layer->upperEdge.clear();
            layer->lowerEdge.clear();
            layer->outlineFirst = 0;
            layer->outlineLast = -1;
            continue;
        }
        const QVector<float> values
                = held ? QVector<float>(2, layer->values.first()) : layer->values;
        const int n = values.size();
        const int lastIndex = held ? 1 : layer->lastIndex;

        // Reach one index beyond the layer's own values so that the band tapers to a point.
        const int start = layer->firstIndex > 0 ? layer->firstIndex - 1 : 0;
        const int end = lastIndex < n - 1 ? lastIndex + 1 : n - 1;
        layer->outlineFirst = start;
        layer->outlineLast = end;
        const QPointF startPoint(start * xStep, -(baseline.at(start) * yScale));

        // Both edges at every time point, for the label search to find room without reading the
        // outline; where the layer is not drawn, its band is empty.
        QVector<float> &upper = layer->upperEdge;
        QVector<float> &lower = layer->lowerEdge;
        lower.resize(n);
        for (int i = 0; i < n; ++i)
            lower[i] = float(-(baseline.at(i) * yScale));
        upper = lower;

        // Sized once: a cubic step takes three elements, and the bottom edge is appended to the
        // top one, which grows to hold both.
        const int steps = end - start + 2;
        QPainterPath bottom;
        bottom.reserve(3 * steps + 1);
        bottom.moveTo(startPoint);
        double prevX = start;
        double prevY = baseline.at(start);
        for (int j = layer->firstIndex; j <= end; ++j)
            addSegment(bottom, interpolation, prevX, prevY, j, baseline.at(j), xStep, yScale);

        QPainterPath top;
        top.reserve(6 * steps + 2);
        top.moveTo(startPoint);
        prevX = start;
        prevY = baseline.at(start);
        for (int i = start; i <= end; ++i) {
            const float value = values.at(i);
            const double v = value;
            addSegment(top, interpolation, prevX, prevY, i, v + baseline.at(i), xStep, yScale);
            upper[i] = float(-((v + baseline.at(i)) * yScale));
            if (i == layer->maxIndex) {
                double dx = 0.0;
                if (i == 0)
                    dx = xStep * 0.5;
                else if (i == n - 1)
                    dx = xStep * -0.5;
                layer->labelPos = QPointF(i * xStep + dx,
                                          -(double(value * 0.5f) + baseline.at(i)) * yScale);
            }
            baseline[i] += v;
        }
        const double endValue = values.at(end);
        addSegment(top, interpolation, prevX, prevY, end, baseline.at(end) - endValue, xStep,
                   yScale);

        top.addPath(bottom.toReversed());
        layer->path = top;
    }
}

void GraphLayouter::addSegment(QPainterPath &path, int interpolation, double &prevX, double &prevY,
                               double x, double y, double xStep, double yScale)
{
    addSceneSegment(path, interpolation, ((x - prevX) * 0.5 + prevX) * xStep, -(prevY * yScale),
                    x * xStep, -(y * yScale));
    prevX = x;
    prevY = y;
}

void GraphLayouter::addSceneSegment(QPainterPath &path, int interpolation, double middleX,
                                    double fromY, double toX, double toY)
{
    switch (interpolation) {
    case 0:
        // Both control points at the horizontal midpoint: the curve leaves and arrives
        // horizontally and never overshoots the data.
        path.cubicTo(middleX, fromY, middleX, toY, toX, toY);
        break;
    case 1:
        path.lineTo(toX, toY);
        break;
    default:
        break;
    }
}
