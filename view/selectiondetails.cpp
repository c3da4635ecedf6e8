#include "view/graphitem.h"
#include "view/graphscene.h"
#include "view/tablevaluetext.h"
#include "view/tooltipsize.h"

#include <QBrush>
#include <QCursor>
#include <QDate>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// A list that does not fit shows, besides its rows, one line above them and one below that
// count the rows left out; with the name, the header, the total and two empty lines, that is
// seven lines around the rows.
constexpr int linesAroundRows = 7;
// A full list: the same without the two counts.
constexpr int linesAroundAllRows = 5;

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

// A table's values are shown as numbers, a data file's as amounts of dollars.
QString valueText(double value, bool table)
{
    return table ? tableValueText(value) : GraphScene::formatValue(wholeAmount(float(value)));
}

// Time points are months unless the data named them, as tables do.
QString detailRow(const Layer &layer, int timePoint, const QStringList &timeLabels)
{
    const bool table = !timeLabels.isEmpty();
    return (table ? timeLabels.value(timePoint) : monthLabel(timePoint)) + QLatin1String("\t\t")
            + valueText(layer.values.at(timePoint), table) + QLatin1Char('\n');
}

QString leftOutRows(int count, const char *side)
{
    return QStringLiteral("(%1 %2 %3)\n")
            .arg(count)
            .arg(QLatin1String(side))
            .arg(count == 1 ? QLatin1String("row") : QLatin1String("rows"));
}

// The screen's height that a tool tip at the pointer may take.
int availableHeightAt(const QPoint &globalPos, const QWidget *view)
{
    const QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen && view)
        screen = view->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : INT_MAX;
}

} // namespace

void GraphScene::onSelectionChanged()
{
    for (QGraphicsItem *item : qAsConst(previousSelection))
        layerItem(item)->setBrush(QBrush(drawnLayerOf(drawnData, item).color));

    const QList<QGraphicsItem *> selection = selectedItems();
    pendingDetails.clear();
    QWidget *view = views().value(0);
    const QPoint pointer = QCursor::pos();
    const int lines
            = selection.isEmpty() ? 0 : toolTipLinesWithin(availableHeightAt(pointer, view));
    for (QGraphicsItem *item : selection) {
        const Layer &layer = drawnLayerOf(drawnData, item);
        // Always from the stored colour, so repeated selection changes do not brighten further.
        layerItem(item)->setBrush(QBrush(layer.color.lighter()));
        pendingDetails = layerDetails(layer, drawnData.timeLabels, drawnData.timeHeader,
                                      clickedTimePoint, lines, drawnData.valueHeader);
        QToolTip::showText(pointer, pendingDetails, view);
    }
    previousSelection = selection;
}

int GraphScene::timePointAt(double x) const
{
    if (drawnData.count <= 0 || !(timeStep > 0.0))
        return -1;
    return int(std::clamp(std::round(x / timeStep), 0.0, double(drawnData.count - 1)));
}

void GraphScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The view clears the selection of a click and the item selects itself again, both on the
    // release: the details still belong to the click.
    QGraphicsScene::mouseReleaseEvent(event);
    clickedTimePoint = -1;
    // Qt closes every tool tip on a button release (and on the focus change of a first click),
    // which would take the details of a layer away as soon as the click that selected it ends.
    if (!pendingDetails.isEmpty())
        QToolTip::showText(QCursor::pos(), std::exchange(pendingDetails, QString()),
                           views().value(0));
}

QString GraphScene::layerDetails(const Layer &layer, const QStringList &timeLabels,
                                 const QString &timeHeader, int clicked, int lines,
                                 const QString &valueHeader)
{
    const int count = layer.values.size();
    const bool all = count + linesAroundAllRows <= lines || count <= 1;
    int first = 0;
    int shown = count;
    if (!all) {
        shown = std::clamp(lines - linesAroundRows, 1, count - 1);
        const int centre = clicked >= 0 ? clicked : std::clamp(layer.maxIndex, 0, count - 1);
        first = std::clamp(centre - (shown - 1) / 2, 0, count - shown);
    }

    const bool table = !timeLabels.isEmpty();
    const QString timeColumn = table ? timeHeader : QStringLiteral("Month");
    const QString valueColumn = !table ? QStringLiteral("Data")
            : valueHeader.isEmpty()    ? QStringLiteral("Value")
                                       : valueHeader;
    QString text = layer.name + QLatin1String("\n\n") + timeColumn + QLatin1String("\t\t")
            + valueColumn + QLatin1Char('\n');
    if (!all)
        text += leftOutRows(first, "earlier");
    for (int i = first; i < first + shown; ++i) {
        if (!all && i == clicked)
            text += QStringLiteral("\u25b8 ");
        text += detailRow(layer, i, timeLabels);
    }
    if (!all)
        text += leftOutRows(count - first - shown, "later");
    text += QLatin1String("\nTotal:\t\t") + valueText(layer.sum, table);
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
