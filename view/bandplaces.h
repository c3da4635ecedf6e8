#pragma once

#include <QVector>

#include <optional>

class QPainterPath;
class QPointF;
class QRectF;

// Looks for room for a label along a layer's whole band, given the scene y of its upper and
// lower edge at every time point i, at x = i × step. Between two time points each edge runs
// monotonically from one value to the other, so the time points alone tell where a box cannot
// fit, before any test against the outline.
//
// A place is centred on a time point's x, moved inwards where the box would come within one
// unit of either end of the time axis, and vertically midway between the lowest upper
// edge and the highest lower edge of the time points less than half the box's width plus one
// step away. Of the places whose box lies wholly inside the outline (QPainterPath::contains),
// the one nearest preferredX wins, the left one of two as near. Returns the item position that
// puts the box (an item's bounding rectangle) there.
std::optional<QPointF> placeAlongBand(const QRectF &box, const QVector<float> &upper,
                                      const QVector<float> &lower, double step, double preferredX,
                                      const QPainterPath &outline);
