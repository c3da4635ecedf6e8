#include "view/sharedoutlines.h"

#include "model/layer.h"
#include "strategies/graphlayouter.h"
#include "view/graphitem.h"

#include <algorithm>
#include <cmath>

namespace {

// The time points a layer's outline spans, where it has one.
bool spanOf(const Layer &layer, int &first, int &last)
{
    first = layer.outlineFirst;
    last = layer.outlineLast;
    return !layer.path.isEmpty() && first <= last;
}

// The segment the layouter draws between two time points of an edge.
void addSegment(QPainterPath &path, int interpolation, double xStep, int from, float fromY, int to,
                float toY)
{
    GraphLayouter::addSceneSegment(path, interpolation, (from + to) * 0.5 * xStep, double(fromY),
                                   to * xStep, double(toY));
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

// Which stretches between time points are spanned by a layer above the ones still to come,
// going down the stack: for each stretch the first one at or after it that is not (a
// disjoint-set forest).
class SpannedStretches
{
public:
    explicit SpannedStretches(int stretches)
        : next(std::size_t(stretches) + 1)
    {
        for (std::size_t i = 0; i < next.size(); ++i)
            next[i] = int(i);
    }

    // Every stretch from time point first to last.
    bool spans(int first, int last) { return unspanned(first) >= last; }
    void add(int first, int last)
    {
        for (int t = unspanned(first); t < last; t = unspanned(t + 1))
            next[std::size_t(t)] = t + 1;
    }

private:
    int unspanned(int t)
    {
        int root = t;
        while (next[std::size_t(root)] != root)
            root = next[std::size_t(root)];
        while (next[std::size_t(t)] != root) {
            const int up = next[std::size_t(t)];
            next[std::size_t(t)] = root;
            t = up;
        }
        return root;
    }

    std::vector<int> next;
};

struct Run
{
    int begin;
    int end;
    int first;
    int last;
    std::shared_ptr<PenBand> band;
};

// An upper edge that starts and ends on the lower one: no vertical side, which only the
// layer's own pen would stroke.
bool closesOnLowerEdge(const Layer &bottom, const Layer &top, int first, int last)
{
    return top.upperEdge.at(first) == bottom.lowerEdge.at(first)
            && top.upperEdge.at(last) == bottom.lowerEdge.at(last);
}

} // namespace

void shareOutlines(const QList<Layer *> &drawOrder, const QVector<GraphItem *> &items,
                   const QVector<bool> &thin, const QPen &pen, int interpolation, double xStep)
{
    const int count = int(std::min({drawOrder.size(), items.size(), thin.size()}));
    // Each layer by itself, or a run of thin ones, with the time points it spans.
    std::vector<Run> runs;
    int k = 0;
    while (k < count) {
        Run run {k, k + 1, 0, -1, nullptr};
        if (!spanOf(*drawOrder.at(k), run.first, run.last)) {
            runs.push_back(run);
            ++k;
            continue;
        }
        // The run goes on while the next layer's span meets the band's, so that the band spans
        // no stretch where none of its layers is drawn.
        while (thin.at(k) && run.end < count && thin.at(run.end)) {
            int nextFirst = 0;
            int nextLast = 0;
            if (!spanOf(*drawOrder.at(run.end), nextFirst, nextLast) || nextFirst > run.last
                || nextLast < run.first)
                break;
            run.first = std::min(run.first, nextFirst);
            run.last = std::max(run.last, nextLast);
            ++run.end;
        }
        const Layer &bottom = *drawOrder.at(run.begin);
        const Layer &top = *drawOrder.at(run.end - 1);
        if (bottom.lowerEdge.size() <= run.last || top.upperEdge.size() <= run.last) {
            // Edges the layouter did not record: drawn as they are, sharing nothing.
            run.last = -1;
        } else if (run.end - run.begin >= 2) {
            run.band = std::make_shared<PenBand>();
            run.band->outline = bandOutline(bottom.lowerEdge, top.upperEdge, run.first, run.last,
                                            interpolation, xStep);
            run.band->pen = pen;
        }
        runs.push_back(run);
        k = run.end;
    }

    int stretches = 0;
    for (const Run &run : runs)
        stretches = std::max(stretches, run.last);
    SpannedStretches above(stretches);
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (run->first > run->last)
            continue;
        const Layer &bottom = *drawOrder.at(run->begin);
        const Layer &top = *drawOrder.at(run->end - 1);
        const bool drawnAbove = above.spans(run->first, run->last)
                && closesOnLowerEdge(bottom, top, run->first, run->last);
        if (run->band)
            run->band->upperEdgeDrawnAbove = drawnAbove;
        for (int i = run->begin; i < run->end; ++i) {
            items.at(i)->setBand(run->band);
            items.at(i)->setUpperEdgeDrawnAbove(!run->band && drawnAbove);
            int first = 0;
            int last = 0;
            if (spanOf(*drawOrder.at(i), first, last))
                above.add(first, last);
        }
    }
}
