#pragma once

#include <QString>
#include <QStringList>

// Appends text to the list and leaves it null. QList copies what it appends, and each copy costs
// the text's reference count an atomic step up and, as the original goes, one down again.
inline void appendMoved(QStringList &list, QString &&text)
{
    list.append(QString());
    list.last().swap(text);
}
