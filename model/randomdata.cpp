/*
 * Fills a data set with 20 made-up layers of 12 time points each. Each layer gets its values as a
 * sum of random bumps, has small sums cut to zero, and takes its attributes from what is left. The
 * new layers replace the old ones, and the statistics are computed last, once count and layers are
 * set. Every number comes from rand, so its global state decides the result.
 */
#include "model/dataset.h"
#include "model/fileloader.h"

#include <cmath>
#include <cstdlib>

namespace {

const int timePoints = 12;
const int layerCount = 20;
const float threshold = 100000.0f;

// The formulas expect draws over 0..32767, while glibc's rand reaches 2147483647.
float draw()
{
    // Both ends can occur: a remainder of 32767 gives exactly 1.
    return float(rand() % 32768) / 32767.0f;
}

} // namespace

void DataLoader::GenerateRandomData(DataSet &data)
{
    data.count = timePoints;
    QVector<Layer> layers;
    layers.reserve(layerCount);
    for (int i = 0; i < layerCount; ++i) {
        Layer layer;
        layer.name = QStringLiteral("Layer #%1").arg(i);
        GenerateRandomLayer(layer);
        layers.append(layer);
    }
    data.source = QStringLiteral("<random data>");
    data.timeLabels.clear();
    data.timeHeader.clear();
    data.valueHeader.clear();
    data.layers = layers;
    data.computeStatistics();
}

// A sum of a few Gaussian bumps with the small values cut to zero; drawn again until some value
// survives the cut.
void DataLoader::GenerateRandomLayer(Layer &layer)
{
    do {
        layer.values.fill(0.0f, timePoints);
        layer.volatility = 0.0f;
        layer.sum = 0.0f;
        layer.maxValue = 0.0f;
        layer.maxIndex = -1;
        layer.firstIndex = -1;
        layer.lastIndex = timePoints - 1;

        // Gives 3 to 5 bumps: a draw of 0 makes int(0.5) + 3 = 3, a draw of 1 makes int(2.5) + 3 =
        // 5.
        const int bumps = int(draw() * 2.0f + 0.5f) + 3;
        for (int b = 0; b < bumps; ++b) {
            const float amplitude = draw() * 20.0f * 1000000.0f;
            // Ranges from -0.5 to 1.5 while time points span 0 to 11/12, so a peak may lie outside
            // and add only its flank.
            const float centre = draw() * 2.0f - 0.5f;
            const float width = draw() / 10.0f;
            if (width == 0.0f)
                continue; // infinitely narrow: adds nothing at any time point
            for (int j = 0; j < timePoints; ++j) {
                const double x = (j / double(timePoints) - centre) / width;
                layer.values[j] = float(layer.values.at(j) + std::exp(-(x * x)) * amplitude);
            }
        }

        for (int i = 0; i < timePoints; ++i) {
            const float v = layer.values.at(i);
            if (v < threshold) {
                // Written in place, so a following value that survives measures its difference
                // from zero.
                layer.values[i] = 0.0f;
                continue;
            }
            if (layer.firstIndex == -1)
                layer.firstIndex = i;
            if (v > layer.maxValue) {
                layer.maxValue = v;
                layer.maxIndex = i;
            }
            layer.sum += v;
            if (i > 0) {
                const float d = std::abs(v - layer.values.at(i - 1));
                if (!(d < layer.volatility))
                    layer.volatility = d;
            }
            layer.lastIndex = i;
        }
    } while (layer.firstIndex == -1);
}
