#include "model/layertable.h"

#include "model/layervalues.h"
#include "model/nameorder.h"
#include "model/utf8text.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace {

bool isAscii(const char *begin, const char *end)
{
    // A high bit set in any byte survives the OR, so one test after the loop is enough.
    unsigned char any = 0;
    for (const char *c = begin; c != end; ++c)
        any |= static_cast<unsigned char>(*c);
    return any < 0x80;
}

} // namespace

LayerTable::LayerTable(int count, qint64 maxLayers)
    : count(count)
    , maxLayers(maxLayers)
{ }

void LayerTable::startLine()
{
    previous = -1;
}

int LayerTable::find(const char *begin, const char *limit, int j)
{
    // Files tend to name their layers in the same order on every line. A name holds no comma, so
    // a known name followed by one, or by the limit, is the whole name.
    const int guess = previous < 0 ? firstOfLine : hot[std::size_t(previous)].next;
    if (guess >= 0 && hot[std::size_t(guess)].key >= 0) {
        const std::string_view name = keys.bytesOf(hot[std::size_t(guess)].key);
        const std::size_t size = name.size();
        if (size <= std::size_t(limit - begin) && (begin + size == limit || begin[size] == ',')
            && name == std::string_view(begin, size))
            return follow(guess);
    }
    const void *comma = std::memchr(begin, ',', std::size_t(limit - begin));
    const char *end = comma ? static_cast<const char *>(comma) : limit;
    const std::string_view bytes(begin, std::size_t(end - begin));
    // ASCII bytes decode to a name of their own, which is new where the bytes are.
    const bool plain = !namesIndexed && isAscii(begin, end);
    if (plain && keys.beyondAll(bytes)) {
        const int layer = create(QString::fromLatin1(begin, int(bytes.size())), j);
        hot.back().key = keys.append(bytes);
        layerOfKey.push_back(layer);
        return follow(layer);
    }
    const quint32 hash = ByteIndex::hash(bytes);
    const int known = keys.find(bytes, hash);
    if (known >= 0)
        return follow(layerOfKey[std::size_t(known)]);

    // Other bytes may decode to a known name, invalid sequences for example.
    if (!plain)
        indexNames();
    QString name
            = plain ? QString::fromLatin1(begin, int(bytes.size())) : decodeUtf8Inside(begin, end);
    int layer = plain ? -1 : byName.value(name, -1);
    if (layer < 0) {
        layer = create(std::move(name), j);
        hot.back().key = keys.size();
    }
    keys.add(bytes, hash);
    layerOfKey.push_back(layer);
    return follow(layer);
}

// Stores no key, so the same name met later as bytes misses once, is found through byName and gets
// its key then.
int LayerTable::find(const QString &name, int j)
{
    indexNames();
    const auto named = byName.constFind(name);
    return follow(named != byName.constEnd() ? *named : create(name, j));
}

int LayerTable::create(QString name, int j)
{
    const int layer = int(hot.size());
    Hot h;
    h.lastIndex = count - 1;
    QVector<float> values;
    // Layers beyond the limit are only counted: the load is refused once the file is read.
    if (layer < maxLayers) {
        values = QVector<float>(count);
        h.values = values.data();
    } else {
        spare.resize(std::size_t(count));
        h.values = spare.data();
    }
    hot.push_back(h);
    found.push_back(Found {std::move(name), std::move(values), j});
    if (namesIndexed)
        byName.insert(found.back().name, layer);
    return layer;
}

void LayerTable::indexNames()
{
    if (namesIndexed)
        return;
    namesIndexed = true;
    byName.reserve(int(hot.size()));
    for (int layer = 0; layer < int(hot.size()); ++layer)
        byName.insert(found[std::size_t(layer)].name, layer);
}

// Records the order for the next line's guess. After a line naming A, B, C and one naming A, C,
// the guess after A is C.
int LayerTable::follow(int layer)
{
    if (previous < 0)
        firstOfLine = layer;
    else
        hot[std::size_t(previous)].next = layer;
    previous = layer;
    return layer;
}

// A layer found at time point j holds zeros before it, so a first value of 5 at j > 0 counts as a
// change of 5.
void LayerTable::add(int layer, int j, float v)
{
    Hot &h = hot[std::size_t(layer)];
    addLayerValue(h, h.values, j, v);
}

std::vector<int> LayerTable::orderByName() const
{
    const int size = int(hot.size());
    if (namesIndexed)
        return ::orderByName(size,
                             [this](int layer) { return unitsOf(found[std::size_t(layer)].name); });
    // Every name is then its own ASCII key, whose bytes sort as its code units do.
    return ::orderByName(size,
                         [this](int layer) { return keys.bytesOf(hot[std::size_t(layer)].key); });
}

QVector<Layer> LayerTable::takeLayers()
{
    const std::vector<int> order = orderByName();
    QVector<Layer> layers(int(order.size()));
    Layer *layer = layers.data();
    for (const int index : order) {
        Found &f = found[std::size_t(index)];
        const Hot &h = hot[std::size_t(index)];
        layer->name = std::move(f.name);
        layer->values = std::move(f.values);
        layer->firstIndex = f.firstIndex;
        layer->lastIndex = h.lastIndex;
        layer->maxIndex = h.maxIndex;
        layer->maxValue = h.maxValue;
        layer->sum = h.sum;
        layer->volatility = h.volatility;
        ++layer;
    }
    found.clear();
    hot.clear();
    return layers;
}
