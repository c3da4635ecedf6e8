#include "view/graphitem.h"
#include "view/graphscene.h"

#include <QBrush>
#include <QCursor>
#include <QDate>
#include <QGraphicsView>
#include <QToolTip>

#include <cmath>
#include <utility>

namespace {

// Beyond this many time points the table lists only both ends: a tool tip of every row is too
// long to read and slow to build and show.
constexpr int fullTableLimit = 500;
constexpr int rowsAtEachEnd = 200;

const Layer &drawnLayerOf(const DataSet &drawn, const QGraphicsItem *item)
{
    return drawn.layers.at(item->data(GraphItem::LayerIndexKey).toInt());
}

// Only layer items are selectable, so every item of a selection is a GraphItem.
GraphItem *layerItem(QGraphicsItem *item)
{
    return static_cast<GraphItem *>(item);
}

// Amounts are shown in whole dollars. A double holds the whole part of any float exactly,
// where an int would overflow from 2^31 on.
double wholeAmount(float value)
{
    return std::trunc(double(value));
}

// Empty from the 13th time point on: there is no month 13.
QString monthLabel(int timePoint)
{
    return QDate::fromString(QString::number(timePoint + 1), QStringLiteral("M"))
            .toString(QStringLiteral("MMM"));
}

// Time points are months unless the data named them.
QString detailRow(const Layer &layer, int timePoint, const QStringList &timeLabels)
{
    return (timeLabels.isEmpty() ? monthLabel(timePoint) : timeLabels.value(timePoint))
            + QLatin1String("\t\t")
            + GraphScene::formatValue(wholeAmount(layer.values.at(timePoint))) + QLatin1Char('\n');
}

} // namespace

void GraphScene::onSelectionChanged()
{
    for (QGraphicsItem *item : qAsConst(previousSelection))
        layerItem(item)->setBrush(QBrush(drawnLayerOf(drawnData, item).color));

    const QList<QGraphicsItem *> selection = selectedItems();
    pendingDetails.clear();
    for (QGraphicsItem *item : selection) {
        const Layer &layer = drawnLayerOf(drawnData, item);
        // Always from the stored colour, so repeated selection changes do not brighten further.
        layerItem(item)->setBrush(QBrush(layer.color.lighter()));
        pendingDetails = layerDetails(layer, drawnData.timeLabels, drawnData.timeHeader);
        QToolTip::showText(QCursor::pos(), pendingDetails, views().value(0));
    }
    previousSelection = selection;
}

void GraphScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    // Qt closes every tool tip on a button release (and on the focus change of a first click),
    // which would take the details of a layer away as soon as the click that selected it ends.
    if (!pendingDetails.isEmpty())
        QToolTip::showText(QCursor::pos(), std::exchange(pendingDetails, QString()),
                           views().value(0));
}

QString GraphScene::layerDetails(const Layer &layer, const QStringList &timeLabels,
                                 const QString &timeHeader)
{
    const int count = layer.values.size();
    const bool shortened = count > fullTableLimit;
    const QString timeColumn = timeLabels.isEmpty() ? QStringLiteral("Month") : timeHeader;
    QString text = layer.name + QLatin1String("\n\n") + timeColumn + QLatin1String("\t\tData\n");
    for (int i = 0; i < (shortened ? rowsAtEachEnd : count); ++i)
        text += detailRow(layer, i, timeLabels);
    if (shortened) {
        text += QStringLiteral("(%1 rows omitted)\n").arg(count - 2 * rowsAtEachEnd);
        for (int i = count - rowsAtEachEnd; i < count; ++i)
            text += detailRow(layer, i, timeLabels);
    }
    text += QLatin1String("\nTotal:\t\t") + formatValue(wholeAmount(layer.sum));
    return text;
}

QString GraphScene::formatValue(double v)
{
    // A single-precision sum that left the float range has no amount left, only its direction.
    if (std::isinf(v))
        return v > 0.0 ? QStringLiteral("$ > 3.4e38") : QStringLiteral("$ < -3.4e38");
    float c = float(v);
    QString suffix = QStringLiteral(" ");
    if (v > 1000000.0) {
        c = float(double(c) / 1000000.0);
        suffix = QStringLiteral("M");
    } else if (v > 1000.0) {
        c = float(double(c) / 1000.0);
        suffix = QStringLiteral("K");
    }
    return QStringLiteral("$ %1 %2").arg(double(c), 7, 'f', 3).arg(suffix);
}
