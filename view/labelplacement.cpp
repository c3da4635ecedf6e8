#include "view/graphscene.h"
#include "view/labeltext.h"

#include "model/layer.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsSimpleTextItem>
#include <QPainterPath>

#include <memory>

void GraphScene::addLabel(Layer &layer, const QPainterPath &outline, const QPointF &anchor,
                          const QBrush &brush)
{
    auto label = std::make_unique<QGraphicsSimpleTextItem>(labelText(layer.name));

    for (int size = 12; size >= 6; --size) {
        label->setFont(QFont(QStringLiteral("Tahoma"), size));
        const QRectF r = label->boundingRect();
        const float hw = float(r.width()) * 0.5f;
        const float hh = float(r.height()) * 0.5f;
        for (int i = 0; i < 8; ++i) {
            const double dx = i < 4 ? 2.5 * i : -(i * -1.5);
            const float x = float(anchor.x() + dx) - hw;
            for (int j = 0; j < 16; ++j) {
                const double dy = j < 8 ? 5.0 * j : -(j * -3.0);
                const float y = float(anchor.y() + dy) - hh;
                if (outline.contains(QRectF(r.x() + x, r.y() + y, r.width(), r.height()))) {
                    label->setPos(x, y);
                    label->setBrush(brush);
                    addItem(label.release());
                    return;
                }
            }
        }
    }
}
