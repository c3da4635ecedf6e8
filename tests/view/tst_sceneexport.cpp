/*
 * Runs exportScene against real files and judges it by the text it returns, empty on success, and
 * by the bytes left on disk. init() gives each test row a new temporary directory and a freshly
 * drawn three-layer scene, so no files or selection carry over. One test lets the export fail over
 * an existing file, the other reads fills back from an SVG and compares them with the brushes in
 * the scene.
 */
#include "viewtesthelpers.h"

#include "view/graphscene.h"
#include "view/sceneexport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray previousContent("previous content");

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// An unreadable file gives an empty array, which differs from previousContent, so a deleted file
// fails the comparison too.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fill colours of the SVG document's groups that hold a path, in drawing order.
QStringList pathFills(const QByteArray &svg)
{
    // A group counts only if a path follows it directly. The six lower-case hex digits are the
    // form QColor::name() returns, so captures and brush names compare as plain strings.
    static const QRegularExpression group(
            QStringLiteral("<g fill=\"(#[0-9a-f]{6})\"[^>]*>\\s*<path"));
    QStringList fills;
    QRegularExpressionMatchIterator it = group.globalMatch(QString::fromUtf8(svg));
    while (it.hasNext())
        fills.append(it.next().captured(1));
    return fills;
}

} // namespace

class tst_SceneExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void failedWriteKeepsExistingFile_data();
    void failedWriteKeepsExistingFile();
    void selectedLayerLighterInVectorOutput();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<GraphScene> scene;
    DataSet data;
};

void tst_SceneExport::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    scene = std::make_unique<GraphScene>();
    scene->setLabeling(false);
    scene->setColors(QColor(255, 255, 0), QColor(255, 0, 0));
    data = threeLayers();
    scene->redraw(data);
}

void tst_SceneExport::failedWriteKeepsExistingFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("reason");

    // 70000 x 2 pixels is a small image, but JPEG stores its width in 16 bits, so this row fails
    // in the encoder and not at allocation.
    QTest::newRow("jpeg wider than the encoder takes")
            << "previous.jpg" << QSize(70000, 2) << "Unknown error";
    QTest::newRow("image wider than an image can be")
            << "previous.png" << QSize(100000000, 10)
            << "An image of 100000000 x 10 pixels could not be allocated.";
    QTest::newRow("suffix without an image format")
            << "previous.xyz" << QSize(10, 10) << "Unsupported image format";
}

void tst_SceneExport::failedWriteKeepsExistingFile()
{
    QFETCH(QString, fileName);
    QFETCH(QSize, size);
    QFETCH(QString, reason);
    const QString path = dir->filePath(fileName);
    writeFile(path, previousContent);

    ExportSettings settings;
    settings.size = size;
    QCOMPARE(exportScene(*scene, path, settings), reason);

    QCOMPARE(contentOf(path), previousContent);
    // Hidden files are listed as well, so that a leftover temporary file with a leading dot would
    // show up.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {fileName});
}

void tst_SceneExport::selectedLayerLighterInVectorOutput()
{
    const QList<GraphItem *> layers = layerItemsBottomUp(*scene);
    QCOMPARE(layers.size(), 3);
    QStringList plain;
    for (const GraphItem *layer : layers)
        plain.append(layer->brush().color().name());
    const QString svgPath = dir->filePath(QStringLiteral("drawing.svg"));
    ExportSettings settings;
    settings.size = QSize(200, 100);

    QCOMPARE(exportScene(*scene, svgPath, settings), QString());
    QCOMPARE(pathFills(contentOf(svgPath)), plain);

    layers[1]->setSelected(true);
    QCOMPARE(exportScene(*scene, svgPath, settings), QString());
    QStringList selected = plain;
    selected[1] = layers[1]->brush().color().name();
    // lighter() multiplies the HSV value by 1.5 and takes any excess off the saturation, so even a
    // fully bright colour changes.
    QCOMPARE(selected[1], QColor(plain[1]).lighter().name());
    QVERIFY(selected[1] != plain[1]);
    QCOMPARE(pathFills(contentOf(svgPath)), selected);
}

QTEST_MAIN(tst_SceneExport)
#include "tst_sceneexport.moc"
