#include "view/bandplaces.h"

#include <QPointF>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Keeps a label off the vertical side of a layer that reaches an end of the time axis, where its
// outline is drawn.
constexpr double sideMargin = 1.0;

} // namespace

BandPlaces::RangeExtremes::RangeExtremes(const std::vector<float> &values, bool largest)
    : tree(2 * values.size())
    , size(int(values.size()))
    , largest(largest)
{
    std::copy(values.cbegin(), values.cend(), tree.begin() + size);
    for (int i = size - 1; i > 0; --i)
        tree[i] = better(tree[2 * i], tree[2 * i + 1]);
}

float BandPlaces::RangeExtremes::better(float a, float b) const
{
    return largest ? std::max(a, b) : std::min(a, b);
}

float BandPlaces::RangeExtremes::over(int from, int to) const
{
    float result = largest ? -std::numeric_limits<float>::infinity()
                           : std::numeric_limits<float>::infinity();
    for (int l = from + size, r = to + size + 1; l < r; l /= 2, r /= 2) {
        if (l % 2 == 1)
            result = better(result, tree[l++]);
        if (r % 2 == 1)
            result = better(result, tree[--r]);
    }
    return result;
}

BandPlaces::BandPlaces(const QVector<float> &upper, const QVector<float> &lower, double step,
                       const QPainterPath &outline)
    : count(lower.size() == upper.size() && step > 0.0 ? upper.size() : 0)
    , step(step)
    , outline(outline)
    , top(count)
    , bottom(count)
{
    // Edges in either order: a layer of negative values has its upper edge below.
    for (int i = 0; i < count; ++i) {
        top[i] = std::min(upper[i], lower[i]);
        bottom[i] = std::max(upper[i], lower[i]);
    }
    if (count > 0) {
        ceiling.emplace(top, true);
        floor.emplace(bottom, false);
    }
}

std::pair<int, int> BandPlaces::within(double x, double reach) const
{
    // Estimated, then settled by the very comparisons that define the range.
    int from = std::clamp(int(std::floor((x - reach) / step)), 0, count);
    while (from > 0 && (from - 1) * step > x - reach)
        --from;
    while (from < count && from * step <= x - reach)
        ++from;
    int to = std::clamp(int(std::ceil((x + reach) / step)), -1, count - 1);
    while (to + 1 < count && (to + 1) * step < x + reach)
        ++to;
    while (to >= 0 && to * step >= x + reach)
        --to;
    return {from, to};
}

std::optional<QPointF> BandPlaces::place(const QRectF &box, double preferredX) const
{
    const double hw = box.width() * 0.5;
    const double hh = box.height() * 0.5;
    const double leftmost = hw + sideMargin;
    const double rightmost = (count - 1) * step - hw - sideMargin;
    if (count == 0 || leftmost > rightmost)
        return std::nullopt;

    // Where time points lie closer than a unit, only every stride-th is a place: a label moved
    // by less than a unit looks the same, and dense long series have far too many.
    const int stride = std::max(1, int(std::ceil(1.0 / step)));
    const int places = (count - 1) / stride + 1;
    const auto xAt = [&](int k) { return std::clamp(k * stride * step, leftmost, rightmost); };
    const auto fits = [&](int k, QPointF &pos) {
        const int i = k * stride;
        const double x = xAt(k);
        // A place on its own time point needs the band there at least as thick as the box.
        if (x == i * step && double(bottom[i]) - double(top[i]) < box.height())
            return false;
        const auto [aroundFrom, aroundTo] = within(x, hw + step);
        const double y
                = (double(ceiling->over(aroundFrom, aroundTo)) + floor->over(aroundFrom, aroundTo))
                * 0.5;
        // The edges pass through every time point under the box.
        const auto [underFrom, underTo] = within(x, hw);
        if (underFrom <= underTo
            && (ceiling->over(underFrom, underTo) > y - hh
                || floor->over(underFrom, underTo) < y + hh))
            return false;
        pos = QPointF(x, y) - box.center();
        return outline.contains(box.translated(pos));
    };

    // Nearest first, outwards from preferredX; of two as near, the left one. Places moved in
    // from an end repeat the same x, and are tried once.
    int right = 0;
    while (right < places && xAt(right) < preferredX)
        ++right;
    int left = right - 1;
    double lastLeft = std::numeric_limits<double>::infinity();
    double lastRight = -std::numeric_limits<double>::infinity();
    QPointF pos;
    while (left >= 0 || right < places) {
        const bool takeLeft = right >= places
                || (left >= 0 && preferredX - xAt(left) <= xAt(right) - preferredX);
        const int k = takeLeft ? left-- : right++;
        double &last = takeLeft ? lastLeft : lastRight;
        if (xAt(k) == last)
            continue;
        last = xAt(k);
        if (fits(k, pos))
            return pos;
    }
    return std::nullopt;
}
