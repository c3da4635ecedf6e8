#include "view/nearbyoutline.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

using Segment = NearbyOutline::Segment;

// Far wider than any rounding error, so that a segment dropped for lying beyond the region can
// never count for a point inside it.
constexpr double margin = 1.0;

// Points closer to the outline than this are not judged: the full test settles them. A point
// judged outside thus has all points this close to it outside as well.
constexpr double tolerance = 0.01;

constexpr int deepestSplit = 40;

// A segment near the region is cut in halves until it is at most this fraction of the region
// wide and high, so that each point test starts from a few small pieces rather than splitting a
// long curve all over again; the cut stops well short of the point test's own depth limit.
constexpr int piecesAcross = 16;
constexpr int deepestPresplit = 20;

QRectF boundsOf(const Segment &s)
{
    const auto [left, right] = std::minmax({s[0].x(), s[1].x(), s[2].x(), s[3].x()});
    const auto [top, bottom] = std::minmax({s[0].y(), s[1].y(), s[2].y(), s[3].y()});
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

Segment lineSegment(const QPointF &from, const QPointF &to)
{
    return {from, from, to, to};
}

// Whether the segment's ends lie on different sides of the horizontal line through y, with the
// same half-open rule for every end, so that a chain of segments through y counts once.
bool straddles(const Segment &s, double y)
{
    return (s[0].y() <= y) != (s[3].y() <= y);
}

QRectF grown(const QRectF &bounds)
{
    return bounds.adjusted(-tolerance, -tolerance, tolerance, tolerance);
}

// De Casteljau at the middle.
std::pair<Segment, Segment> halves(const Segment &s)
{
    const QPointF ab = (s[0] + s[1]) / 2;
    const QPointF bc = (s[1] + s[2]) / 2;
    const QPointF cd = (s[2] + s[3]) / 2;
    const QPointF abc = (ab + bc) / 2;
    const QPointF bcd = (bc + cd) / 2;
    const QPointF middle = (abc + bcd) / 2;
    return {{s[0], ab, abc, middle}, {middle, bcd, cd, s[3]}};
}

// Crossings of the segment with the ray from the point to the left, counted by parity; none when
// the point lies within the tolerance of the segment, or too close to tell.
std::optional<int> crossingsLeftOf(const Segment &s, const QPointF &point, int depth)
{
    const QRectF bounds = grown(boundsOf(s));
    if (bounds.left() > point.x() || bounds.top() > point.y() || bounds.bottom() < point.y())
        return 0;
    // A curve wholly left of the point crosses the ray as often as it crosses the whole line,
    // which its ends tell.
    if (bounds.right() < point.x())
        return straddles(s, point.y()) ? 1 : 0;
    if ((bounds.width() < 3 * tolerance && bounds.height() < 3 * tolerance)
        || depth == deepestSplit)
        return std::nullopt;

    const auto [front, back] = halves(s);
    const std::optional<int> first = crossingsLeftOf(front, point, depth + 1);
    if (!first)
        return std::nullopt;
    const std::optional<int> second = crossingsLeftOf(back, point, depth + 1);
    if (!second)
        return std::nullopt;
    return *first + *second;
}

struct Extent
{
    double left;
    double right;
    double top;
    double bottom;
};

// The segments of the outline that can count for a point of the region, each subpath closed by
// its implicit closing line as the fill does. Two kinds of runs of segments are replaced:
// - segments entirely above, below or to the right of the region cross no ray to the left from a
//   point in it; a run of them becomes a detour of two horizontal lines (never crossed) and a
//   vertical line right of everything;
// - segments entirely to the left of the region cross each such ray as often as a straight line
//   from the run's start to its end does, a line that lies left of the region too.
std::vector<NearbyOutline::Piece> cutDown(const QPainterPath &outline, const QRectF &reach,
                                          const QRectF &region)
{
    const double left = region.left() - margin;
    const double top = region.top() - margin;
    const double bottom = region.bottom() + margin;
    const double right = region.right() + margin;
    const double detourX = std::max(reach.right(), region.right()) + 2 * margin;
    enum class Run { None, Beyond, Left };
    const auto runOf = [&](const QRectF &e) {
        if (e.right() < left)
            return Run::Left;
        if (e.bottom() < top || e.top() > bottom || e.left() > right)
            return Run::Beyond;
        return Run::None;
    };

    std::vector<NearbyOutline::Piece> nearby;
    QPointF current;
    QPointF subpathStart;
    Run run = Run::None;
    QPointF runStart;
    const auto endRun = [&] {
        if (run == Run::Beyond) {
            const QPointF out(detourX, runStart.y());
            const QPointF back(detourX, current.y());
            nearby.push_back({lineSegment(runStart, out), 0});
            nearby.push_back({lineSegment(out, back), 0});
            nearby.push_back({lineSegment(back, current), 0});
        } else if (run == Run::Left) {
            nearby.push_back({lineSegment(runStart, current), 0});
        }
        run = Run::None;
    };
    const double widestPiece = region.width() / piecesAcross;
    const double highestPiece = region.height() / piecesAcross;
    const auto addPiece = [&](const Segment &s, Run kind, int depth) {
        if (kind != run) {
            endRun();
            run = kind;
            runStart = s[0];
        }
        if (kind == Run::None)
            nearby.push_back({s, depth});
        current = s[3];
    };
    std::vector<NearbyOutline::Piece> halving;
    const auto add = [&](const Segment &whole) {
        halving.push_back({whole, 0});
        while (!halving.empty()) {
            const NearbyOutline::Piece piece = halving.back();
            halving.pop_back();
            const QRectF bounds = boundsOf(piece.segment);
            const Run kind = runOf(bounds);
            if (kind == Run::None && piece.depth < deepestPresplit
                && (bounds.width() > widestPiece || bounds.height() > highestPiece)) {
                const auto [front, back] = halves(piece.segment);
                halving.push_back({back, piece.depth + 1});
                halving.push_back({front, piece.depth + 1});
            } else {
                addPiece(piece.segment, kind, piece.depth);
            }
        }
    };
    const auto closeSubpath = [&] {
        if (current != subpathStart)
            add(lineSegment(current, subpathStart));
        endRun();
    };

    for (int k = 0; k < outline.elementCount(); ++k) {
        const QPainterPath::Element e = outline.elementAt(k);
        if (e.isMoveTo()) {
            if (k > 0)
                closeSubpath();
            current = subpathStart = e;
        } else if (e.isLineTo()) {
            add(lineSegment(current, e));
        } else {
            const QPointF c2 = outline.elementAt(++k);
            const QPointF end = outline.elementAt(++k);
            add({current, e, c2, end});
        }
    }
    if (outline.elementCount() > 0)
        closeSubpath();
    return nearby;
}

} // namespace

NearbyOutline::NearbyOutline(const QPainterPath &outline, const QRectF &region)
    : outline(outline)
    , reach(outline.controlPointRect())
    , nearRegion(region)
{
    bandTop = region.top();
    bandHeight = std::max(region.height(), tolerance) / bandCount;
    // Counted first, then filled band by band into one array: thousands of layers make one
    // each per redraw, and a vector per band would cost more to allocate than to search.
    const std::vector<Piece> pieces = cutDown(outline, reach, region);
    std::vector<QRectF> bounds;
    bounds.reserve(pieces.size());
    const auto bandsOf = [&](const QRectF &b) {
        return std::make_pair(
                std::max(0, int(std::floor((b.top() - bandTop) / bandHeight))),
                std::min(bandCount - 1, int(std::floor((b.bottom() - bandTop) / bandHeight))));
    };
    bandStart.fill(0);
    for (const Piece &piece : pieces) {
        bounds.push_back(grown(boundsOf(piece.segment)));
        const auto [first, last] = bandsOf(bounds.back());
        for (int b = first; b <= last; ++b)
            ++bandStart[b + 1];
    }
    std::partial_sum(bandStart.cbegin(), bandStart.cend(), bandStart.begin());
    entries.resize(bandStart.back());
    std::array<int, bandCount> filled {};
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const auto [first, last] = bandsOf(bounds[k]);
        for (int b = first; b <= last; ++b)
            entries[bandStart[b] + filled[b]++] = {pieces[k], bounds[k]};
    }
}

bool NearbyOutline::clearlyOutside(const QPointF &point) const
{
    if (outline.fillRule() != Qt::OddEvenFill || !nearRegion.contains(point))
        return false;
    const int band
            = std::clamp(int(std::floor((point.y() - bandTop) / bandHeight)), 0, bandCount - 1);
    int crossings = 0;
    for (int k = bandStart[band]; k < bandStart[band + 1]; ++k) {
        const auto &[piece, bounds] = entries[k];
        if (bounds.left() > point.x() || bounds.top() > point.y() || bounds.bottom() < point.y())
            continue;
        const std::optional<int> n = crossingsLeftOf(piece.segment, point, piece.depth);
        if (!n)
            return false;
        crossings += *n;
    }
    // Odd-even parity; a winding fill would need the crossings' directions.
    return crossings % 2 == 0;
}

bool NearbyOutline::contains(const QRectF &box) const
{
    if (!reach.contains(box))
        return false;
    if (nearRegion.contains(box)) {
        for (const QPointF &corner :
             {box.bottomLeft(), box.bottomRight(), box.topLeft(), box.topRight()}) {
            if (clearlyOutside(corner))
                return false;
        }
    }
    return outline.contains(box);
}
