/*
 * Cuts a data set down by keeping the layers with the largest sums and adding the others into one.
 * keptLayers marks by index which stay, so one pass in the given order either copies a layer or
 * adds its values to running sums. Those sums become a layer through addLayerValue, and
 * computeStatistics runs last, once that layer is in place.
 */
#include "model/largestlayers.h"

#include "model/dataset.h"
#include "model/layervalues.h"

#include <QSet>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

QString restName(const QVector<Layer> &layers)
{
    QSet<QString> names;
    for (const Layer &layer : layers)
        names.insert(layer.name);
    QString name = QStringLiteral("Other");
    if (!names.contains(name))
        return name;
    name = QStringLiteral("Other (rest)");
    for (int k = 2; names.contains(name); ++k)
        name = QStringLiteral("Other (rest %1)").arg(k);
    return name;
}

// Which layers stay: the limit largest sums, ties to the name that sorts first.
std::vector<bool> keptLayers(const QVector<Layer> &layers, int limit)
{
    std::vector<int> ranked(std::size_t(layers.size()));
    std::iota(ranked.begin(), ranked.end(), 0);
    std::partial_sort(ranked.begin(), ranked.begin() + limit, ranked.end(), [&](int a, int b) {
        const Layer &first = layers.at(a);
        const Layer &second = layers.at(b);
        if (first.sum != second.sum)
            return first.sum > second.sum;
        if (first.name != second.name)
            return first.name < second.name;
        // Equal sums and names still get a fixed order, so the choice is the same on each run.
        return a < b;
    });
    std::vector<bool> kept(ranked.size(), false);
    for (int i = 0; i < limit; ++i)
        kept[std::size_t(ranked[std::size_t(i)])] = true;
    return kept;
}

} // namespace

DataSet largestLayers(const DataSet &data, int limit)
{
    // Past this check limit is below the number of layers, which partial_sort needs and which
    // leaves at least one layer to merge.
    if (limit <= 0 || data.layers.size() <= limit)
        return data;

    const std::vector<bool> kept = keptLayers(data.layers, limit);
    DataSet reduced = data;
    // Not clear(), which would first copy the layers still shared with data.
    reduced.layers = QVector<Layer>();
    reduced.layers.reserve(limit + 1);
    reduced.drawOrder.clear();
    reduced.totals.clear();

    QVector<float> sums(data.count, 0.0f);
    Layer rest;
    rest.name = restName(data.layers);
    // Above any real index, so the first merged layer replaces it: onsets 7 and 3 give 3.
    rest.firstIndex = INT_MAX;
    for (int i = 0; i < data.layers.size(); ++i) {
        const Layer &layer = data.layers.at(i);
        if (kept[std::size_t(i)]) {
            reduced.layers.append(layer);
            continue;
        }
        rest.firstIndex = std::min(rest.firstIndex, layer.firstIndex);
        const float *values = layer.values.constData();
        float *sum = sums.data();
        for (int j = 0; j < data.count; ++j)
            sum[j] += values[j];
    }

    // No value read from data is infinite, and the drawing's scale relies on that.
    rest.values.fill(0.0f, data.count);
    rest.lastIndex = data.count - 1;
    for (int j = 0; j < data.count; ++j) {
        // Finite values can still add up to infinity: 3e38 twice becomes FLT_MAX, about 3.4e38.
        const float sum = std::isinf(sums.at(j)) ? std::copysign(FLT_MAX, sums.at(j)) : sums.at(j);
        addLayerValue(rest, rest.values.data(), j, sum);
    }

    // Gives the right place only if the layers of data ascend by name; with no greater name, rest
    // goes last.
    const auto after = std::find_if(reduced.layers.begin(), reduced.layers.end(),
                                    [&](const Layer &layer) { return rest.name < layer.name; });
    reduced.layers.insert(after, rest);
    reduced.computeStatistics();
    return reduced;
}
