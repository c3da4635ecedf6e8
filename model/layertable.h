#pragma once

#include "model/byteindex.h"
#include "model/layer.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <vector>

// The layers of a data file while it is read: found by the bytes of their names, one layer per
// decoded name, and given each value in the order of the file.
class LayerTable
{
public:
    // count: the number of time points, which every layer has values for. Layers beyond
    // maxLayers are counted but hold no values, so that a file too large is refused with the
    // number of its layers before they take the memory.
    LayerTable(int count, qint64 maxLayers);

    // Called before the first field of each line.
    void startLine();
    // The layer named by the UTF-8 bytes from begin to the first comma before limit, or to
    // limit; added at time point j when it is new.
    int find(const char *begin, const char *limit, int j);
    // The layer of a name that has been decoded already.
    int find(const QString &name, int j);
    // Value v of the field at time point j, with the attributes it changes.
    void add(int layer, int j, float v);
    // The layers in ascending order of their names, as QString compares them; called once, last.
    QVector<Layer> takeLayers();
    qint64 size() const { return qint64(hot.size()); }

private:
    // What every field touches of its layer, kept apart from the layer records and compact, so
    // that a file of many layers is not read from cache misses.
    struct Hot
    {
        float *values = nullptr;
        // The name's bytes as first read, or -1 for a layer first found by its decoded name.
        int key = -1;
        // The layer that followed this one on the last line naming both, for the next guess.
        int next = -1;
        // The attributes the values change, handed to the layer at the end.
        int lastIndex = 0;
        int maxIndex = -1;
        float maxValue = 0.0f;
        float sum = 0.0f;
        float volatility = 0.0f;
    };
    int create(QString name, int j);
    void indexNames();
    int follow(int layer);
    std::vector<int> orderByName() const;

    int count;
    qint64 maxLayers;
    // Where the layers beyond maxLayers write their values.
    std::vector<float> spare;
    // What else a layer record is made of, in the order the layers were found. The records
    // themselves are made only at the end, each once and in its place in name order.
    struct Found
    {
        QString name;
        QVector<float> values;
        int firstIndex = 0;
    };
    std::vector<Found> found;
    std::vector<Hot> hot;
    // The bytes of the names as read, and the layer each names.
    ByteIndex keys;
    std::vector<int> layerOfKey;
    // Only needed once a name is not plain ASCII: every earlier name was then read from its own
    // bytes, and ASCII bytes decode to a name of their own.
    bool namesIndexed = false;
    QHash<QString, int> byName;
    int previous = -1;
    int firstOfLine = -1;
};
