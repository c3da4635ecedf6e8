#include "raster/devicepath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Enough for a curve ten million sub-pixels long at a tenth of a sub-pixel; a longer curve is
// only ever seen in part, zoomed in, where a coarser flattening cannot show.
constexpr int maxPiecesPerCurve = 4096;

// Equal up to rounding: a band's second edge starts where its first ends, but that corner may
// come out of two sums that round apart by a few units in the last place.
bool samePoint(const QPainterPath::Element &a, const QPainterPath::Element &b)
{
    const auto close = [](double u, double v) {
        return std::abs(u - v) <= 1e-9 * (1.0 + std::max(std::abs(u), std::abs(v)));
    };
    return close(a.x, b.x) && close(a.y, b.y);
}

// The weights of a cubic's four control points at the parameter k / n.
struct Weights
{
    double a;
    double b;
    double d;
    double e;
};

Weights weightsAt(int k, int n)
{
    const double t = double(k) / n;
    const double mt = 1.0 - t;
    return {mt * mt * mt, 3.0 * mt * mt * t, 3.0 * mt * t * t, t * t * t};
}

// Curves are mostly cut into few pieces: their weights are worked out once, the row of n
// pieces from (n - 1) * (n - 2) / 2 on holding those of k = 1 .. n - 1.
constexpr int tabledPieces = 16;
constexpr std::size_t tabledCount = tabledPieces * (tabledPieces - 1) / 2;
const std::array<Weights, tabledCount> tabledWeights = [] {
    std::array<Weights, tabledCount> weights {};
    for (int n = 2; n <= tabledPieces; ++n) {
        for (int k = 1; k < n; ++k)
            weights[std::size_t((n - 1) * (n - 2) / 2 + k - 1)] = weightsAt(k, n);
    }
    return weights;
}();

// The points a curve is cut into n pieces at.
class CurveCuts
{
public:
    CurveCuts(const DevicePoint (&c)[4], int n)
        : c(c)
        , n(n)
        , row(n >= 2 && n <= tabledPieces ? &tabledWeights[std::size_t((n - 1) * (n - 2) / 2)]
                                          : nullptr)
    { }

    DevicePoint operator()(int k) const
    {
        if (k == n)
            return c[3];
        const Weights w = row ? row[k - 1] : weightsAt(k, n);
        return {w.a * c[0].x + w.b * c[1].x + w.d * c[2].x + w.e * c[3].x,
                w.a * c[0].y + w.b * c[1].y + w.d * c[2].y + w.e * c[3].y};
    }

private:
    const DevicePoint (&c)[4];
    int n;
    const Weights *row;
};

// The first of count indices from first on whose element is not below, or the one after them,
// where those below all come first.
template<typename Below>
int bisect(int first, int count, const Below &below)
{
    while (count > 0) {
        const int half = count / 2;
        if (below(first + half)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

// The first index in begin .. last whose element is not below, where those below all come first
// and the last one is not: found around a guess, widening from it until the answer is bracketed.
template<typename Below>
int firstNotBelow(int begin, int last, int guess, const Below &below)
{
    // The answer lies in after + 1 .. notBelow.
    int after = begin - 1;
    int notBelow = last;
    if (below(guess)) {
        after = guess;
        for (int step = 1; after + step < notBelow; step *= 2) {
            if (!below(after + step)) {
                notBelow = after + step;
                break;
            }
            after += step;
        }
    } else {
        notBelow = guess;
        for (int step = 1; notBelow - step > after; step *= 2) {
            if (below(notBelow - step)) {
                after = notBelow - step;
                break;
            }
            notBelow -= step;
        }
    }
    return bisect(after + 1, notBelow - after - 1, below);
}

void closeRun(std::vector<DevicePoint> &points, std::vector<PointRun> &runs, PointRun run,
              bool endsSubpath)
{
    run.count = int(points.size()) - run.first;
    run.endsSubpath = endsSubpath;
    if (run.count >= 2)
        runs.push_back(run);
    else
        points.resize(run.first);
}

} // namespace

OutlineShape::OutlineShape(const QPainterPath &path)
    : outline(path)
{
    const int n = path.elementCount();
    for (int begin = 0; begin < n;) {
        int end = begin + 1;
        bool rising = true;
        bool falling = true;
        for (; end < n && !path.elementAt(end).isMoveTo(); ++end) {
            const double step = path.elementAt(end).x - path.elementAt(end - 1).x;
            rising = rising && step >= 0.0;
            falling = falling && step <= 0.0;
        }
        const bool closed = samePoint(path.elementAt(begin), path.elementAt(end - 1));
        parts.push_back({begin, end, rising ? 1 : falling ? -1 : 0, closed});
        begin = end;
    }
    // A band of two edges, the second running back along the first's ends, closes each edge
    // with the same line in opposite directions: together they add nothing.
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        Subpath &a = parts[k];
        Subpath &b = parts[k + 1];
        if (samePoint(path.elementAt(a.end - 1), path.elementAt(b.begin))
            && samePoint(path.elementAt(a.begin), path.elementAt(b.end - 1))) {
            a.closingCancelled = true;
            b.closingCancelled = true;
        }
    }
}

OutlineFlattener::OutlineFlattener(const OutlineShape &shape, const QTransform &toDevice,
                                   double toleranceX, double toleranceY)
    : path(shape.path())
    , m11(toDevice.m11())
    , m12(toDevice.m12())
    , m21(toDevice.m21())
    , m22(toDevice.m22())
    , dx(toDevice.dx())
    , dy(toDevice.dy())
    , xDirection(toDevice.m21() != 0.0 || toDevice.m11() == 0.0 ? 0
                         : toDevice.m11() > 0                   ? 1
                                                                : -1)
    , perToleranceX(1.0 / toleranceX)
    , perToleranceY(1.0 / toleranceY)
{ }

// Whether both control points lie within the tolerance of the chord, between its ends: the
// curve, inside their hull, is then as close to its chord, however unevenly it runs along it.
bool OutlineFlattener::nearlyStraight(const DevicePoint (&c)[4]) const
{
    const double chordX = (c[3].x - c[0].x) * perToleranceX;
    const double chordY = (c[3].y - c[0].y) * perToleranceY;
    const double squaredLength = chordX * chordX + chordY * chordY;
    if (!(squaredLength > 0.0))
        return false;
    for (int i = 1; i <= 2; ++i) {
        const double px = (c[i].x - c[0].x) * perToleranceX;
        const double py = (c[i].y - c[0].y) * perToleranceY;
        const double along = px * chordX + py * chordY;
        const double across = px * chordY - py * chordX;
        if (along < 0.0 || along > squaredLength || across * across > squaredLength)
            return false;
    }
    return true;
}

int OutlineFlattener::pieceCount(const DevicePoint (&c)[4]) const
{
    // In units of the tolerance.
    const double ax = (c[0].x - 2.0 * c[1].x + c[2].x) * perToleranceX;
    const double ay = (c[0].y - 2.0 * c[1].y + c[2].y) * perToleranceY;
    const double bx = (c[1].x - 2.0 * c[2].x + c[3].x) * perToleranceX;
    const double by = (c[1].y - 2.0 * c[2].y + c[3].y) * perToleranceY;
    const double bend = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
    // A step h of the parameter strays at most h^2 / 8 times the largest second derivative,
    // which is at most 6 times the larger of the two control differences.
    const double least = std::sqrt(0.75 * bend);
    if (!(least > 1.0) || nearlyStraight(c))
        return 1;
    if (!(least < maxPiecesPerCurve))
        return maxPiecesPerCurve;
    // Rounded up by hand: shorter than ceil without the processor's rounding instructions.
    const int whole = int(least);
    return whole < least ? whole + 1 : whole;
}

void OutlineFlattener::flatten(const OutlineShape::Subpath &subpath, double lo, double hi,
                               std::vector<DevicePoint> &points, std::vector<PointRun> &runs) const
{
    if (subpath.end - subpath.begin < 2)
        return;
    if (subpath.direction * xDirection != 0)
        flattenMonotone(subpath, lo, hi, points, runs);
    else
        flattenAll(subpath, lo, hi, points, runs);
}

// x never turns back, so the elements before the range are skipped by a search, and so are
// the pieces of a curve before it; the walk stops two points beyond it.
void OutlineFlattener::flattenMonotone(const OutlineShape::Subpath &subpath, double lo, double hi,
                                       std::vector<DevicePoint> &points,
                                       std::vector<PointRun> &runs) const
{
    const int dir = subpath.direction * xDirection;
    const auto key = [dir](const DevicePoint &p) { return dir * p.x; };
    const double keyLo = dir > 0 ? lo : -hi;
    const double keyHi = dir > 0 ? hi : -lo;

    const int last = subpath.end - 1;
    const double keyBegin = key(map(subpath.begin));
    const double keyLast = key(map(last));
    if (keyBegin > keyHi || keyLast < keyLo)
        return;
    // A bisection over the whole subpath would miss the cache at nearly every step; the elements
    // mostly lie about evenly along x, so the search starts where the ends' keys place it.
    double along = (keyLo - keyBegin) / (keyLast - keyBegin);
    if (!(along > 0.0))
        along = 0.0;
    if (!(along < 1.0))
        along = 1.0;
    const int first = firstNotBelow(subpath.begin, last,
                                    subpath.begin + int(along * (last - subpath.begin)),
                                    [&](int e) { return key(map(e)) < keyLo; });

    // Back to the start of the element that holds the first point in range, and one element
    // further, whose last points come before the range.
    const auto elementStart = [&](int i) {
        while (path.elementAt(i).type == QPainterPath::CurveToDataElement)
            --i;
        return i;
    };
    int i = subpath.begin + 1;
    if (first > subpath.begin + 1) {
        i = elementStart(first);
        if (i - 1 > subpath.begin)
            i = elementStart(i - 1);
    }

    PointRun run;
    run.first = int(points.size());
    run.startsSubpath = i == subpath.begin + 1;
    // Every point from the walk's start on, of which only the last two before the range are kept
    // once it is reached, until two lie beyond it. The point each element starts from is the
    // last one mapped.
    DevicePoint previous = map(i - 1);
    points.push_back(previous);
    bool started = key(previous) >= keyLo;
    int beyond = 0;
    // Whether the walk goes on.
    const auto add = [&](const DevicePoint &p) {
        points.push_back(p);
        if (!started) {
            if (key(p) < keyLo)
                return true;
            started = true;
            const int kept = int(points.size()) - 3;
            if (kept > run.first) {
                points.erase(points.begin() + run.first, points.begin() + kept);
                // The subpath's first point is not among them.
                run.startsSubpath = false;
            }
        }
        return !(key(p) > keyHi) || ++beyond < 2;
    };
    bool going = true;
    while (going && i < subpath.end) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type != QPainterPath::CurveToElement || i + 2 >= subpath.end) {
            previous = map(e);
            going = add(previous);
            ++i;
            continue;
        }
        const DevicePoint c[4] = {previous, map(e), map(i + 1), map(i + 2)};
        previous = c[3];
        i += 3;
        const int n = pieceCount(c);
        const CurveCuts cut(c, n);
        int k = 1;
        if (!started && n > 2 && key(cut(n - 2)) < keyLo) {
            // Skip to two points before the first in range.
            k = bisect(1, n - 1, [&](int j) { return key(cut(j)) < keyLo; });
            k = std::max(1, k - 2);
        }
        for (; going && k <= n; ++k)
            going = add(cut(k));
    }
    if (started)
        closeRun(points, runs, run, going);
    else
        points.resize(std::size_t(run.first));
}

// Any outline: every element is walked, and those that neither reach the range nor lie next to
// one that does end a run (the neighbours give the pieces at a run's ends their joins).
void OutlineFlattener::flattenAll(const OutlineShape::Subpath &subpath, double lo, double hi,
                                  std::vector<DevicePoint> &points,
                                  std::vector<PointRun> &runs) const
{
    struct Element
    {
        int first;
        int last;
        bool reaches;
    };
    std::vector<Element> elements;
    for (int i = subpath.begin + 1; i < subpath.end;) {
        const bool curve
                = path.elementAt(i).type == QPainterPath::CurveToElement && i + 2 < subpath.end;
        const int last = curve ? i + 2 : i;
        double left = map(i - 1).x;
        double right = left;
        for (int j = i; j <= last; ++j) {
            left = std::min(left, map(j).x);
            right = std::max(right, map(j).x);
        }
        elements.push_back({i, last, right >= lo && left <= hi});
        i = last + 1;
    }

    PointRun run;
    bool inRun = false;
    const int count = int(elements.size());
    for (int k = 0; k < count; ++k) {
        const Element &e = elements[std::size_t(k)];
        const bool kept = e.reaches || (k > 0 && elements[std::size_t(k - 1)].reaches)
                || (k + 1 < count && elements[std::size_t(k + 1)].reaches);
        if (!kept) {
            if (inRun)
                closeRun(points, runs, run, false);
            inRun = false;
            continue;
        }
        if (!inRun) {
            run = PointRun();
            run.first = int(points.size());
            run.startsSubpath = k == 0;
            points.push_back(map(e.first - 1));
            inRun = true;
        }
        if (e.last > e.first) {
            const DevicePoint c[4]
                    = {map(e.first - 1), map(e.first), map(e.first + 1), map(e.last)};
            const int n = pieceCount(c);
            const CurveCuts cut(c, n);
            for (int j = 1; j <= n; ++j)
                points.push_back(cut(j));
        } else {
            points.push_back(map(e.first));
        }
    }
    if (inRun)
        closeRun(points, runs, run, true);
}
