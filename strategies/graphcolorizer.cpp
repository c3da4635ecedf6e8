#include "strategies/graphcolorizer.h"

#include "model/dataset.h"

#include <QtGlobal>

namespace {

// Where value lies between low and high, in single precision. An empty range has no
// position to offer, so it yields the begin colour; the bound keeps every channel in 0..255.
float position(float value, float low, float high)
{
    if (!(high > low))
        return 0.0f;
    const float t = (value - low) / (high - low);
    if (!(t > 0.0f))
        return 0.0f;
    return qMin(t, 1.0f);
}

int channel(int begin, int end, float t)
{
    return int(float(begin) * (1.0f - t) + float(end) * t);
}

} // namespace

GraphColorizer::GraphColorizer(QObject *parent)
    : QObject(parent)
{ }

void GraphColorizer::setColors(const QColor &begin, const QColor &end)
{
    if (begin.isValid())
        beginColor = begin;
    if (end.isValid())
        endColor = end;
}

void GraphColorizer::setTwoDColoring(bool on)
{
    twoDColoring = on;
}

void GraphColorizer::colorize(DataSet &data, int coloring)
{
    for (Layer *layer : qAsConst(data.drawOrder)) {
        float t = 0.0f;
        if (coloring == 0) {
            // Differences in 64 bits: the onsets are ints and their spread must not overflow.
            const qint64 spread = qint64(data.maxFirstIndex) - data.minFirstIndex;
            const qint64 offset = qint64(layer->firstIndex) - data.minFirstIndex;
            t = position(float(offset), 0.0f, float(spread));
        } else if (coloring == 1) {
            t = position(layer->volatility, data.minVolatility, data.maxVolatility);
        }

        int alpha = 255;
        if (twoDColoring && data.maxSum > data.minSum) {
            const int quantised = int(position(layer->sum, data.minSum, data.maxSum) * 255.0f);
            alpha = int(float(quantised) / 255.0f * 128.0f + 127.0f);
        }

        layer->color = QColor(channel(beginColor.red(), endColor.red(), t),
                              channel(beginColor.green(), endColor.green(), t),
                              channel(beginColor.blue(), endColor.blue(), t), alpha);
    }
}
