// Times a full redraw of a large data set on each baseline, with and without labels, and the
// rendering of the drawing into an export-sized image.
//
//     corvella_bench [layers [timePoints]]      (default 200 layers over 365 time points)

#include "model/dataset.h"
#include "strategies/graphlayouter.h"
#include "view/graphscene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Each layer rises and falls in a few bumps of its own width and height, so that the stack
// holds thick layers that take a label at once and thin ones that are searched in full.
Layer makeLayer(int number, int timePoints)
{
    Layer layer;
    layer.name = QStringLiteral("Series number %1").arg(number);
    layer.values.fill(0.0f, timePoints);
    for (int bump = 0; bump < 3; ++bump) {
        const double centre = (number * 37 + bump * 101) % timePoints;
        const double width = 4.0 + (number * 13 + bump * 29) % (timePoints / 3 + 1);
        // Heights spread over three orders of magnitude, as sizes of real series do.
        const double height = std::pow(10.0, ((number * 7 + bump * 3) % 60) / 20.0);
        for (int t = 0; t < timePoints; ++t) {
            const double x = (t - centre) / width;
            layer.values[t] += float(height * std::exp(-x * x));
        }
    }

    layer.firstIndex = -1;
    for (int t = 0; t < timePoints; ++t) {
        float &v = layer.values[t];
        if (v < 0.05f) {
            v = 0.0f;
            continue;
        }
        if (layer.firstIndex < 0)
            layer.firstIndex = t;
        layer.lastIndex = t;
        if (v > layer.maxValue) {
            layer.maxValue = v;
            layer.maxIndex = t;
        }
        layer.sum += v;
        if (t > 0)
            layer.volatility = std::max(layer.volatility, std::abs(v - layer.values.at(t - 1)));
    }
    return layer;
}

DataSet makeDataSet(int layers, int timePoints)
{
    DataSet data;
    data.count = timePoints;
    data.source = QStringLiteral("<benchmark>");
    for (int number = 0; number < layers; ++number)
        data.layers.append(makeLayer(number, timePoints));
    data.computeStatistics();
    return data;
}

double millisecondsOf(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

int labelCount(const GraphScene &scene)
{
    const QList<QGraphicsItem *> items = scene.items();
    return int(std::count_if(items.cbegin(), items.cend(), [](QGraphicsItem *item) {
        return qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item) != nullptr;
    }));
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    const int layers = arguments.value(1, QStringLiteral("200")).toInt();
    const int timePoints = arguments.value(2, QStringLiteral("365")).toInt();
    if (layers < 1 || timePoints < 2) {
        QTextStream(stderr) << "usage: corvella_bench [layers >= 1 [timePoints >= 2]]\n";
        return 2;
    }

    const DataSet data = makeDataSet(layers, timePoints);
    GraphScene scene;
    scene.setInterpolation(0);
    scene.setColors(Qt::yellow, Qt::red);

    QTextStream out(stdout);
    out << "Redraw of " << layers << " layers over " << timePoints
        << " time points, cubic outlines (ms)\n";
    out << QStringLiteral("%1%2%3%4\n")
                    .arg("baseline", -12)
                    .arg("no labels", 12)
                    .arg("labels", 12)
                    .arg("labelled", 12);
    for (GraphLayouter *layouter : scene.layouters()) {
        scene.setLayouter(layouter);
        DataSet drawn = data;
        scene.setLabeling(false);
        const double plain = millisecondsOf([&] { scene.redraw(drawn); });
        scene.setLabeling(true);
        const double labelled = millisecondsOf([&] { scene.redraw(drawn); });
        out << QStringLiteral("%1%2%3%4\n")
                        .arg(layouter->name(), -12)
                        .arg(plain, 12, 'f', 1)
                        .arg(labelled, 12, 'f', 1)
                        .arg(QStringLiteral("%1/%2").arg(labelCount(scene)).arg(layers), 12);
    }

    QImage image;
    const double rendering
            = millisecondsOf([&] { image = scene.renderToImage(1920, 1080, false); });
    out << "\nrenderToImage 1920 x 1080 of the last drawing: " << QString::number(rendering, 'f', 1)
        << " ms\n";
    return image.isNull() ? 1 : 0;
}
