#pragma once

#include <QPainterPath>

#include <optional>
#include <utility>
#include <vector>

class QPointF;
class QRectF;
template<typename T>
class QVector;

// Looks for room for a label along a layer's whole band, given the scene y of its upper and
// lower edge at every time point i, at x = i × step. Between two time points each edge runs
// monotonically from one value to the other, so the time points alone tell where a box cannot
// fit, before any test against the outline.
//
// A place is centred on a time point's x (on every time point's, or where they lie closer than
// a unit, on every stride-th, the fewest steps that make a unit), moved inwards where the box would
// come within one unit of either end of the time axis, and vertically midway between the lowest
// upper edge and the highest lower edge of the time points less than half the box's width plus one
// step away. Of the places whose box lies wholly inside the outline (QPainterPath::contains), the
// one nearest preferredX wins, the left one of two as near.
class BandPlaces
{
public:
    BandPlaces(const QVector<float> &upper, const QVector<float> &lower, double step,
               const QPainterPath &outline);

    // The item position that puts the box (an item's bounding rectangle) at the place for it.
    std::optional<QPointF> place(const QRectF &box, double preferredX) const;

private:
    // The extreme of any range of a sequence, from a binary tree of the extremes of its halves,
    // in logarithmic time.
    class RangeExtremes
    {
    public:
        RangeExtremes(const std::vector<float> &values, bool largest);
        float over(int from, int to) const;

    private:
        float better(float a, float b) const;

        std::vector<float> tree;
        int size = 0;
        bool largest = false;
    };

    // The time points strictly less than reach away from x: from to to, empty when from > to.
    std::pair<int, int> within(double x, double reach) const;

    int count = 0;
    double step = 0.0;
    QPainterPath outline;
    std::vector<float> top;
    std::vector<float> bottom;
    // Scene y grows downwards: the ceiling over some time points is their largest top, the floor
    // their smallest bottom.
    std::optional<RangeExtremes> ceiling;
    std::optional<RangeExtremes> floor;
};
