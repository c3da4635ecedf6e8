#pragma once

class QGraphicsScene;
class QImage;
class QRectF;
class QTransform;

// Paints the scene's items that reach source onto a 32-bit image, in vertical strips on all
// cores: the layers are flattened in parallel, then each strip is painted by one worker. False,
// with nothing painted, when the scene holds something the strips do not reproduce.
bool renderInStrips(const QGraphicsScene &scene, QImage &image, const QRectF &source,
                    const QTransform &sceneToImage);
