#pragma once

#include "model/layer.h"

#include <QList>

#include <vector>

class QStringList;

// Gathers the cells of a table into layers whose attributes are derived exactly as from a
// data file line by line, so the same data gives the same layers in either format.
class LayerCollector
{
public:
    LayerCollector(int count, int layerCount);

    // A cell at a time point; several cells of one layer at one time point add up.
    void addCell(int layer, int timePoint, float value);

    // names[i] names layer i, and no two are equal; ordered by name, as the data file loader
    // orders them.
    QList<Layer> layers(const QStringList &names) const;

private:
    int count;
    std::vector<float> values;
    std::vector<char> present;
};
