#pragma once

class QGraphicsScene;
class QImage;
class QRectF;
class QTransform;

// Whether layers joined into a band with their neighbours are painted as that band, or each by
// itself (slower, and for comparing with the band).
enum class ThinLayers { AsBands, OneByOne };

// Paints the scene's items that reach source onto a 32-bit image: the layers through the stack
// rasteriser, on all cores, then the labels over them through Qt. False, with nothing painted,
// when the scene holds something the rasteriser does not reproduce.
bool renderInStrips(const QGraphicsScene &scene, QImage &image, const QRectF &source,
                    const QTransform &sceneToImage, ThinLayers thinLayers = ThinLayers::AsBands);
