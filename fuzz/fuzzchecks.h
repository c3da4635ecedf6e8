#pragma once

#include "model/dataset.h"
#include "tests/drawingchecks.h"

#include <QByteArray>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QTemporaryFile>
#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken promise is a crash to the fuzzer, which then keeps the input.
#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) { \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort(); \
        } \
    } while (false)

// The loader and the scene log every step; a fuzzer runs them millions of times.
inline void ignoreMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

// The loader reads files by name, so every input is written to the same temporary file.
inline QString asFile(const uint8_t *bytes, size_t size)
{
    static QTemporaryFile *file = [] {
        auto *created = new QTemporaryFile;
        FUZZ_CHECK(created->open());
        return created;
    }();
    FUZZ_CHECK(file->resize(0));
    FUZZ_CHECK(file->seek(0));
    FUZZ_CHECK(file->write(reinterpret_cast<const char *>(bytes), qint64(size)) == qint64(size));
    FUZZ_CHECK(file->flush());
    return file->fileName();
}

// What the layouters, sorters and colouriser rely on in every loaded data set.
inline void checkLoaded(const DataSet &data)
{
    FUZZ_CHECK(data.count >= 0);
    for (int k = 0; k < data.layers.size(); ++k) {
        const Layer &layer = data.layers.at(k);
        FUZZ_CHECK(layer.index == k);
        FUZZ_CHECK(layer.values.size() == data.count);
        FUZZ_CHECK(layer.firstIndex >= 0 && layer.firstIndex <= layer.lastIndex);
        FUZZ_CHECK(layer.lastIndex < data.count);
        FUZZ_CHECK(layer.maxIndex >= -1 && layer.maxIndex < data.count);
        for (float v : layer.values)
            FUZZ_CHECK(std::isfinite(v));
        FUZZ_CHECK(!std::isnan(layer.sum) && !std::isnan(layer.volatility));
    }
}

// No coordinate of the drawing may be infinite or not a number.
inline void checkDrawing(const QGraphicsScene &scene, const DataSet &drawn)
{
    FUZZ_CHECK(nonFiniteCoordinate(scene, drawn).isEmpty());
}
