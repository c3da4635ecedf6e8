#pragma once

#include <QList>
#include <QMap>
#include <QVector>

#include "model/layer.h"

// Gathers the cells of a table into layers whose attributes are derived exactly as from a
// data file line by line, so the same data gives the same layers in either format.
class LayerCollector
{
public:
    explicit LayerCollector(int count);

    // A layer that exists even when no cell names it.
    void addLayer(const QString &name);
    // A cell at a time point; several cells of one layer at one time point add up.
    void addCell(const QString &name, int timePoint, float value);

    // Ordered by name, as the data file loader orders them.
    QList<Layer> layers() const;

private:
    struct Cells
    {
        QVector<float> values;
        QVector<bool> present;
    };

    int count;
    QMap<QString, Cells> cells;

    Cells &cellsOf(const QString &name);
};
