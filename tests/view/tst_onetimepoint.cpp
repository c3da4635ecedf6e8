#include "model/fileloader.h"
#include "model/loadreport.h"
#include "view/graphscene.h"
#include "view/graphview.h"
#include "viewtesthelpers.h"

#include <QDate>
#include <QGraphicsSimpleTextItem>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

namespace {

// Where a band is looked at across the width: both ends, just inside, and between.
const QVector<double> acrossTheWidth {0.5, 128.0, 512.0, 900.0, 1023.5};

QList<QGraphicsSimpleTextItem *> labelsOf(const QGraphicsScene &scene)
{
    QList<QGraphicsSimpleTextItem *> labels;
    for (QGraphicsItem *item : scene.items(Qt::AscendingOrder)) {
        if (auto *label = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item))
            labels.append(label);
    }
    return labels;
}

// The layer item on top at a scene point, or none.
GraphItem *layerAt(const QGraphicsScene &scene, const QPointF &point)
{
    for (QGraphicsItem *item : scene.items(point)) {
        if (auto *layer = dynamic_cast<GraphItem *>(item))
            return layer;
    }
    return nullptr;
}

} // namespace

// A data set of one time point is drawn as if that point were held for one step: every layer a
// flat band across the whole width, one stacked bar.
class tst_OneTimePoint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void flatBandsAcrossTheWidth_data();
    void flatBandsAcrossTheWidth();

private:
    DataSet load(const QByteArray &content);

    std::unique_ptr<QTemporaryDir> dir;
};

void tst_OneTimePoint::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

DataSet tst_OneTimePoint::load(const QByteArray &content)
{
    const QString path = dir->filePath(QStringLiteral("input"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return DataSet();
    file.close();
    DataSet data;
    LoadReport report;
    if (!DataLoader().LoadFile(path, data, report))
        qWarning() << "Could not load" << content << report.error;
    return data;
}

void tst_OneTimePoint::flatBandsAcrossTheWidth_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<QString>("details");

    const QString january = QDate(2001, 1, 1).toString(QStringLiteral("MMM"));
    const QString tableDetails = QStringLiteral("Alpha\n\nyear\t\t%1\n2001\t\t12\n\nTotal:\t\t12");
    QTest::newRow("data file of one line, stacked, cubic")
            << QByteArray("#CORVELLA\n\"Alpha,12\";\"Beta,7\"\n") << 0 << 0
            << QStringLiteral("Alpha\n\nMonth\t\tData\n%1\t\t$  12.000  \n\nTotal:\t\t$  12.000  ")
                       .arg(january);
    QTest::newRow("wide table of one row, stream, linear")
            << QByteArray("year,Alpha,Beta\n2001,12,7\n") << 3 << 1 << tableDetails.arg("Value");
    QTest::newRow("long table of one time, themeriver, cubic")
            << QByteArray("year,series,value\n2001,Alpha,12\n2001,Beta,7\n") << 1 << 0
            << tableDetails.arg("value");
    QTest::newRow("wide table of one row, minwiggle, linear")
            << QByteArray("year,Alpha,Beta\n2001,12,7\n") << 2 << 1 << tableDetails.arg("Value");
}

void tst_OneTimePoint::flatBandsAcrossTheWidth()
{
    QFETCH(QByteArray, content);
    QFETCH(int, baseline);
    QFETCH(int, interpolation);
    QFETCH(QString, details);

    DataSet data = load(content);
    QCOMPARE(data.count, 1);
    QCOMPARE(data.layers.size(), 2);
    GraphScene scene;
    scene.setLayouter(scene.layouters().at(baseline));
    scene.setInterpolation(interpolation);
    scene.setColors(QColor(0, 0, 255), QColor(0, 255, 0));
    scene.redraw(data);
    const DataSet &drawn = scene.lastDrawnData();
    const QList<GraphItem *> layers = layerItemsBottomUp(scene);
    QCOMPARE(layers.size(), 2);
    // Stacked by name from the bottom: Alpha 12 below Beta 7, over 19 in all.
    const double yScale = 512.0 / 19.0;
    const QVector<double> heights {12 * yScale, 7 * yScale};

    const QRectF alpha = layers.at(0)->path().boundingRect();
    const QRectF beta = layers.at(1)->path().boundingRect();
    QCOMPARE(alpha.top(), beta.bottom());
    for (int k = 0; k < 2; ++k) {
        const QRectF band = layers.at(k)->path().boundingRect();
        QCOMPARE(band.left(), 0.0);
        QCOMPARE(band.right(), 1024.0);
        QCOMPARE(band.height(), heights.at(k));
        // Flat all along: inside just within the top and the bottom, and not beyond them.
        for (const double x : acrossTheWidth) {
            QCOMPARE(layerAt(scene, QPointF(x, band.top() + 0.5)), layers.at(k));
            QCOMPARE(layerAt(scene, QPointF(x, band.bottom() - 0.5)), layers.at(k));
        }
    }
    for (const double x : acrossTheWidth) {
        QCOMPARE(layerAt(scene, QPointF(x, beta.top() - 1.0)), nullptr);
        QCOMPARE(layerAt(scene, QPointF(x, alpha.bottom() + 1.0)), nullptr);
    }
    QCOMPARE(layerAt(scene, QPointF(-1.0, alpha.center().y())), nullptr);
    QCOMPARE(layerAt(scene, QPointF(1025.0, alpha.center().y())), nullptr);

    // Labels as usual: each band is wide and thick around its anchor, so each label is the
    // largest, centred on the middle of its band.
    const QList<QGraphicsSimpleTextItem *> labels = labelsOf(scene);
    QCOMPARE(labels.size(), 2);
    for (int k = 0; k < 2; ++k) {
        const QRectF band = layers.at(k)->path().boundingRect();
        QCOMPARE(labels.at(k)->text(), drawn.layers.at(layerIndexOf(layers.at(k))).name);
        QCOMPARE(labels.at(k)->font().pointSize(), 12);
        const QPointF centre = labels.at(k)->sceneBoundingRect().center();
        QVERIFY2(qAbs(centre.x() - 512.0) < 0.01, qPrintable(QString::number(centre.x())));
        QVERIFY2(qAbs(centre.y() - band.center().y()) < 0.01,
                 qPrintable(QString::number(centre.y())));
    }

    // The details list the one time point.
    const Layer &alphaLayer = drawn.layers.at(layerIndexOf(layers.at(0)));
    QCOMPARE(GraphScene::layerDetails(alphaLayer, drawn.timeLabels, drawn.timeHeader, -1, INT_MAX,
                                      drawn.valueHeader),
             details);

    // The view shows both bands from edge to edge, and nothing above or below the bar.
    GraphView view(&scene);
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.fitScene();
    const QImage shown = view.viewport()->grab().toImage();
    const QColor ground = view.backgroundBrush().color();
    for (int k = 0; k < 2; ++k) {
        const QRectF band = layers.at(k)->path().boundingRect();
        const QColor fill = layers.at(k)->brush().color();
        for (const double x : {12.0, 512.0, 1012.0}) {
            const QPoint pixel = view.mapFromScene(QPointF(x, band.center().y() + 20.0));
            QCOMPARE(shown.pixelColor(pixel), fill);
        }
    }
    for (const double x : {12.0, 512.0, 1012.0}) {
        QCOMPARE(shown.pixelColor(view.mapFromScene(QPointF(x, beta.top() - 20.0))), ground);
        QCOMPARE(shown.pixelColor(view.mapFromScene(QPointF(x, alpha.bottom() + 20.0))), ground);
    }
}

QTEST_MAIN(tst_OneTimePoint)
#include "tst_onetimepoint.moc"
