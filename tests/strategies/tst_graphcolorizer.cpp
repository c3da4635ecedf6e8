/*
 * Checks the colours that GraphColorizer gives to layers, down to the single level, so that a
 * change in rounding shows up as well. A test sets the attributes of its layers directly, lets
 * computeStatistics derive their ranges, and then reads the colours that colorize wrote into the
 * data set. The ranges have to be up to date before colorize runs: fillDataSet takes care of that,
 * but a test that changes a layer afterwards calls computeStatistics again.
 */
#include "strategies/graphcolorizer.h"
#include "testlayers.h"

#include <QtTest>

namespace {

const QColor yellow(255, 255, 0);
const QColor red(255, 0, 0);

} // namespace

class TestGraphColorizer : public QObject
{
    Q_OBJECT

private slots:
    void colorize_data();
    void colorize();
    void unsetColorsPaintBlack();
    void setColors_data();
    void setColors();
    void twoDColoringSwitchedOff();
};

using Onsets = QVector<int>;
using Floats = QVector<float>;
using Colors = QVector<QColor>;

// Parentheses and braces mean different things in these rows: Floats(4) is four zeros, while
// Floats {4} would be a single value of 4. The three attribute lists need at least as many entries
// as there are expected colours.
void TestGraphColorizer::colorize_data()
{
    QTest::addColumn<QColor>("begin");
    QTest::addColumn<int>("coloring");
    QTest::addColumn<bool>("twoD");
    QTest::addColumn<Onsets>("onsets");
    QTest::addColumn<Floats>("volatilities");
    QTest::addColumn<Floats>("sums");
    QTest::addColumn<Colors>("expected");

    // 1 - 0.33333334f rounds to 0.66666663f, and the sum of the red products truncates to 254.
    QTest::newRow("onset over four layers")
            << yellow << 0 << false << Onsets {0, 1, 2, 3} << Floats(4) << Floats(4)
            << Colors {{255, 255, 0}, {254, 169, 0}, {255, 84, 0}, {255, 0, 0}};
    // The middle onset lies at (6 - 4) / (8 - 4) = 0.5 of the range, and the green of 127.5 is cut
    // to 127, not rounded up.
    QTest::newRow("onset half-way") << yellow << 0 << false << Onsets {4, 6, 8} << Floats(3)
                                    << Floats(3) << Colors {yellow, {255, 127, 0}, red};
    // The position in the range counts, not the rank: 1 of 0 to 4 is a quarter, which leaves 255 *
    // 0.75 = 191.25 of the green, cut to 191.
    QTest::newRow("volatility") << yellow << 1 << false << Onsets(3) << Floats {0, 1, 4}
                                << Floats(3) << Colors {yellow, {255, 191, 0}, red};
    QTest::newRow("volatility all zero") << yellow << 1 << false << Onsets(2) << Floats {0, 0}
                                         << Floats(2) << Colors {yellow, yellow};
    // Only 0 and 1 select an attribute; with another mode the layers all get the begin colour,
    // even though onsets and volatilities differ here.
    QTest::newRow("mode 2") << yellow << 2 << false << Onsets {0, 3} << Floats {0, 1} << Floats(2)
                            << Colors {yellow, yellow};
    QTest::newRow("negative mode") << yellow << -1 << false << Onsets {0, 3} << Floats {0, 1}
                                   << Floats(2) << Colors {yellow, yellow};
    // The smallest sum gets alpha 127 and the largest 255. The steps between lie one level under
    // the straight line, which would pass 159, 191 and 223, so a blend rewritten in another form
    // can fail here.
    QTest::newRow("mode 2 with opacity from sums")
            << yellow << 2 << true << Onsets(5) << Floats(5) << Floats {0, 0.25f, 0.5f, 0.75f, 1}
            << Colors {{255, 255, 0, 127},
                       {255, 255, 0, 158},
                       {255, 255, 0, 190},
                       {255, 255, 0, 222},
                       {255, 255, 0, 255}};
    QTest::newRow("onset with opacity from sums")
            << yellow << 0 << true << Onsets {0, 2} << Floats(2) << Floats {3, 1}
            << Colors {{255, 255, 0, 255}, {255, 0, 0, 127}};
    // QColor's comparison also looks at the colour model, so the result has to be an RGB colour
    // even if the begin colour is not.
    QTest::newRow("begin colour given as HSV")
            << QColor::fromHsv(60, 255, 255) << 0 << false << Onsets {0, 1, 2, 3} << Floats(4)
            << Floats(4) << Colors {{255, 255, 0}, {254, 169, 0}, {255, 84, 0}, {255, 0, 0}};
    QTest::newRow("begin colour's own alpha ignored")
            << QColor(255, 255, 0, 10) << 2 << false << Onsets(1) << Floats(1) << Floats(1)
            << Colors {yellow};

    // Empty attribute ranges fall back to the begin colour and full opacity.
    QTest::newRow("single layer by onset")
            << yellow << 0 << false << Onsets {5} << Floats(1) << Floats(1) << Colors {yellow};
    QTest::newRow("equal onsets") << yellow << 0 << false << Onsets {2, 2, 2} << Floats(3)
                                  << Floats(3) << Colors {yellow, yellow, yellow};
    QTest::newRow("equal volatilities") << yellow << 1 << false << Onsets(2) << Floats {2.5f, 2.5f}
                                        << Floats(2) << Colors {yellow, yellow};
    QTest::newRow("single layer by volatility")
            << yellow << 1 << false << Onsets(1) << Floats {3} << Floats(1) << Colors {yellow};
    // Opacity and hue fall back separately: equal sums give full opacity while the onsets still
    // run from yellow to red.
    QTest::newRow("equal sums with opacity from sums")
            << yellow << 0 << true << Onsets {0, 1} << Floats(2) << Floats {7, 7}
            << Colors {yellow, red};
    QTest::newRow("single layer with opacity from sums")
            << yellow << 1 << true << Onsets(1) << Floats {1} << Floats {12} << Colors {yellow};
}

void TestGraphColorizer::colorize()
{
    QFETCH(QColor, begin);
    QFETCH(int, coloring);
    QFETCH(bool, twoD);
    QFETCH(Onsets, onsets);
    QFETCH(Floats, volatilities);
    QFETCH(Floats, sums);
    QFETCH(Colors, expected);
    QVector<Layer> layers;
    for (int i = 0; i < expected.size(); ++i) {
        Layer layer;
        layer.firstIndex = onsets.at(i);
        layer.volatility = volatilities.at(i);
        layer.sum = sums.at(i);
        layers.append(layer);
    }
    DataSet data;
    // The attributes have to be set before this call, as it computes the ranges from them.
    fillDataSet(data, layers);
    GraphColorizer colorizer;
    colorizer.setColors(begin, red);
    colorizer.setTwoDColoring(twoD);

    colorizer.colorize(data, coloring);

    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY(data.layers.at(i).color.isValid());
        QCOMPARE(data.layers.at(i).color, expected.at(i));
    }
}

void TestGraphColorizer::unsetColorsPaintBlack()
{
    DataSet data;
    fillDataSet(data, {Layer(), Layer()});
    // With two different onsets, one layer takes the begin colour and the other the end colour, so
    // both unset colours are put to use.
    data.layers[1].firstIndex = 1;
    data.computeStatistics();

    GraphColorizer().colorize(data, 0);

    // A default QColor is invalid but has zero for red, green and blue. The expected black is a
    // valid colour, and an invalid one would not compare equal to it.
    QCOMPARE(data.layers.at(0).color, QColor(0, 0, 0));
    QCOMPARE(data.layers.at(1).color, QColor(0, 0, 0));
}

void TestGraphColorizer::setColors_data()
{
    QTest::addColumn<QColor>("begin");
    QTest::addColumn<QColor>("end");
    QTest::addColumn<QColor>("expectedBegin");
    QTest::addColumn<QColor>("expectedEnd");
    // The colours before the call are yellow and red.
    const QColor blue(0, 0, 255);
    const QColor green(0, 255, 0);
    // An invalid colour leaves the earlier one in place, for begin and end independently of each
    // other.
    QTest::newRow("both valid") << blue << green << blue << green;
    QTest::newRow("invalid begin") << QColor() << green << yellow << green;
    QTest::newRow("invalid end") << blue << QColor() << blue << red;
    QTest::newRow("both invalid") << QColor() << QColor() << yellow << red;
    QTest::newRow("begin from an empty name") << QColor(QString()) << green << yellow << green;
}

void TestGraphColorizer::setColors()
{
    QFETCH(QColor, begin);
    QFETCH(QColor, end);
    QFETCH(QColor, expectedBegin);
    QFETCH(QColor, expectedEnd);
    DataSet data;
    fillDataSet(data, {Layer(), Layer()});
    data.layers[1].firstIndex = 1;
    data.computeStatistics();
    GraphColorizer colorizer;
    colorizer.setColors(yellow, red);

    colorizer.setColors(begin, end);
    colorizer.colorize(data, 0);

    // The layers lie at the two ends of the onset range, so they show the begin and the end colour
    // unmixed.
    QCOMPARE(data.layers.at(0).color, expectedBegin);
    QCOMPARE(data.layers.at(1).color, expectedEnd);
}

void TestGraphColorizer::twoDColoringSwitchedOff()
{
    DataSet data;
    fillDataSet(data, {Layer(), Layer()});
    data.layers[1].sum = 1.0f;
    data.computeStatistics();
    GraphColorizer colorizer;
    colorizer.setColors(yellow, red);
    colorizer.setTwoDColoring(true);
    colorizer.colorize(data, 2);
    // Makes sure that the opacity was really reduced, as otherwise the check after switching off
    // would prove nothing.
    QCOMPARE(data.layers.at(0).color.alpha(), 127);

    colorizer.setTwoDColoring(false);
    colorizer.colorize(data, 2);

    // The second colorize has to write the alpha anew; keeping the one from the first run would
    // leave 127 here.
    QCOMPARE(data.layers.at(0).color, yellow);
    QCOMPARE(data.layers.at(1).color, yellow);
}

QTEST_MAIN(TestGraphColorizer)
#include "tst_graphcolorizer.moc"
