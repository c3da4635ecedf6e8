#pragma once

#include "model/layer.h"

#include <QStringList>
#include <QVector>

#include <vector>

// Gathers the cells of a table into layers whose attributes are derived exactly as from a
// data file line by line, so the same data gives the same layers in either format.
class LayerCollector
{
public:
    // A cell at a time point; several cells of one layer at one time point add up, in the order
    // they were added.
    struct Cell
    {
        int timePoint;
        int layer;
        float value;
    };

    // names[i] names layer i, and no two are equal; the layers have count time points. Ordered
    // by name, as the data file loader orders them; inOrder tells that the names ascend already.
    // The names move into the layers.
    static QVector<Layer> layers(QStringList names, int count, const std::vector<Cell> &cells,
                                 bool inOrder);
};
