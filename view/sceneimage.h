#pragma once

class QGraphicsScene;
class QImage;
class QRectF;
class QTransform;

// Paints the scene's items that reach source onto a 32-bit image: the layers through the stack
// rasteriser, on all cores, then the labels over them through Qt. False, with nothing painted,
// when the scene holds something the rasteriser does not reproduce.
bool renderInStrips(const QGraphicsScene &scene, QImage &image, const QRectF &source,
                    const QTransform &sceneToImage);
