#include "bench/benchstages.h"
#include "bench/benchdata.h"

#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/loadreport.h"
#include "raster/pngencoding.h"
#include "strategies/graphlayouter.h"
#include "strategies/graphsorter.h"
#include "view/graphscene.h"
#include "view/graphview.h"
#include "view/tooltipsize.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QScrollBar>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <functional>

namespace {

// A stage that takes longer than this once is not repeated: the figure is clear enough, and the
// slow stages would otherwise take minutes.
constexpr double repeatLimitMs = 10000.0;

double medianMs(int runs, const std::function<void()> &run)
{
    QVector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.append(timer.nsecsElapsed() / 1e6);
        if (times.last() > repeatLimitMs)
            break;
    }
    std::sort(times.begin(), times.end());
    const int n = times.size();
    return n % 2 ? times.at(n / 2) : (times.at(n / 2 - 1) + times.at(n / 2)) / 2;
}

double peakMemoryMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The PNG file of image as an encoder writes it into a device.
QByteArray pngFile(const std::function<void(QIODevice &)> &encode)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    encode(buffer);
    return buffer.data();
}

// The options of the main window's first drawing, with the order and baseline made for streams.
void chooseStreamOptions(GraphScene &scene)
{
    scene.setColors(Qt::yellow, Qt::red);
    scene.setSorter(scene.sorters().at(2)); // Weighted
    scene.setSortAttribute(0);
    scene.setLayouter(scene.layouters().at(3)); // Stream
    scene.setInterpolation(0);                  // cubic
    scene.setColoring(0);
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop, as the window's would, until another paint has come; false when none
// comes within a minute.
bool waitForPaint(const PaintCounter &paints, int before)
{
    QElapsedTimer timer;
    timer.start();
    while (paints.count == before) {
        if (timer.hasExpired(60000))
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// A step of 100 px right, then left, and so on, in a view of 1600 x 1000 zoomed in around the
// drawing's centre, up to the end of the paint it causes. The zoom is four times the fitted
// scale or, for a drawing of taller proportions than the view, four times the scale at which it
// fills the view's width, so that every drawing can pan sideways.
double panStepMs(GraphScene &scene, int runs)
{
    GraphView view(&scene);
    view.resize(1600, 1000);
    view.show();
    view.fitScene();
    const double fillingWidth = view.viewport()->width() / scene.sceneRect().width();
    const double scale
            = qMin(4.0 * qMax(view.transform().m11(), fillingWidth), GraphView::maximumScale());
    view.setTransform(QTransform::fromScale(scale, scale));
    view.centerOn(scene.sceneRect().center());
    PaintCounter paints;
    view.viewport()->installEventFilter(&paints);
    // The whole view's first paint is not part of any step.
    if (!waitForPaint(paints, 0))
        return qQNaN();
    QScrollBar *bar = view.horizontalScrollBar();
    int step = 100;
    // Without a drawing to pan over, no step would ever paint.
    if (bar->value() + step > bar->maximum())
        return qQNaN();
    bool painted = true;
    const double ms = medianMs(runs, [&] {
        const int before = paints.count;
        bar->setValue(bar->value() + step);
        step = -step;
        painted = waitForPaint(paints, before) && painted;
    });
    return painted ? ms : qQNaN();
}

} // namespace

bool measureStages(const QString &fileName, const QStringList &stages, int runs, QTextStream &out)
{
    const auto report = [&](const QString &key, double figure) {
        out << key << '\t' << figure << '\n';
        out.flush();
    };

    DataLoader loader;
    DataSet data;
    // The tables first, so that the data file's load leaves what the later stages draw.
    for (const QString &stage : {BenchStage::loadLong, BenchStage::loadWide}) {
        const QString table = benchTableName(fileName, stage.mid(stage.indexOf('-') + 1));
        if (!stages.contains(stage) || !QFileInfo::exists(table))
            continue;
        LoadReport loadReport;
        const double ms = medianMs(runs, [&] {
            data = DataSet();
            loader.LoadFile(table, data, loadReport);
        });
        if (data.layers.isEmpty())
            return false;
        report(stage + QStringLiteral("-mb"), QFileInfo(table).size() / 1e6);
        report(stage, QFileInfo(table).size() / 1e6 / (ms / 1000.0));
    }
    const double loadMs = medianMs(runs, [&] {
        data = DataSet();
        loader.LoadData(fileName, data);
    });
    if (data.layers.isEmpty())
        return false;
    if (stages.contains(BenchStage::load))
        report(BenchStage::load, QFileInfo(fileName).size() / 1e6 / (loadMs / 1000.0));

    GraphScene scene;
    chooseStreamOptions(scene);
    // Timed up to the polishing the window's event loop does right after a redraw.
    const auto redraw = [&] {
        scene.redraw(data);
        scene.polishItems();
    };
    if (stages.contains(BenchStage::redrawPlain)) {
        scene.setLabeling(false);
        report(BenchStage::redrawPlain, medianMs(runs, redraw));
    }
    if (stages.contains(BenchStage::redrawLabelled)) {
        scene.setLabeling(true);
        report(BenchStage::redrawLabelled, medianMs(runs, redraw));
    }
    if (stages.contains(BenchStage::render)) {
        QImage image;
        // The first in the process also starts the threads and allocates their buffers.
        report(BenchStage::renderFirst,
               medianMs(1, [&] { image = scene.renderToImage(1920, 1080, false); }));
        report(BenchStage::render,
               medianMs(runs, [&] { image = scene.renderToImage(1920, 1080, false); }));
        // The last rendering encoded as the export encodes it, and as Qt's writer would.
        QByteArray file;
        report(BenchStage::pngByQt, medianMs(runs, [&] {
                   file = pngFile([&](QIODevice &d) { QImageWriter(&d, "png").write(image); });
               }));
        report(BenchStage::pngByQtSize, file.size() / 1024.0);
        report(BenchStage::png,
               medianMs(runs, [&] { file = pngFile([&](QIODevice &d) { writePng(image, d); }); }));
        report(BenchStage::pngSize, file.size() / 1024.0);
    }
    if (stages.contains(BenchStage::paint)) {
        GraphView view(&scene);
        view.resize(1600, 1000);
        view.show();
        view.fitScene();
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        report(BenchStage::paintFirst, medianMs(1, [&] { view.viewport()->render(&image); }));
        report(BenchStage::paint, medianMs(runs, [&] { view.viewport()->render(&image); }));
        // At each end of the zoom range, centred on the drawing.
        const QPointF centre = scene.sceneRect().center();
        const std::pair<QString, double> limits[]
                = {{BenchStage::paintZoomedIn, GraphView::maximumScale()},
                   {BenchStage::paintZoomedOut, view.minimumScale()}};
        for (const auto &[stage, scale] : limits) {
            if (!stages.contains(stage))
                continue;
            view.setTransform(QTransform::fromScale(scale, scale));
            view.centerOn(centre);
            report(stage, medianMs(runs, [&] { view.viewport()->render(&image); }));
        }
    }
    if (stages.contains(BenchStage::panStep))
        report(BenchStage::panStep, panStepMs(scene, runs));
    if (stages.contains(BenchStage::details)) {
        // As the tool tip of a click at its middle time point shows them on a 1080-pixel screen.
        const Layer &layer = data.layers.first();
        report(BenchStage::details, medianMs(runs, [&] {
                   const QString text = GraphScene::layerDetails(
                           layer, data.timeLabels, data.timeHeader, data.count / 2,
                           toolTipLinesWithin(1080), data.valueHeader);
                   Q_UNUSED(text)
               }));
    }
    report(BenchStage::peakMemory, peakMemoryMb());
    return true;
}
