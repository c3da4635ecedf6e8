#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QVector>
#include <QtGlobal>

// One time series with the attributes derived from its values and the geometry and colour
// that the redraw pipeline gives it.
struct Layer
{
    QString name;
    QVector<float> values;
    QColor color;
    QPainterPath path;
    // The scene y of the outline's upper and lower edge at each time point of the layout.
    QVector<float> upperEdge;
    QVector<float> lowerEdge;
    // The time points the outline spans, from its first to its last (none while last < first).
    int outlineFirst = 0;
    int outlineLast = -1;
    QPointF labelPos;
    int firstIndex = 0;
    int lastIndex = 0;
    float volatility = 0.0f;
    float sum = 0.0f;
    float maxValue = 0.0f;
    int maxIndex = -1;
    int index = 0;
};

// Every member is relocatable in Qt 5 (QColor and QPainterPath only declare it so for binary
// compatibility of QList), so QVector moves records with memmove instead of copies.
Q_DECLARE_TYPEINFO(Layer, Q_RELOCATABLE_TYPE);
