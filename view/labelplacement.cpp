#include "view/graphscene.h"
#include "view/labeltext.h"
#include "view/nearbyoutline.h"

#include "model/layer.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsSimpleTextItem>

#include <cfloat>
#include <memory>
#include <optional>

namespace {

constexpr int largestPointSize = 12;
constexpr int smallestPointSize = 6;
constexpr int horizontalCandidates = 8;
constexpr int verticalCandidates = 16;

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

} // namespace

void GraphScene::addLabel(Layer &layer, const QPainterPath &outline, const QPointF &anchor,
                          const QBrush &brush)
{
    // Candidate positions are kept in single precision; an anchor beyond its range has none.
    if (qAbs(anchor.x()) > FLT_MAX / 2 || qAbs(anchor.y()) > FLT_MAX / 2)
        return;

    auto label = std::make_unique<QGraphicsSimpleTextItem>(labelText(layer.name));
    std::optional<NearbyOutline> fit;

    for (int size = largestPointSize; size >= smallestPointSize; --size) {
        label->setFont(QFont(QStringLiteral("Tahoma"), size));
        const QRectF r = label->boundingRect();
        const float hw = float(r.width()) * 0.5f;
        const float hh = float(r.height()) * 0.5f;
        const auto boxAt = [&](const QPointF &pos) { return r.translated(pos); };

        // The first and the last candidate are the extreme ones: together they span all boxes.
        const QRectF region = boxAt(candidatePosition(anchor, 0, 0, hw, hh))
                | boxAt(candidatePosition(anchor, horizontalCandidates - 1, verticalCandidates - 1,
                                          hw, hh));
        // The boxes shrink with the size, so the outline cut down for the largest one mostly
        // serves all the others.
        if (!fit || !fit->region().contains(region))
            fit.emplace(outline, region);

        for (int i = 0; i < horizontalCandidates; ++i) {
            for (int j = 0; j < verticalCandidates; ++j) {
                const QPointF pos = candidatePosition(anchor, i, j, hw, hh);
                if (fit->contains(boxAt(pos))) {
                    label->setPos(pos);
                    label->setBrush(brush);
                    addItem(label.release());
                    return;
                }
            }
        }
    }
}
