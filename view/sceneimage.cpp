#include "view/graphscene.h"

#include <QColor>
#include <QImage>
#include <QPainter>

QImage GraphScene::renderToImage(int width, int height, bool keepAspect)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // Too large to allocate: the null image tells the caller, and there is nothing to paint on.
    if (image.isNull())
        return image;
    image.fill(QColor(0, 0, 0, 0));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    render(&painter, QRectF(0, 0, width, height), sceneRect(),
           keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    painter.end();
    return image;
}
