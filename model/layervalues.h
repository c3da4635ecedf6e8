#pragma once

#include "model/layer.h"

#include <cmath>

// Stores value v at time point j of a layer whose values start at `values`, and updates the
// attributes derived from it. Every reader calls it in time order, so the same data gives the
// same attributes from a data file and from a table. Attributes may also be gathered apart from
// the layer, in any record with members of the same names.
template<typename Attributes = Layer>
inline void addLayerValue(Attributes &layer, float *values, int j, float v)
{
    if (v > layer.maxValue) {
        layer.maxValue = v;
        layer.maxIndex = j;
    }
    if (v > 0.0f)
        layer.lastIndex = j;
    values[j] = v;
    layer.sum += v;
    if (j > 0) {
        const float d = std::abs(v - values[j - 1]);
        if (!(d < layer.volatility))
            layer.volatility = d;
    }
}
