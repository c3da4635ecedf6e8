#include "model/layertable.h"

#include "model/layervalues.h"
#include "model/utf8text.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
    const int guess = previous < 0 ? firstOfLine : entries[std::size_t(previous)]->next;
    if (guess >= 0) {
        const Entry &entry = *entries[std::size_t(guess)];
        const int size = entry.key.size();
        if (entry.keyed && size <= limit - begin && (begin + size == limit || begin[size] == ',')
            && std::memcmp(begin, entry.key.constData(), std::size_t(size)) == 0)
            return follow(guess);
    }
    const void *comma = std::memchr(begin, ',', std::size_t(limit - begin));
    const char *end = comma ? static_cast<const char *>(comma) : limit;
    const std::string_view bytes(begin, std::size_t(end - begin));
    const auto known = byBytes.find(bytes);
    if (known != byBytes.end())
        return follow(known->second);

    // Other bytes may decode to a known name, invalid sequences for example.
    const QString name = decodeUtf8Inside(begin, end);
    const auto named = byName.constFind(name);
    if (named != byName.constEnd()) {
        aliases.emplace_back(begin, int(end - begin));
        byBytes.emplace(std::string_view(aliases.back().constData(), bytes.size()), *named);
        return follow(*named);
    }
    const int layer = create(name, j);
    Entry &entry = *entries.back();
    entry.key = QByteArray(begin, int(end - begin));
    entry.keyed = true;
    byBytes.emplace(std::string_view(entry.key.constData(), bytes.size()), layer);
    return follow(layer);
}

int LayerTable::find(const QString &name, int j)
{
    const auto named = byName.constFind(name);
    return follow(named != byName.constEnd() ? *named : create(name, j));
}

int LayerTable::create(const QString &name, int j)
{
    entries.push_back(std::make_unique<Entry>());
    Entry &entry = *entries.back();
    entry.layer.name = name;
    entry.layer.firstIndex = j;
    entry.layer.lastIndex = count - 1;
    if (size() <= maxLayers) {
        entry.layer.values.fill(0.0f, count);
        entry.values = entry.layer.values.data();
    } else {
        spare.resize(std::size_t(count));
        entry.values = spare.data();
    }
    const int layer = int(entries.size()) - 1;
    byName.insert(name, layer);
    return layer;
}

int LayerTable::follow(int layer)
{
    if (previous < 0)
        firstOfLine = layer;
    else
        entries[std::size_t(previous)]->next = layer;
    previous = layer;
    return layer;
}

void LayerTable::add(int layer, int j, float v)
{
    Entry &entry = *entries[std::size_t(layer)];
    addLayerValue(entry.layer, entry.values, j, v);
}

QList<Layer> LayerTable::takeLayers()
{
    std::vector<const Layer *> order;
    order.reserve(entries.size());
    for (const auto &entry : entries)
        order.push_back(&entry->layer);
    // Files often name their layers in order already.
    const auto inNameOrder
            = [](const Layer *a, const Layer *b) { return precedesByName(a->name, b->name); };
    if (!std::is_sorted(order.begin(), order.end(), inNameOrder))
        std::sort(order.begin(), order.end(), inNameOrder);
    QList<Layer> layers;
    layers.reserve(int(order.size()));
    for (const Layer *layer : order)
        layers.append(*layer);
    entries.clear();
    byBytes.clear();
    aliases.clear();
    byName.clear();
    return layers;
}
