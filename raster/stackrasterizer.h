#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QVector>

#include <memory>

class OutlineShape;
class QImage;
class QTransform;

// One layer of a stack: a filled outline, in the units of the transform it is drawn through,
// with a pen around it.
struct StackLayer
{
    QPainterPath outline;
    QBrush brush;
    QPen pen;
    // The outline's shape, from a caller that keeps it between paints; made anew when null.
    std::shared_ptr<const OutlineShape> shape;
    // No vertical line through the fill is longer than this, in the outline's units. A fill
    // no thicker than the pen lies wholly under the pen, which hides it.
    double thickness = qInf();
    // The pen leaves out the first this many subpaths of the outline: a layer painted later
    // strokes the same lines with the same pen.
    int unstrokedSubpaths = 0;
    // The fill is thicker than the pen only between these x, in the outline's units; beyond
    // them the pen hides it, as it hides a fill no thicker than the pen anywhere.
    double thickFrom = -qInf();
    double thickTo = qInf();
};

// How a stack is split into work; neither changes a pixel.
struct StackPaintOptions
{
    // Pixels; 0 chooses by the image's height and the number of cores.
    int stripWidth = 0;
    // Whether a layer is left out where what is painted already hides it.
    bool skipHidden = true;
};

// Paints a stack of layers into an image, with the exact area each covers: every layer is
// composited at 2 x 2 sub-pixels per pixel and the image gets their average, so that layers
// meeting along an edge leave no trace of what lies behind them there, and a layer thinner
// than its pen does not darken the pixel twice. Work is split into vertical strips, one per
// core at a time; a strip paints the layers front to back and skips what is already hidden.
//
// Fills must be solid colours; pens solid lines with square caps and bevel joins, their width
// in the outline's units (not cosmetic).
class StackRasterizer
{
public:
    static bool supports(const StackLayer &layer);

    // Paints the layers, bottom first, over what the image holds (ARGB32, premultiplied or
    // not, or RGB32), through an affine transform. False, with nothing painted, when the image,
    // the transform or a layer is not one this paints.
    static bool paint(QImage &image, const QVector<StackLayer> &layers, const QTransform &toDevice,
                      const StackPaintOptions &options = StackPaintOptions());
};
