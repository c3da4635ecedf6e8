#include "view/rasterlayer.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Device pixels kept beyond a strip on each side besides the pen's width, so that neither
// antialiasing nor rounding to the rasteriser's sub-pixel grid lets a left-out element touch
// the strip.
constexpr double stripSafety = 2.0;

// The largest scale by which a transform stretches a length, which is how far a pen reaches.
double largestScale(const QTransform &t)
{
    const double xx = t.m11() * t.m11() + t.m12() * t.m12();
    const double yy = t.m21() * t.m21() + t.m22() * t.m22();
    return std::sqrt(std::max(xx, yy));
}

// The path's subpaths joined end to start into one closed ring. A layer is its top edge and its
// reversed bottom edge, each open: filled apart, their closing chords are meant to cancel, but
// vector renderers fill each subpath on its own and leave a hairline along the chord.
QPainterPath joinedOutline(const QPainterPath &path)
{
    QPainterPath ring;
    ring.setFillRule(path.fillRule());
    ring.reserve(path.elementCount() + 1);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isCurveTo()) {
            ring.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            i += 2;
        } else if (i == 0) {
            ring.moveTo(e);
        } else {
            ring.lineTo(e);
        }
    }
    ring.closeSubpath();
    return ring;
}

} // namespace

RasterLayer::RasterLayer(const QPainterPath &path, const QPen &pen, const QBrush &brush,
                         const QTransform &toDevice)
    : path(path)
    , pen(pen)
    , brush(brush)
    , toDevice(toDevice)
    , fromDevice(toDevice.inverted())
{
    if (pen.style() != Qt::NoPen) {
        const double width = pen.widthF() == 0.0 ? 1.0 : pen.widthF();
        margin = pen.isCosmetic() ? width : width * largestScale(toDevice);
    }
    margin += stripSafety;

    const int n = path.elementCount();
    deviceX.resize(n);
    left = qInf();
    right = -qInf();
    for (int i = 0; i < n; ++i) {
        const double x = toDevice.map(QPointF(path.elementAt(i))).x();
        deviceX[i] = float(x);
        left = std::min(left, x);
        right = std::max(right, x);
    }
}

// Whether the points first to last, which hold an element and the point it starts from, come
// near the strip. Their hull holds the element.
bool RasterLayer::reaches(int first, int last, double lo, double hi) const
{
    const auto [low, high]
            = std::minmax_element(deviceX.cbegin() + first, deviceX.cbegin() + last + 1);
    return *high >= lo && *low <= hi;
}

// A straight line of the fill that is not one of the path's own elements: a gap between two
// kept elements, or the line that closes a subpath. The rasteriser walks a line pixel by pixel
// even where it lies beyond the strip, so its parts beyond lo and hi are moved onto those
// edges (a horizontal step costs it nothing): each moved part and its image enclose nothing
// inside the strip. The two ends are put in one order first, so that a line drawn back and
// forth cancels exactly.
void RasterLayer::addGapLine(QPainterPath &part, const QPointF &from, const QPointF &to, double lo,
                             double hi) const
{
    const QPointF a = toDevice.map(from);
    const QPointF b = toDevice.map(to);
    if (std::min(a.x(), b.x()) >= lo && std::max(a.x(), b.x()) <= hi) {
        part.lineTo(to);
        return;
    }
    const bool forward = std::make_pair(a.x(), a.y()) <= std::make_pair(b.x(), b.y());
    const QPointF p = forward ? a : b;
    const QPointF q = forward ? b : a;
    const auto clamped
            = [&](const QPointF &d) { return QPointF(std::clamp(d.x(), lo, hi), d.y()); };
    const auto crossing = [&](double x) {
        return QPointF(x, p.y() + (q.y() - p.y()) * ((x - p.x()) / (q.x() - p.x())));
    };
    QVector<QPointF> points {clamped(p)};
    if (p.x() < lo && q.x() > lo)
        points.append(crossing(lo));
    if (p.x() < hi && q.x() > hi)
        points.append(crossing(hi));
    points.append(clamped(q));
    if (!forward)
        std::reverse(points.begin(), points.end());
    for (const QPointF &d : qAsConst(points))
        part.lineTo(fromDevice.map(d));
    part.lineTo(to);
}

// Each subpath as a closed ring, for filling: elements that reach the strip are kept, and the
// gaps between them, the line that closes the subpath included, become straight lines.
void RasterLayer::addFillPart(QPainterPath &part, double lo, double hi) const
{
    const int n = path.elementCount();
    int start = 0;
    while (start < n) {
        int end = start + 1;
        while (end < n && !path.elementAt(end).isMoveTo())
            ++end;

        int first = -1;
        int lastEnd = -1;
        const auto joinFrom = [&](int fromIndex) {
            if (first < 0) {
                part.moveTo(path.elementAt(fromIndex));
                first = fromIndex;
            } else if (lastEnd != fromIndex) {
                addGapLine(part, path.elementAt(lastEnd), path.elementAt(fromIndex), lo, hi);
            }
        };
        for (int i = start + 1; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const bool curve = e.isCurveTo();
            if (reaches(i - 1, curve ? i + 2 : i, lo, hi)) {
                joinFrom(i - 1);
                if (curve)
                    part.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                else
                    part.lineTo(e);
                lastEnd = curve ? i + 2 : i;
            }
            if (curve)
                i += 2;
        }
        const double closeFrom = deviceX.at(end - 1);
        const double closeTo = deviceX.at(start);
        if (std::max(closeFrom, closeTo) >= lo && std::min(closeFrom, closeTo) <= hi) {
            joinFrom(end - 1);
            addGapLine(part, path.elementAt(end - 1), path.elementAt(start), lo, hi);
            lastEnd = start;
        }
        if (first >= 0 && lastEnd != first)
            addGapLine(part, path.elementAt(lastEnd), path.elementAt(first), lo, hi);
        start = end;
    }
}

// The runs of elements that reach the strip, each an open subpath of its own, for the pen: a
// cut end lies beyond the strip's margin, so its cap never shows.
void RasterLayer::addOutlinePart(QPainterPath &part, double lo, double hi) const
{
    bool inRun = false;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const bool curve = e.isCurveTo();
        if (e.isMoveTo() || !reaches(i - 1, curve ? i + 2 : i, lo, hi)) {
            inRun = false;
        } else {
            if (!inRun)
                part.moveTo(path.elementAt(i - 1));
            if (curve)
                part.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            else
                part.lineTo(e);
            inRun = true;
        }
        if (curve)
            i += 2;
    }
}

void RasterLayer::paintStrip(QPainter *painter, int stripLeft, int width) const
{
    const double lo = stripLeft - margin;
    const double hi = stripLeft + width + margin;
    if (right < lo || left > hi)
        return;

    if (brush.style() != Qt::NoBrush) {
        QPainterPath fill;
        fill.setFillRule(path.fillRule());
        addFillPart(fill, lo, hi);
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        painter->drawPath(fill);
    }
    if (pen.style() != Qt::NoPen) {
        QPainterPath outline;
        addOutlinePart(outline, lo, hi);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline);
    }
}

void paintLayer(QPainter *painter, const QPainterPath &path, const QPen &pen, const QBrush &brush)
{
    QPaintEngine *engine = painter->paintEngine();
    QPaintDevice *device = painter->device();
    // Vector devices keep the real curves, the outline stroked as it is, open ends included.
    if (!engine || engine->type() != QPaintEngine::Raster) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        painter->drawPath(joinedOutline(path));
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        return;
    }
    // On a scaled device the strips would not be pixels.
    if (device->devicePixelRatioF() != 1.0) {
        painter->setPen(pen);
        painter->setBrush(brush);
        painter->drawPath(path);
        return;
    }

    const QTransform toDevice = painter->combinedTransform();
    const RasterLayer layer(path, pen, brush, toDevice);
    painter->save();
    for (int left = 0; left < device->width(); left += RasterLayer::StripWidth) {
        painter->save();
        painter->resetTransform();
        painter->setClipRect(QRect(left, 0, RasterLayer::StripWidth, device->height()),
                             Qt::IntersectClip);
        painter->setTransform(toDevice);
        layer.paintStrip(painter, left, RasterLayer::StripWidth);
        painter->restore();
    }
    painter->restore();
}
