#pragma once

#include "strategies/inamedobject.h"

#include <QObject>
#include <QVector>

class QPainterPath;
struct DataSet;

// Stacks the layers of a data set on a baseline that the concrete strategy computes, and gives
// every layer its outline and label anchor.
class GraphLayouter : public QObject, public INamedObject
{
    Q_OBJECT
    Q_INTERFACES(INamedObject)

public:
    explicit GraphLayouter(QObject *parent = nullptr);

    void layout(DataSet &data, int interpolation, double xStep, double yScale);
    static void addSegment(QPainterPath &path, int interpolation, double &prevX, double &prevY,
                           double x, double y, double xStep, double yScale);
    // The same in scene units, from the path's current point (at height fromY) to (toX, toY);
    // middleX: the scene x halfway between the two time points.
    static void addSceneSegment(QPainterPath &path, int interpolation, double middleX, double fromY,
                                double toX, double toY);

    // Fills baseline with count entries: the lower edge of the bottom layer, in data units.
    virtual void computeBaseline(DataSet &data, QVector<double> &baseline) = 0;
};
