#include "raster/stackrasterizer.h"

#include "raster/coveragecolumns.h"
#include "raster/devicepath.h"
#include "raster/stripcanvas.h"
#include "raster/strokeoutline.h"
#include "raster/usablecores.h"

#include <QImage>
#include <QTransform>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

namespace {

// The largest distance between a curve and its flattened pieces, in pixels.
constexpr double flatness = 0.25;
// Columns of sub-pixels whose hidden rows are tracked together.
constexpr int groupWidth = 16;
static_assert((groupWidth & (groupWidth - 1)) == 0, "markPiece divides by multiplying");
// The most layers in a row that do not look for hidden columns.
constexpr int maxSkippedSearches = 31;
// What the buffers of one strip may take, which sets the strip width for tall images.
constexpr std::size_t stripBudget = 8 * 1024 * 1024;

constexpr int SubColumns = StripCanvas::SubColumns;
constexpr int SubRows = StripCanvas::SubRows;

struct Paint
{
    bool on = false;
    float colour[4] = {};
};

Paint paintOf(const QColor &c, bool on)
{
    Paint p;
    p.on = on;
    const float alpha = float(c.alphaF());
    p.colour[0] = float(c.redF()) * alpha;
    p.colour[1] = float(c.greenF()) * alpha;
    p.colour[2] = float(c.blueF()) * alpha;
    p.colour[3] = alpha;
    return p;
}

// A layer as the strips read it, prepared once for all of them.
struct PreparedLayer
{
    std::shared_ptr<const OutlineShape> shape;
    Paint fill;
    Paint pen;
    double penWidth = 0.0;
    int unstrokedSubpaths = 0;
    // How far, in device sub-pixels, what is drawn can reach beyond the outline, with a
    // sub-pixel to spare; and the columns from which the outline with that reach spans.
    double reach = 1.0;
    double left = 0.0;
    double right = -1.0;
    // The device sub-pixel columns beyond which the pen hides the fill.
    int fillFirst = INT_MIN;
    int fillLast = INT_MAX;
};

struct Workspace
{
    CoverageColumns coverage;
    StripCanvas canvas;
    StrokeOutline stroke;
    std::vector<DevicePoint> points;
    std::vector<PointRun> runs;
    std::vector<DevicePoint> chords;
    std::vector<int> groupTop;
    std::vector<int> groupBottom;
    // Where one layer after another lies wholly open, as in a stack whose layers never overlap,
    // looking for hidden columns costs more than it saves: after each search that found
    // none, the next few layers skip it, a few more each time, until one finds some again.
    // Skipped or not, the pixels are the same.
    int searchesToSkip = 0;
    int skipAfterFruitless = 0;
};

// Kept by each thread between paints, so that its buffers are allocated once.
Workspace &workspace()
{
    thread_local Workspace space;
    return space;
}

double penReach(const QTransform &toSub, double width)
{
    StrokeOutline stroke;
    stroke.setPen(toSub, width);
    return stroke.reach();
}

PreparedLayer prepare(const StackLayer &layer, const QTransform &toSub, int rows)
{
    PreparedLayer p;
    p.pen = paintOf(layer.pen.color(), layer.pen.style() != Qt::NoPen);
    p.penWidth = layer.pen.widthF();
    p.unstrokedSubpaths = layer.unstrokedSubpaths;
    // Vertical lines stay vertical, so the pen, covering all within half its width of either
    // edge, covers every point of a fill that thin.
    const bool upright = toSub.m12() == 0.0 && toSub.m21() == 0.0;
    const bool penHides = p.pen.on && p.pen.colour[3] == 1.0f && upright;
    const bool hiddenFill = penHides && layer.thickness <= p.penWidth;
    p.fill = paintOf(layer.brush.color(), layer.brush.style() != Qt::NoBrush && !hiddenFill);
    // The same holds where the fill is that thin over a range of x; the columns there are left
    // out, with one to spare on either side.
    const bool thickOnlyWithin = std::isfinite(layer.thickFrom) || std::isfinite(layer.thickTo);
    if (p.fill.on && penHides && thickOnlyWithin) {
        const double a = toSub.m11() * layer.thickFrom + toSub.dx();
        const double b = toSub.m11() * layer.thickTo + toSub.dx();
        constexpr double far = 1e9;
        p.fillFirst = int(std::floor(std::clamp(std::min(a, b), -far, far))) - 1;
        p.fillLast = int(std::ceil(std::clamp(std::max(a, b), -far, far))) + 1;
        p.fill.on = layer.thickFrom <= layer.thickTo;
    }
    if ((!p.fill.on && !p.pen.on) || layer.outline.isEmpty())
        return p;
    const QRectF bounds = toSub.mapRect(layer.outline.controlPointRect());
    p.reach = (p.pen.on ? penReach(toSub, p.penWidth) : 0.0) + 1.0;
    p.left = bounds.left() - p.reach;
    p.right = bounds.right() + p.reach;
    if (bounds.bottom() + p.reach < 0.0 || bounds.top() - p.reach > rows)
        return p;
    p.shape = layer.shape ? layer.shape : std::make_shared<const OutlineShape>(layer.outline);
    return p;
}

// The rows a piece and what is drawn around it can reach, marked in every group of columns
// it can reach.
void markPiece(Workspace &ws, int stripLeft, int rows, const DevicePoint &a, const DevicePoint &b,
               double reach)
{
    const int groups = ws.canvas.groupCount();
    const double left = std::min(a.x, b.x) - reach - stripLeft;
    const double right = std::max(a.x, b.x) + reach - stripLeft;
    if (right < 0.0 || left >= double(groups * groupWidth))
        return;
    // Clamped before the conversion, which a coordinate far off the strip would overflow; on
    // what is left, which is not negative, truncation rounds down. The group width is a power
    // of two, so multiplying by its inverse is exact.
    const double lastGroup = groups - 1;
    constexpr double perGroup = 1.0 / groupWidth;
    const int g0 = int(std::clamp(left * perGroup, 0.0, lastGroup));
    const int g1 = int(std::clamp(right * perGroup, 0.0, lastGroup));
    const int r0 = int(std::clamp(std::min(a.y, b.y) - reach, 0.0, double(rows)));
    const int r1 = int(std::clamp(std::max(a.y, b.y) + reach, 0.0, double(rows))) + 1;
    for (int g = g0; g <= g1; ++g) {
        ws.groupTop[g] = std::min(ws.groupTop[g], r0);
        ws.groupBottom[g] = std::max(ws.groupBottom[g], r1);
    }
}

// Limits the coverage to the groups of columns from the first to the last one where the layer
// can still show; false when it shows nowhere.
bool narrowToOpenGroups(Workspace &ws, int stripLeft, int rows, double reach)
{
    std::fill(ws.groupTop.begin(), ws.groupTop.end(), INT_MAX);
    std::fill(ws.groupBottom.begin(), ws.groupBottom.end(), INT_MIN);
    for (const PointRun &run : ws.runs) {
        for (int k = run.first; k + 1 < run.first + run.count; ++k)
            markPiece(ws, stripLeft, rows, ws.points[k], ws.points[k + 1], reach);
    }
    for (std::size_t k = 0; k < ws.chords.size(); k += 2)
        markPiece(ws, stripLeft, rows, ws.chords[k], ws.chords[k + 1], reach);
    int firstGroup = -1;
    int lastGroup = -1;
    for (int g = 0; g < ws.canvas.groupCount(); ++g) {
        if (ws.groupTop[g] <= ws.groupBottom[g]
            && ws.canvas.open(g, ws.groupTop[g], ws.groupBottom[g])) {
            if (firstGroup < 0)
                firstGroup = g;
            lastGroup = g;
        }
    }
    if (firstGroup < 0)
        return false;
    ws.coverage.setActiveColumns(stripLeft + firstGroup * groupWidth,
                                 stripLeft + (lastGroup + 1) * groupWidth - 1);
    return true;
}

void paintLayer(Workspace &ws, const PreparedLayer &layer, const QTransform &toSub, int stripLeft,
                int stripWidth, int rows, bool skipHidden)
{
    const double reach = layer.reach;
    const double lo = stripLeft - reach;
    const double hi = stripLeft + stripWidth + reach;
    if (!layer.shape || layer.right < lo || layer.left > hi)
        return;
    if (layer.pen.on)
        ws.stroke.setPen(toSub, layer.penWidth);
    ws.coverage.setActiveColumns(stripLeft, stripLeft + stripWidth - 1);

    const OutlineFlattener flattener(*layer.shape, toSub, flatness * SubColumns,
                                     flatness * SubRows);
    ws.points.clear();
    ws.runs.clear();
    ws.chords.clear();
    // The runs from this one on are stroked.
    std::size_t strokedRuns = 0;
    int subpathCount = 0;
    for (const OutlineShape::Subpath &subpath : layer.shape->subpaths()) {
        flattener.flatten(subpath, lo, hi, ws.points, ws.runs);
        if (++subpathCount <= layer.unstrokedSubpaths)
            strokedRuns = ws.runs.size();
        if (!subpath.closingCancelled) {
            const DevicePoint from = flattener.map(subpath.end - 1);
            const DevicePoint to = flattener.map(subpath.begin);
            if (std::max(from.x, to.x) >= lo && std::min(from.x, to.x) <= hi) {
                ws.chords.push_back(from);
                ws.chords.push_back(to);
            }
        }
    }
    if (ws.runs.empty() && ws.chords.empty())
        return;
    if (skipHidden && ws.searchesToSkip > 0) {
        --ws.searchesToSkip;
    } else if (skipHidden) {
        if (!narrowToOpenGroups(ws, stripLeft, rows, reach)) {
            ws.skipAfterFruitless = 0;
            return;
        }
        const bool fruitless = ws.coverage.activeFirst() <= stripLeft
                && ws.coverage.activeLast() >= stripLeft + stripWidth - 1;
        ws.skipAfterFruitless
                = fruitless ? std::min(2 * ws.skipAfterFruitless + 1, maxSkippedSearches) : 0;
        ws.searchesToSkip = ws.skipAfterFruitless;
    }

    // The pen is painted over the fill, so under it here, where the front comes first.
    if (layer.pen.on) {
        for (std::size_t r = strokedRuns; r < ws.runs.size(); ++r)
            ws.stroke.addRun(ws.points.data(), ws.runs[r], ws.coverage);
        ws.canvas.paintUnder(ws.coverage, layer.pen.colour);
    }
    const int fillFirst = std::max(ws.coverage.activeFirst(), layer.fillFirst);
    const int fillLast = std::min(ws.coverage.activeLast(), layer.fillLast);
    if (layer.fill.on && fillFirst <= fillLast) {
        ws.coverage.setActiveColumns(fillFirst, fillLast);
        for (const PointRun &run : ws.runs) {
            for (int k = run.first; k + 1 < run.first + run.count; ++k) {
                const DevicePoint &a = ws.points[k];
                const DevicePoint &b = ws.points[k + 1];
                ws.coverage.addLine(a.x, a.y, b.x, b.y);
            }
        }
        for (std::size_t k = 0; k < ws.chords.size(); k += 2) {
            const DevicePoint &a = ws.chords[k];
            const DevicePoint &b = ws.chords[k + 1];
            ws.coverage.addLine(a.x, a.y, b.x, b.y);
        }
        ws.canvas.paintUnder(ws.coverage, layer.fill.colour);
    }
}

// reach: the farthest any layer's drawing reaches beyond its outline, in device sub-pixels.
int chosenStripWidth(int rows, int width, double reach, int cores)
{
    const std::size_t perColumn
            = std::size_t(rows + 2) * SubColumns * (sizeof(float) * 4 + sizeof(float));
    const int affordable = int(std::clamp<std::size_t>(stripBudget / perColumn, 8, 128));
    // Narrow whatever the number of cores, so that a part of the drawing where the work
    // gathers is shared among them as they take the strips in turn (painting the view of
    // 2 x 100000, nearly all of it lies within 100 pixels); wider strips save little, though
    // every strip walks every layer that reaches it.
    const int narrow = std::min(affordable, 40);
    // But each strip also walks what lies within the pen's reach of it: zoomed far in, where
    // the pen is wider than a strip, strips four reaches wide (and no more than a core's
    // share) keep that walk from being repeated over and over.
    const int widest = std::max(narrow, std::min(affordable, (width + cores - 1) / cores));
    const double wanted = 4.0 * reach / SubColumns;
    return wanted < widest ? std::max(narrow, int(std::ceil(wanted))) : widest;
}

} // namespace

bool StackRasterizer::supports(const StackLayer &layer)
{
    const QBrush &brush = layer.brush;
    const QPen &pen = layer.pen;
    const bool brushOk = brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern;
    const bool penOk = pen.style() == Qt::NoPen
            || (pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern
                && !pen.isCosmetic() && pen.widthF() > 0.0 && pen.capStyle() == Qt::SquareCap
                && pen.joinStyle() == Qt::BevelJoin);
    return brushOk && penOk;
}

bool StackRasterizer::paint(QImage &image, const QVector<StackLayer> &layers,
                            const QTransform &toDevice, const StackPaintOptions &options)
{
    const QImage::Format format = image.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied
        && format != QImage::Format_RGB32)
        return false;
    if (toDevice.type() == QTransform::TxProject || !toDevice.isInvertible())
        return false;
    for (const StackLayer &layer : layers) {
        if (!supports(layer))
            return false;
    }
    if (image.isNull() || layers.isEmpty())
        return true;

    const int rows = image.height() * SubRows;
    const QTransform toSub = toDevice * QTransform::fromScale(SubColumns, SubRows);
    std::vector<PreparedLayer> prepared(std::size_t(layers.size()));
    std::vector<int> indices(prepared.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = int(i);
    QtConcurrent::blockingMap(
            indices, [&](int i) { prepared[std::size_t(i)] = prepare(layers.at(i), toSub, rows); });

    double reach = 0.0;
    for (const PreparedLayer &layer : prepared) {
        if (layer.shape)
            reach = std::max(reach, layer.reach);
    }
    const int cores = usableCores();
    const int stripWidth = options.stripWidth > 0
            ? options.stripWidth
            : chosenStripWidth(rows, image.width(), reach, cores);
    // Taken here, once: asking the image for its pixels may copy them.
    uchar *bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const bool premultiplied = image.format() != QImage::Format_ARGB32;
    std::vector<int> lefts;
    for (int left = 0; left < image.width(); left += stripWidth)
        lefts.push_back(left);
    // One worker a core, each taking the next strip until none is left.
    std::vector<int> workers(std::min(lefts.size(), std::size_t(cores)));
    std::atomic<std::size_t> nextStrip {0};
    const auto paintStrip = [&](int left) {
        Workspace &ws = workspace();
        const int width = std::min(stripWidth, image.width() - left);
        const int subLeft = left * SubColumns;
        const int subWidth = width * SubColumns;
        ws.coverage.reset(subLeft, subWidth, rows);
        ws.canvas.reset(subWidth, rows, groupWidth);
        ws.searchesToSkip = 0;
        ws.skipAfterFruitless = 0;
        ws.groupTop.resize(std::size_t(ws.canvas.groupCount()));
        ws.groupBottom.resize(std::size_t(ws.canvas.groupCount()));
        for (auto layer = prepared.crbegin(); layer != prepared.crend(); ++layer)
            paintLayer(ws, *layer, toSub, subLeft, subWidth, rows, options.skipHidden);
        ws.canvas.resolve(bits, bytesPerLine, premultiplied, left);
    };
    QtConcurrent::blockingMap(workers, [&](int) {
        for (std::size_t s = nextStrip++; s < lefts.size(); s = nextStrip++)
            paintStrip(lefts[s]);
    });
    return true;
}
