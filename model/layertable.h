#pragma once

#include "model/layer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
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
    // The layers in ascending order of their names, as QString compares them.
    QList<Layer> takeLayers();
    qint64 size() const { return qint64(entries.size()); }

private:
    struct Entry
    {
        Layer layer;
        float *values = nullptr;
        // The name's bytes as first read; a layer first found by its decoded name has none.
        QByteArray key;
        bool keyed = false;
        // The layer that followed this one on the last line naming both, for the next guess.
        int next = -1;
    };

    int create(const QString &name, int j);
    int follow(int layer);

    int count;
    qint64 maxLayers;
    // Where the layers beyond maxLayers write their values.
    std::vector<float> spare;
    // Held by pointer: growing a vector of Layer records would copy them, since QPainterPath
    // cannot move, and the keys must stay in place for the views into them.
    std::vector<std::unique_ptr<Entry>> entries;
    std::unordered_map<std::string_view, int> byBytes;
    std::deque<QByteArray> aliases;
    QHash<QString, int> byName;
    int previous = -1;
    int firstOfLine = -1;
};
