#include "view/bandplaces.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace {

// Keeps a label off the vertical side of a layer that reaches an end of the time axis, where its
// outline is drawn.
constexpr double sideMargin = 1.0;
constexpr double infinity = std::numeric_limits<double>::infinity();

// The time points from index `from` to index `to` that one candidate place looks at.
struct Window
{
    int from = 0;
    int to = -1;
};

// The extreme of the values over each window, the windows' ends never moving left: a monotone
// queue keeps the work linear. `before` orders the values, the extreme first; an empty window
// gets a value no other beats.
template<typename Before>
std::vector<double> extremes(const std::vector<double> &values, const std::vector<Window> &windows,
                             Before before, double none)
{
    std::vector<double> result;
    result.reserve(windows.size());
    std::deque<int> queue;
    int next = 0;
    for (const Window &w : windows) {
        for (; next <= w.to; ++next) {
            while (!queue.empty() && !before(values[queue.back()], values[next]))
                queue.pop_back();
            queue.push_back(next);
        }
        while (!queue.empty() && queue.front() < w.from)
            queue.pop_front();
        result.push_back(queue.empty() || w.from > w.to ? none : values[queue.front()]);
    }
    return result;
}

// The time points strictly less than reach away from each x; the xs in ascending order.
std::vector<Window> windowsWithin(const std::vector<double> &xs, double reach, int count,
                                  double step)
{
    std::vector<Window> windows;
    windows.reserve(xs.size());
    Window w;
    for (const double x : xs) {
        while (w.from < count && w.from * step <= x - reach)
            ++w.from;
        while (w.to + 1 < count && (w.to + 1) * step < x + reach)
            ++w.to;
        windows.push_back(w);
    }
    return windows;
}

} // namespace

std::optional<QPointF> placeAlongBand(const QRectF &box, const QVector<float> &upper,
                                      const QVector<float> &lower, double step, double preferredX,
                                      const QPainterPath &outline)
{
    const int count = upper.size();
    if (count == 0 || lower.size() != count || !(step > 0.0))
        return std::nullopt;
    const double hw = box.width() * 0.5;
    const double hh = box.height() * 0.5;
    const double leftmost = hw + sideMargin;
    const double rightmost = (count - 1) * step - hw - sideMargin;
    if (leftmost > rightmost)
        return std::nullopt;

    // Edges in either order: a layer of negative values has its upper edge below.
    std::vector<double> top(count);
    std::vector<double> bottom(count);
    for (int i = 0; i < count; ++i) {
        top[i] = std::min(upper[i], lower[i]);
        bottom[i] = std::max(upper[i], lower[i]);
    }
    std::vector<double> xs;
    xs.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double x = std::clamp(i * step, leftmost, rightmost);
        if (xs.empty() || x != xs.back())
            xs.push_back(x);
    }

    // Scene y grows downwards: the ceiling of a window is its largest top, the floor its
    // smallest bottom.
    const auto largestFirst = [](double a, double b) { return a >= b; };
    const auto smallestFirst = [](double a, double b) { return a <= b; };
    const std::vector<Window> around = windowsWithin(xs, hw + step, count, step);
    const std::vector<Window> under = windowsWithin(xs, hw, count, step);
    const std::vector<double> ceiling = extremes(top, around, largestFirst, -infinity);
    const std::vector<double> floor = extremes(bottom, around, smallestFirst, infinity);
    const std::vector<double> innerCeiling = extremes(top, under, largestFirst, -infinity);
    const std::vector<double> innerFloor = extremes(bottom, under, smallestFirst, infinity);

    // Nearest first, outwards from preferredX; of two as near, the left one.
    const auto fits = [&](size_t k, QPointF &pos) {
        const double y = (ceiling[k] + floor[k]) * 0.5;
        // The edges pass through every time point under the box.
        if (innerCeiling[k] > y - hh || innerFloor[k] < y + hh)
            return false;
        pos = QPointF(xs[k], y) - box.center();
        return outline.contains(box.translated(pos));
    };
    auto right = std::lower_bound(xs.cbegin(), xs.cend(), preferredX) - xs.cbegin();
    auto left = right - 1;
    const auto size = std::ptrdiff_t(xs.size());
    QPointF pos;
    while (left >= 0 || right < size) {
        const bool takeLeft
                = right >= size || (left >= 0 && preferredX - xs[left] <= xs[right] - preferredX);
        const auto k = size_t(takeLeft ? left-- : right++);
        if (fits(k, pos))
            return pos;
    }
    return std::nullopt;
}
