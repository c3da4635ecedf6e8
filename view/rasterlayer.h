#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <QVector>

class QPainter;

// A filled and outlined path painted on a raster device one vertical strip at a time. Qt's
// antialiased rasteriser walks the whole outline once for every few scanlines it fills, which
// makes long outlines slow to fill and to stroke; a strip is painted with only the elements of
// the path that reach it, the runs of elements beyond it replaced by their chords. A run that
// lies wholly beyond one side of the strip and its chord enclose nothing inside the strip, so
// every pixel of the strip comes out as Qt paints it from the whole path, through the same
// transform, flattening and pen. Read-only after construction: several threads may paint
// strips of one layer at once, as long as the path is not modified meanwhile.
class RasterLayer
{
public:
    // Strips are this many device pixels wide: narrow enough that the rasteriser fills a
    // strip's part of an outline in a few passes.
    static constexpr int StripWidth = 64;

    RasterLayer(const QPainterPath &path, const QPen &pen, const QBrush &brush,
                const QTransform &toDevice);

    // Paints the part of the drawing between device x = left and left + width. The painter
    // must map the path's coordinates to the device as toDevice did, and clip to the strip (or
    // paint on a device that holds no more than it): beyond the strip the parts are not the
    // drawing.
    void paintStrip(QPainter *painter, int left, int width) const;

private:
    bool reaches(int first, int last, double lo, double hi) const;
    void addFillPart(QPainterPath &part, double lo, double hi) const;
    void addGapLine(QPainterPath &part, const QPointF &from, const QPointF &to, double lo,
                    double hi) const;
    void addOutlinePart(QPainterPath &part, double lo, double hi) const;

    QPainterPath path;
    QPen pen;
    QBrush brush;
    // The device x of every point of the path, control points included.
    QVector<float> deviceX;
    QTransform toDevice;
    QTransform fromDevice;
    double margin = 0.0;
    double left = 0.0;
    double right = 0.0;
};

// Paints a path item's path with its pen and brush as QGraphicsPathItem does, through
// RasterLayer when the painter paints on a raster device. Other devices get the path's fill as
// one closed ring, then the path itself stroked.
void paintLayer(QPainter *painter, const QPainterPath &path, const QPen &pen, const QBrush &brush);
