/*
 * Emits clicked() on each mouse press, without looking at the event.
 */
#include "app/clickablelabel.h"

ClickableLabel::ClickableLabel(QWidget *parent)
    : QLabel(parent)
{ }

void ClickableLabel::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}
