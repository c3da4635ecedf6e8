/*
 * Checks inside a Qt Test function that two data sets hold the same content, with compareContent
 * passing each pair of layers to compareLayers. QCOMPARE treats single floats such as sum as equal
 * when they are nearly so, and a difference in the last bits passes.
 */
#pragma once

#include "model/dataset.h"

#include <QtTest>

// Field by field, so that a failure names the field that differs.
inline void compareLayers(const Layer &actual, const Layer &expected)
{
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.values, expected.values);
    QCOMPARE(actual.color, expected.color);
    QCOMPARE(actual.path, expected.path);
    QCOMPARE(actual.labelPos, expected.labelPos);
    QCOMPARE(actual.firstIndex, expected.firstIndex);
    QCOMPARE(actual.lastIndex, expected.lastIndex);
    QCOMPARE(actual.volatility, expected.volatility);
    QCOMPARE(actual.sum, expected.sum);
    QCOMPARE(actual.maxValue, expected.maxValue);
    QCOMPARE(actual.maxIndex, expected.maxIndex);
    QCOMPARE(actual.index, expected.index);
}

// Everything a load writes: count, layers and the range fields.
inline void compareContent(const DataSet &actual, const DataSet &expected)
{
    QCOMPARE(actual.count, expected.count);
    // A failure here returns before the loop, which would otherwise index past the end of a
    // shorter expected list.
    QCOMPARE(actual.layers.size(), expected.layers.size());
    for (int i = 0; i < actual.layers.size(); ++i) {
        compareLayers(actual.layers.at(i), expected.layers.at(i));
        // A failed QCOMPARE returns from compareLayers alone, so the loop has to stop itself or it
        // would go on to the next layers.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(actual.minFirstIndex, expected.minFirstIndex);
    QCOMPARE(actual.maxFirstIndex, expected.maxFirstIndex);
    QCOMPARE(actual.minVolatility, expected.minVolatility);
    QCOMPARE(actual.maxVolatility, expected.maxVolatility);
    QCOMPARE(actual.minSum, expected.minSum);
    QCOMPARE(actual.maxSum, expected.maxSum);
}
