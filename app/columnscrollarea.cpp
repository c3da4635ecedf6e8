/*
 * Asks the layout for a width that fits the column, the frame and a visible scroll bar. Both size
 * hints take it from columnWidth(), so only the height can give way.
 */
#include "app/columnscrollarea.h"

#include <QScrollBar>

ColumnScrollArea::ColumnScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    // The scroll bar shows exactly while its range is not empty, and it needs room of its own.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
}

QSize ColumnScrollArea::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const int height = widget() ? widget()->sizeHint().height() : 0;
    return QSize(columnWidth(), height + frame);
}

QSize ColumnScrollArea::minimumSizeHint() const
{
    return QSize(columnWidth(), QScrollArea::minimumSizeHint().height());
}

int ColumnScrollArea::columnWidth() const
{
    const QScrollBar *bar = verticalScrollBar();
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    // Under the as-needed policy a range of 0 to 0 adds nothing. With a range of 0 to 120, a
    // column of 200, a frame of 1 and a bar of 14 give 216.
    const bool barShown = policy == Qt::ScrollBarAlwaysOn
            || (policy == Qt::ScrollBarAsNeeded && bar->minimum() < bar->maximum());
    const int width = widget() ? widget()->sizeHint().width() : 0;
    return width + 2 * frameWidth() + (barShown ? bar->sizeHint().width() : 0);
}
