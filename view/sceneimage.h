#pragma once

class QGraphicsScene;
class QImage;
class QRectF;
class QTransform;

// Whether what neighbouring layers share is painted once (runs of thin layers as one band each,
// an edge two layers stroke by the later one alone), or every layer with all of its outline
// (slower, for comparing).
enum class SharedLines { Once, PerLayer };

// Paints the scene's items that reach source onto a 32-bit image: the layers through the stack
// rasteriser, on all cores, then the labels over them through Qt. False, with nothing painted,
// when the scene holds something the rasteriser does not reproduce.
bool renderInStrips(const QGraphicsScene &scene, QImage &image, const QRectF &source,
                    const QTransform &sceneToImage, SharedLines sharedLines = SharedLines::Once);
