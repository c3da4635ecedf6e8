/*
 * Compares data sets exactly: compareContent walks the layers in order through compareLayers, and
 * both turn floats into their bit patterns with floatBits before QCOMPARE sees them. The source
 * name, time labels and time header of a data set are not compared.
 */
#pragma once

#include "model/dataset.h"

#include <QtTest>

#include <cstring>

// Keeps the order of the layers, so comparing the result with a list of names checks their order
// too.
inline QStringList namesOf(const DataSet &data)
{
    QStringList names;
    for (const Layer &layer : data.layers)
        names.append(layer.name);
    return names;
}

// Floats compared by their bits, so that -0 and 0 differ and no tolerance hides a rounding.
inline quint32 floatBits(float value)
{
    quint32 bits = 0;
    // Copying the bytes keeps every bit, where a conversion would give the numeric value: 0.0f
    // becomes 0x00000000 and -0.0f becomes 0x80000000.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Element by element in the same order, so a different length still shows. NaNs with equal bits
// match, which == on floats would deny.
inline QVector<quint32> floatBits(const QVector<float> &values)
{
    QVector<quint32> bits;
    bits.reserve(values.size());
    for (const float value : values)
        bits.append(floatBits(value));
    return bits;
}

inline void compareLayers(const Layer &actual, const Layer &expected)
{
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(floatBits(actual.values), floatBits(expected.values));
    QCOMPARE(actual.color, expected.color);
    QCOMPARE(actual.path, expected.path);
    QCOMPARE(actual.labelPos, expected.labelPos);
    QCOMPARE(actual.firstIndex, expected.firstIndex);
    QCOMPARE(actual.lastIndex, expected.lastIndex);
    QCOMPARE(floatBits(actual.volatility), floatBits(expected.volatility));
    QCOMPARE(floatBits(actual.sum), floatBits(expected.sum));
    QCOMPARE(floatBits(actual.maxValue), floatBits(expected.maxValue));
    QCOMPARE(actual.maxIndex, expected.maxIndex);
    QCOMPARE(actual.index, expected.index);
}

// Everything a load writes: count, layers and the range fields.
inline void compareContent(const DataSet &actual, const DataSet &expected)
{
    QCOMPARE(actual.count, expected.count);
    QCOMPARE(actual.layers.size(), expected.layers.size());
    for (int i = 0; i < actual.layers.size(); ++i) {
        compareLayers(actual.layers.at(i), expected.layers.at(i));
        // Without this check a mismatch inside compareLayers would end only that call, and later
        // layers would still be compared.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(actual.minFirstIndex, expected.minFirstIndex);
    QCOMPARE(actual.maxFirstIndex, expected.maxFirstIndex);
    QCOMPARE(floatBits(actual.minVolatility), floatBits(expected.minVolatility));
    QCOMPARE(floatBits(actual.maxVolatility), floatBits(expected.maxVolatility));
    QCOMPARE(floatBits(actual.minSum), floatBits(expected.minSum));
    QCOMPARE(floatBits(actual.maxSum), floatBits(expected.maxSum));
}
