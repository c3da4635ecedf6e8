/*
 * Checks on random data that stacked layers leave no gap and no overlap, for four baselines and
 * two interpolations. Each run prepares a DataSet, computes the baseline separately, lets the
 * layouter draw, then walks the layers in draw order from the bottom up. A running edge holds the
 * y of the stack's top at each time point: a layer's bottom must lie on it, and its top becomes
 * the new edge. The final edge is compared with the column totals.
 */
#include "model/fileloader.h"
#include "strategies/minwigglegraphlayouter.h"
#include "strategies/stackgraphlayouter.h"
#include "strategies/streamgraphlayouter.h"
#include "strategies/themerivergraphlayouter.h"
#include "strategies/weightedgraphsorter.h"
#include "testlayers.h"

#include <QPainterPath>
#include <QtTest>

#include <cmath>

namespace {

// The end points of every drawing command, one list per subpath.
QVector<QVector<QPointF>> subpathPoints(const QPainterPath &path)
{
    QVector<QVector<QPointF>> subpaths;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo())
            subpaths.append(QVector<QPointF>());
        if (e.isCurveTo())
            i += 2; // the two control points are followed by the end point
        // Relies on the first element being a move, which opens the first list; a QPainterPath
        // begins with one.
        subpaths.last().append(path.elementAt(i));
    }
    return subpaths;
}

bool near(double actual, double expected)
{
    // The tolerance is relative for large values and absolute below 1: an expected 500 allows
    // 5e-7, an expected 0 allows 1e-9.
    return std::abs(actual - expected) <= 1e-9 * std::max(1.0, std::abs(expected));
}

QByteArray mismatch(const char *what, int index, double actual, double expected)
{
    // Seventeen significant digits tell any two doubles apart, so even the smallest mismatch is
    // visible in the message.
    return QByteArray(what) + " at index " + QByteArray::number(index) + ": "
            + QByteArray::number(actual, 'g', 17) + " instead of "
            + QByteArray::number(expected, 'g', 17);
}

} // namespace

class TestStackProperties : public QObject
{
    Q_OBJECT

private slots:
    void edgesMeet_data();
    void edgesMeet();
};

void TestStackProperties::edgesMeet_data()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<int>("interpolation");
    for (const char *name : {"Stacked", "ThemeRiver", "MinWiggle", "Stream"}) {
        // QtTest stores a streamed C string as a QString, which matches the type of the strategy
        // column.
        QTest::addRow("%s cubic", name) << name << 0;
        QTest::addRow("%s linear", name) << name << 1;
    }
}

// On random data, in master and in weighted order and with an emptied column: every layer lies
// on the top of the layers below it, and the stack is as tall as the column total.
void TestStackProperties::edgesMeet()
{
    QFETCH(QString, strategy);
    QFETCH(int, interpolation);
    QObject parent;
    const QList<GraphLayouter *> layouters {
            new StackGraphLayouter(&parent), new ThemeRiverGraphLayouter(&parent),
            new MinWiggleGraphLayouter(&parent), new StreamGraphLayouter(&parent)};
    GraphLayouter *layouter = nullptr;
    for (GraphLayouter *candidate : layouters) {
        if (candidate->name() == strategy)
            layouter = candidate;
    }
    QVERIFY(layouter);
    DataLoader loader;
    WeightedGraphSorter sorter;

    for (int run = 0; run < 24; ++run) {
        DataSet data;
        loader.GenerateRandomData(data);
        // The two conditions repeat together every six runs, so 24 runs cover each mix of full or
        // emptied column and master or weighted order at least four times.
        if (run % 3 == 1) {
            for (Layer &layer : data.layers)
                layer.values[5] = 0.0f;
        }
        double xStep = 0.0;
        double yScale = 0.0;
        // Follows the emptying of the column, so that the totals and the scale belong to the
        // values that are drawn.
        data.computeTotals(xStep, yScale);
        data.resetDrawOrder();
        if (run % 2 == 1)
            sorter.sort(data, 0);

        QVector<double> baseline;
        // Comes after the sorting, so that it sees the same draw order as the layout call below,
        // which works out its own baseline.
        layouter->computeBaseline(data, baseline);
        QCOMPARE(baseline.size(), data.count);
        QVector<double> edge(data.count);
        for (int i = 0; i < data.count; ++i) {
            // A column total of 0 would turn a division by it into NaN or infinity, which is
            // caught here before it spreads into the edges.
            QVERIFY(std::isfinite(baseline.at(i)));
            edge[i] = -(baseline.at(i) * yScale);
        }
        const QVector<double> stackBottom = edge;
        QVector<double> columnTotals(data.count, 0.0);

        layouter->layout(data, interpolation, xStep, yScale);

        for (const Layer *layer : qAsConst(data.drawOrder)) {
            const QVector<QVector<QPointF>> subpaths = subpathPoints(layer->path);
            QCOMPARE(subpaths.size(), 2);
            const QVector<QPointF> &top = subpaths.at(0);
            QVector<QPointF> bottom = subpaths.at(1);
            // The bottom edge is drawn from right to left; reversed, its points run in time order
            // like the values.
            std::reverse(bottom.begin(), bottom.end());
            const int start = qRound(bottom.first().x() / xStep);

            for (int k = 0; k < bottom.size(); ++k) {
                const int i = start + k;
                QCOMPARE(bottom.at(k).x(), i * xStep);
                // The top edge's first point at the start index follows the rising side, its
                // last one at the end index precedes the falling side.
                double topY = 0.0;
                for (const QPointF &p : top) {
                    // The exact comparison works because x was just checked against the same
                    // product. At the start of a layer with a vertical side two top points match,
                    // and the later one is kept.
                    if (p.x() == i * xStep) {
                        topY = p.y();
                        if (k == bottom.size() - 1)
                            break;
                    }
                }
                const double value = layer->values.at(i);
                QVERIFY2(near(bottom.at(k).y(), edge.at(i)),
                         mismatch("bottom edge", i, bottom.at(k).y(), edge.at(i)));
                QVERIFY2(near(bottom.at(k).y() - topY, value * yScale),
                         mismatch("thickness", i, bottom.at(k).y() - topY, value * yScale));
                // Time points outside this layer's outline keep their edge, so the next layer is
                // compared with whatever lies directly beneath it there.
                edge[i] = topY;
            }
            // Adds the values of the whole time axis, so one left out of the outline shows up as a
            // stack that is too low.
            for (int i = 0; i < data.count; ++i)
                columnTotals[i] += layer->values.at(i);
        }

        for (int i = 0; i < data.count; ++i) {
            const double height = (stackBottom.at(i) - edge.at(i)) / yScale;
            // Looser than near(), since rounding builds up over all layers; the absolute part
            // keeps the limit above zero for the emptied column.
            QVERIFY2(std::abs(height - columnTotals.at(i)) <= 1e-6 * columnTotals.at(i) + 1e-9,
                     mismatch("stack height", i, height, columnTotals.at(i)));
        }
    }
}

QTEST_MAIN(TestStackProperties)
#include "tst_stackproperties.moc"
