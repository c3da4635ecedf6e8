#pragma once

#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QVector>

#include <memory>

class GraphItem;
class OutlineShape;
struct Layer;

// A run of consecutive layers, each nowhere thicker than the pen around it and none below
// zero, whose outlines together cover the band from the first one's lower edge to the last
// one's upper edge and the pen around that band: between two edges at most a pen apart every
// point lies within half a pen of one of them, and what a pen around an inner edge reaches
// outside the band lies within half a pen of the band's own edge. So the run is drawn as that
// band, filled with the pen's colour and outlined by it: one outline instead of one per layer,
// which at many layers is nearly all of the drawing's work.
struct PenBand
{
    QPainterPath outline;
    QPen pen;
    // Made on the first paint and kept for the later ones.
    mutable std::shared_ptr<const OutlineShape> shape;
    // As for a layer's item: whether the layers above stroke all of its upper edge.
    bool upperEdgeDrawnAbove = false;
};

// Finds what neighbouring layers' outlines have in common, for painting each line once:
// - every item of a run of two or more layers as described above gets the band of its run;
// - an item (or band) whose upper edge the lower edges of the layers above it follow all the
//   way, ends included, is marked: the layers above stroke that edge later with the same pen,
//   where the layer's own stroke would only be covered again. Each point of a layer's upper
//   edge is the lower edge of the nearest layer above that spans it, since the layers between
//   add nothing there.
// items[k] draws drawOrder[k] with the pen; thin[k] tells whether that layer is nowhere
// thicker than the pen and none of its values is below zero. xStep: scene units from one time
// point to the next.
void shareOutlines(const QList<Layer *> &drawOrder, const QVector<GraphItem *> &items,
                   const QVector<bool> &thin, const QPen &pen, int interpolation, double xStep);
