#pragma once

// How close a bitmap of the drawing comes to the drawing itself. The yardstick is Qt's
// antialiased painting of plain path items at four times the width and height, every four by
// four block of pixels averaged: sixteen samples per pixel, where Qt's own 1x painting blends
// one layer at a time with fractional coverage and lets the ground show through every shared
// edge.

#include "viewtesthelpers.h"

#include "view/graphscene.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStyleOptionGraphicsItem>
#include <QTransform>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

// Runs of limited length with values that wander, as real series do: thick and thin layers,
// long plateaus of equal values and steep steps.
inline QVector<Series> randomSeries(unsigned seed, int layers, int timePoints)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(1, timePoints);
    std::uniform_real_distribution<double> level(1.0, 100.0);
    std::uniform_real_distribution<double> change(0.6, 1.5);
    QVector<Series> series;
    for (int i = 0; i < layers; ++i) {
        QVector<float> values(timePoints, 0.0f);
        const int run = length(random);
        const int start = std::uniform_int_distribution<int>(0, timePoints - run)(random);
        double v = level(random);
        for (int t = start; t < start + run; ++t) {
            if (random() % 4 != 0)
                v *= change(random);
            values[t] = float(v);
        }
        series.append({QStringLiteral("Series %1").arg(i), values});
    }
    return series;
}

inline DataSet randomDataSet(unsigned seed, int layers, int timePoints)
{
    return makeDataSet(randomSeries(seed, layers, timePoints));
}

// Many layers as the benchmark makes them: each one run over up to 80 % of the time axis that
// rises and falls, with noise, to a peak drawn evenly over the given orders of magnitude, so
// that the few highest make most of the height and the rest are thin. The first layer spans
// the whole axis, so that no time point is empty.
inline DataSet denseDataSet(unsigned seed, int layers, int timePoints, int decades)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QVector<Series> series;
    for (int i = 0; i < layers; ++i) {
        int length = timePoints;
        int first = 0;
        if (i > 0) {
            length = 1 + int(unit(random) * 0.8 * timePoints);
            first = std::uniform_int_distribution<int>(0, timePoints - length)(random);
        }
        const double peak = std::pow(10.0, unit(random) * decades);
        QVector<float> values(timePoints, 0.0f);
        for (int t = 0; t < length; ++t) {
            const double shape = std::sin(M_PI * (t + 0.5) / length);
            values[first + t] = float(peak * shape * (0.8 + 0.4 * unit(random)));
        }
        series.append({QStringLiteral("Series %1").arg(i), values});
    }
    return makeDataSet(series);
}

// Values a data file could not read count as -1. Every third layer gets a few of them inside
// its run and is scaled down to a few units, so that the -1 is a large part of it: where it
// lies, the layer's edges cross each other and overlap the neighbour.
inline DataSet randomDataSetWithMinusOnes(unsigned seed, int layers, int timePoints)
{
    QVector<Series> series = randomSeries(seed, layers, timePoints);
    std::mt19937 random(seed + 1);
    for (int i = 0; i < series.size(); i += 3) {
        QVector<float> &values = series[i].second;
        for (float &v : values) {
            if (v == 0.0f)
                continue;
            v = random() % 3 == 0 ? -1.0f : v / 20.0f;
        }
    }
    return makeDataSet(series);
}

inline int minusOnes(const DataSet &data)
{
    int count = 0;
    for (const Layer &layer : data.layers)
        count += int(std::count(layer.values.begin(), layer.values.end(), -1.0f));
    return count;
}

// Labels off: they are painted on top of all layers by their own means, so they would only
// blur what is measured here.
inline void drawUnlabelled(GraphScene &scene, DataSet &data, int baseline, int interpolation,
                           bool twoDColoring = false)
{
    scene.setLabeling(false);
    scene.setTwoDColoring(twoDColoring);
    scene.setInterpolation(interpolation);
    scene.setColors(Qt::yellow, Qt::red);
    scene.setLayouter(scene.layouters().at(baseline));
    scene.setSorter(scene.sorters().at(baseline % 3));
    scene.redraw(data);
}

// The layers as plain path items of the same geometry, pens and brushes. Labels are left out.
inline void copyLayersAsPlainItems(const QGraphicsScene &scene, QGraphicsScene &plain)
{
    plain.setSceneRect(scene.sceneRect());
    for (QGraphicsItem *item : scene.items(Qt::AscendingOrder)) {
        if (auto *layer = dynamic_cast<QGraphicsPathItem *>(item)) {
            auto *copy = plain.addPath(layer->path(), layer->pen(), layer->brush());
            copy->setPos(layer->pos());
        }
    }
}

// Where QGraphicsScene::render puts the scene rectangle in an image of this size: scaled to
// it, at its top left corner.
inline QTransform exportTransform(const QRectF &sceneRect, const QSize &size, bool keepAspect)
{
    double xScale = size.width() / sceneRect.width();
    double yScale = size.height() / sceneRect.height();
    if (keepAspect)
        xScale = yScale = std::min(xScale, yScale);
    return QTransform::fromTranslate(-sceneRect.left(), -sceneRect.top())
            * QTransform::fromScale(xScale, yScale);
}

// The items painted one by one by Qt's antialiased raster painter, as QGraphicsScene::render
// paints them, at factor times the size with every coordinate and pen scaled alike.
inline QImage qtPainting(const QGraphicsScene &plain, const QSize &size,
                         const QTransform &sceneToImage, const QColor &background, int factor)
{
    QImage image(size * factor, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // As QGraphicsScene::render clips to its target. Though it cuts nothing here, Qt paints
    // thin strokes a few levels differently under a clip.
    painter.setClipRect(image.rect());
    const QTransform toImage = sceneToImage * QTransform::fromScale(factor, factor);
    for (QGraphicsItem *item : plain.items(Qt::AscendingOrder)) {
        QStyleOptionGraphicsItem option;
        option.exposedRect = item->boundingRect();
        painter.setTransform(item->sceneTransform() * toImage);
        item->paint(&painter, &option, nullptr);
    }
    return image;
}

// Each factor by factor block of premultiplied pixels averaged, rounded to nearest.
inline QImage downsampled(const QImage &large, int factor)
{
    const QImage source = large.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage image(source.width() / factor, source.height() / factor,
                 QImage::Format_ARGB32_Premultiplied);
    const int samples = factor * factor;
    std::vector<int> sums(size_t(image.width()) * 4);
    for (int y = 0; y < image.height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = y * factor; sy < (y + 1) * factor; ++sy) {
            const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
            for (int x = 0; x < image.width() * factor; ++x) {
                const QRgb p = row[x];
                int *sum = &sums[size_t(x / factor) * 4];
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
                sum[3] += qAlpha(p);
            }
        }
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int *sum = &sums[size_t(x) * 4];
            const auto mean = [&](int i) { return (sum[i] + samples / 2) / samples; };
            out[x] = qRgba(mean(0), mean(1), mean(2), mean(3));
        }
    }
    return image;
}

constexpr int ReferenceFactor = 4;

// The yardstick: sixteen samples per pixel.
inline QImage referencePainting(const QGraphicsScene &plain, const QSize &size,
                                const QTransform &sceneToImage, const QColor &background)
{
    return downsampled(qtPainting(plain, size, sceneToImage, background, ReferenceFactor),
                       ReferenceFactor);
}

// How far an image lies from another, premultiplied, as the pixels show over any ground: the
// colour of a pixel that an edge covers only faintly is not seen. Kept in whole counts, so
// that two measurements compare exactly.
struct Accuracy
{
    qint64 pixels = 0;
    // Summed over every channel of every pixel, in levels.
    qint64 totalDifference = 0;
    // Pixels one of whose channels differs by more than 32, and by more than 64 levels.
    qint64 beyond32 = 0;
    qint64 beyond64 = 0;
    int largest = 0;

    double meanDifference() const
    {
        return pixels ? double(totalDifference) / double(pixels * 4) : 0.0;
    }
    double percentBeyond32() const { return pixels ? 100.0 * double(beyond32) / pixels : 0.0; }
    double percentBeyond64() const { return pixels ? 100.0 * double(beyond64) / pixels : 0.0; }
    QString figures() const
    {
        return QStringLiteral("mean %1 levels, %2 % beyond 32, %3 % beyond 64")
                .arg(meanDifference(), 0, 'f', 3)
                .arg(percentBeyond32(), 0, 'f', 3)
                .arg(percentBeyond64(), 0, 'f', 3);
    }
};

inline Accuracy accuracy(const QImage &image, const QImage &reference)
{
    const QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Accuracy result;
    if (a.size() != b.size())
        return result;
    result.pixels = qint64(a.width()) * a.height();
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = rowA[x];
            const QRgb q = rowB[x];
            const int channels[] = {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))};
            const int largest = *std::max_element(std::begin(channels), std::end(channels));
            result.totalDifference += channels[0] + channels[1] + channels[2] + channels[3];
            result.beyond32 += largest > 32;
            result.beyond64 += largest > 64;
            result.largest = std::max(result.largest, largest);
        }
    }
    return result;
}

inline int coveredPixels(const QImage &image, const QColor &background)
{
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb ground = qPremultiply(background.rgba());
    int covered = 0;
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        covered += int(std::count_if(row, row + premultiplied.width(),
                                     [&](QRgb p) { return p != ground; }));
    }
    return covered;
}

// Fails the running test unless the candidate lies as close to the reference as Qt's 1x
// painting (or another painting) does: no larger mean difference, and no more than 0.1
// percentage point more pixels beyond 32 or 64 levels. The caller returns when
// QTest::currentTestFailed().
inline void checkAtLeastAsClose(const Accuracy &candidate, const Accuracy &qt, const char *what,
                                const char *other = "Qt 1x")
{
    const QString figures = QStringLiteral("%1: %2; %3: %4")
                                    .arg(QLatin1String(what), candidate.figures(),
                                         QLatin1String(other), qt.figures());
    QCOMPARE(candidate.pixels, qt.pixels);
    QVERIFY2(candidate.totalDifference <= qt.totalDifference, qPrintable(figures));
    QVERIFY2(candidate.beyond32 * 1000 <= qt.beyond32 * 1000 + qt.pixels, qPrintable(figures));
    QVERIFY2(candidate.beyond64 * 1000 <= qt.beyond64 * 1000 + qt.pixels, qPrintable(figures));
}
