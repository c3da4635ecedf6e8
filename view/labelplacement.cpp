#include "view/bandplaces.h"
#include "view/graphscene.h"
#include "view/labeltext.h"
#include "view/nearbyoutline.h"

#include "model/layer.h"

#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QVector>

#include <algorithm>
#include <array>
#include <cfloat>
#include <memory>
#include <optional>

namespace {

constexpr int largestPointSize = 12;
constexpr int smallestPointSize = 6;
constexpr int horizontalCandidates = 8;
constexpr int verticalCandidates = 16;
// Half the width of a long label at the largest size, in scene units.
constexpr double labelReach = 64.0;

// The first four columns and eight rows step by 2.5 and 5 units; the others by 1.5 and 3, so
// that they too lie right of and below the anchor.
double candidateX(double anchorX, int i)
{
    return i < 4 ? anchorX + 2.5 * i : anchorX - i * -1.5;
}

double candidateY(double anchorY, int j)
{
    return j < 8 ? anchorY + 5.0 * j : anchorY - j * -3.0;
}

// The item position that centres a text box of half size (hw, hh) on candidate (i, j).
QPointF candidatePosition(const QPointF &anchor, int i, int j, float hw, float hh)
{
    return QPointF(float(candidateX(anchor.x(), i)) - hw, float(candidateY(anchor.y(), j)) - hh);
}

// A label's point size and item position; a size of 0 places none.
struct Placement
{
    int size = 0;
    QPointF pos;
};

// The label's box at each size, measured at most once: laying out the text is the dearest part of
// trying a size.
class LabelBoxes
{
public:
    explicit LabelBoxes(QGraphicsSimpleTextItem &label)
        : label(label)
    { }

    QRectF at(int size)
    {
        std::optional<QRectF> &box = boxes[size - smallestPointSize];
        if (!box) {
            setSize(size);
            box = label.boundingRect();
        }
        return *box;
    }

    void setSize(int size)
    {
        if (size != current)
            label.setFont(QFont(QStringLiteral("Tahoma"), size));
        current = size;
    }

private:
    QGraphicsSimpleTextItem &label;
    std::array<std::optional<QRectF>, largestPointSize - smallestPointSize + 1> boxes;
    int current = 0;
};

// The first of the candidates around the anchor where the label fits, at the largest size that
// fits at any of them.
Placement searchNearAnchor(LabelBoxes &boxes, const QPainterPath &outline, const QPointF &anchor)
{
    // Every candidate box holds the candidate point it is centred on, up to rounding far below
    // the tolerance of the point test. Where no such point lies inside the outline, no box of any
    // size does, and the text need not even be measured.
    QVector<QPointF> centres;
    for (int i = 0; i < horizontalCandidates; ++i) {
        for (int j = 0; j < verticalCandidates; ++j)
            centres.append(candidatePosition(anchor, i, j, 0.0f, 0.0f));
    }
    const QRectF centreRegion(centres.first(), centres.last());
    // Wide enough for the boxes of most labels, so that one cut serves every size.
    std::optional<NearbyOutline> fit(
            std::in_place, outline,
            centreRegion.adjusted(-labelReach, -labelReach / 4, labelReach, labelReach / 4));
    if (std::all_of(centres.cbegin(), centres.cend(),
                    [&fit](const QPointF &centre) { return fit->clearlyOutside(centre); }))
        return {};

    for (int size = largestPointSize; size >= smallestPointSize; --size) {
        const QRectF r = boxes.at(size);
        const float hw = float(r.width()) * 0.5f;
        const float hh = float(r.height()) * 0.5f;
        const auto boxAt = [&](const QPointF &pos) { return r.translated(pos); };

        // The first and the last candidate are the extreme ones: together they span all boxes.
        const QRectF region = boxAt(candidatePosition(anchor, 0, 0, hw, hh))
                | boxAt(candidatePosition(anchor, horizontalCandidates - 1, verticalCandidates - 1,
                                          hw, hh));
        // Only a label wider than the cut made above needs a cut of its own.
        if (!fit->region().contains(region))
            fit.emplace(outline, region);

        for (int i = 0; i < horizontalCandidates; ++i) {
            for (int j = 0; j < verticalCandidates; ++j) {
                const QPointF pos = candidatePosition(anchor, i, j, hw, hh);
                if (fit->contains(boxAt(pos)))
                    return {size, pos};
            }
        }
    }
    return {};
}

} // namespace

void GraphScene::addLabel(Layer &layer, const QPainterPath &outline, const QPointF &anchor,
                          double thickest, const QBrush &brush)
{
    // Candidate positions are kept in single precision; an anchor beyond its range has none.
    if (qAbs(anchor.x()) > FLT_MAX / 2 || qAbs(anchor.y()) > FLT_MAX / 2)
        return;

    // A line of text is never lower than half the smallest font's height, and a box that fits
    // lies within the outline's control points and within its thickness: thin layers, the most
    // in a large stack, are settled without any point test.
    const QString text = labelText(layer.name);
    // Measured once: the same font on the same screen for every layer of every redraw.
    static const double lowestLabel
            = QFontMetricsF(QFont(QStringLiteral("Tahoma"), smallestPointSize)).height() / 2;
    if (!text.isEmpty() && std::min(outline.controlPointRect().height(), thickest) < lowestLabel)
        return;

    auto label = std::make_unique<QGraphicsSimpleTextItem>(text);
    LabelBoxes boxes(*label);
    Placement placed = searchNearAnchor(boxes, outline, anchor);

    // Where that found no room for the largest label, the rest of the layer may have more: a
    // layer whose maximum lies at an end of the time axis, or one that is level all along.
    // Sizes the layer is nowhere thick enough for are not searched at all.
    const double maximumX = std::max(layer.maxIndex, 0) * timeStep;
    std::optional<BandPlaces> band;
    for (int size = largestPointSize; size > std::max(placed.size, smallestPointSize - 1); --size) {
        const QRectF r = boxes.at(size);
        if (r.height() > thickest)
            continue;
        if (!band)
            band.emplace(layer.upperEdge, layer.lowerEdge, timeStep, outline);
        if (const std::optional<QPointF> pos = band->place(r, maximumX)) {
            placed = {size, *pos};
            break;
        }
    }
    if (placed.size == 0)
        return;

    boxes.setSize(placed.size);
    label->setPos(placed.pos);
    label->setBrush(brush);
    addItem(label.release());
}
