#include "view/penband.h"

#include "model/layer.h"
#include "view/graphitem.h"

#include <algorithm>
#include <cmath>

namespace {

// The time points an outline spans, which the layouter sets at whole steps.
bool spanOf(const QPainterPath &outline, double xStep, int &first, int &last)
{
    if (outline.isEmpty() || !(xStep > 0.0))
        return false;
    const QRectF bounds = outline.controlPointRect();
    first = int(std::lround(bounds.left() / xStep));
    last = int(std::lround(bounds.right() / xStep));
    return first <= last;
}

// The same segments the layouter draws between two time points.
void addSegment(QPainterPath &path, int interpolation, double xStep, int from, float fromY, int to,
                float toY)
{
    if (interpolation == 0) {
        const double middle = (from + to) * 0.5 * xStep;
        path.cubicTo(middle, double(fromY), middle, double(toY), to * xStep, double(toY));
    } else {
        path.lineTo(to * xStep, double(toY));
    }
}

// The band between two edges over the time points first to last, as the layouter outlines a
// layer: the upper edge from the lower one's first point to its last, then the lower edge back.
QPainterPath bandOutline(const QVector<float> &lower, const QVector<float> &upper, int first,
                         int last, int interpolation, double xStep)
{
    QPainterPath top;
    top.reserve(3 * (last - first + 2) + 1);
    top.moveTo(first * xStep, double(lower.at(first)));
    top.lineTo(first * xStep, double(upper.at(first)));
    for (int i = first + 1; i <= last; ++i)
        addSegment(top, interpolation, xStep, i - 1, upper.at(i - 1), i, upper.at(i));
    top.lineTo(last * xStep, double(lower.at(last)));

    QPainterPath bottom;
    bottom.reserve(3 * (last - first) + 1);
    bottom.moveTo(last * xStep, double(lower.at(last)));
    for (int i = last - 1; i >= first; --i)
        addSegment(bottom, interpolation, xStep, i + 1, lower.at(i + 1), i, lower.at(i));
    top.addPath(bottom);
    return top;
}

} // namespace

void joinThinLayers(const QList<Layer *> &drawOrder, const QVector<GraphItem *> &items,
                    const QVector<bool> &thin, const QPen &pen, int interpolation, double xStep)
{
    const int count = int(std::min({drawOrder.size(), items.size(), thin.size()}));
    int k = 0;
    while (k < count) {
        int first = 0;
        int last = 0;
        if (!thin.at(k) || !spanOf(drawOrder.at(k)->path, xStep, first, last)) {
            ++k;
            continue;
        }
        // The run goes on while the next layer's span meets the band's, so that the band spans
        // no stretch where none of its layers is drawn.
        int end = k + 1;
        for (; end < count && thin.at(end); ++end) {
            int nextFirst = 0;
            int nextLast = 0;
            if (!spanOf(drawOrder.at(end)->path, xStep, nextFirst, nextLast) || nextFirst > last
                || nextLast < first)
                break;
            first = std::min(first, nextFirst);
            last = std::max(last, nextLast);
        }
        const Layer &bottom = *drawOrder.at(k);
        const Layer &top = *drawOrder.at(end - 1);
        const bool edgesKnown = bottom.lowerEdge.size() > last && top.upperEdge.size() > last;
        if (end - k >= 2 && edgesKnown) {
            auto band = std::make_shared<PenBand>();
            band->outline = bandOutline(bottom.lowerEdge, top.upperEdge, first, last, interpolation,
                                        xStep);
            band->pen = pen;
            for (int i = k; i < end; ++i)
                items.at(i)->setBand(band);
        }
        k = end;
    }
}
