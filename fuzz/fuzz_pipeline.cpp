// The whole pipeline on a small file: the first bytes choose the options, the rest is the file,
// which is loaded, drawn with labels, fitted into a view, selected and rendered.

#include "fuzzchecks.h"
#include "model/fileloader.h"
#include "view/graphitem.h"
#include "view/graphscene.h"
#include "view/graphview.h"

#include <QApplication>
#include <QImage>

namespace {

// One byte for each index from bytes[0] to bytes[5] read below; the file's own bytes start at
// index 6.
constexpr size_t optionBytes = 6;
constexpr size_t largestInput = 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Has to come before the QApplication, whose constructor picks the platform plugin; this one
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    qInstallMessageHandler(ignoreMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < optionBytes || size > largestInput)
        return 0;

    static const DataLoader loader;
    DataSet data;
    if (!loader.LoadData(asFile(bytes + optionBytes, size - optionBytes), data))
        return 0;
    checkLoaded(data);

    GraphScene scene;
    scene.setLayouter(scene.layouters().at(bytes[0] % 4));
    // Four choices for three sorters: 0 means none, 1 to 3 select index 0 to 2. A byte of 7 gives
    // 3, hence the sorter at index 2.
    const int sorting = bytes[1] % 4;
    scene.setSorter(sorting == 0 ? nullptr : scene.sorters().at(sorting - 1));
    scene.setSortAttribute(bytes[2] % 4);
    scene.setInterpolation(bytes[3] % 2);
    scene.setColoring(bytes[4] % 2);
    // Byte 5 serves two options: bit 0 here, bit 1 as the last argument of renderToImage, so 3
    // turns both on.
    scene.setTwoDColoring(bytes[5] & 1);
    scene.setLabeling(true);
    scene.redraw(data);
    checkDrawing(scene, data);

    GraphView view(&scene);
    view.resize(320, 240);
    view.fitScene();
    const double scale = view.transform().m11();
    FUZZ_CHECK(scale >= view.minimumScale() && scale <= GraphView::maximumScale());

    // Stops at the first GraphItem, so at most one item is selected explicitly before rendering.
    for (QGraphicsItem *item : scene.items()) {
        if (dynamic_cast<GraphItem *>(item)) {
            item->setSelected(true);
            break;
        }
    }
    const QImage image = scene.renderToImage(64, 48, bytes[5] & 2);
    FUZZ_CHECK(image.size() == QSize(64, 48));
    return 0;
}
