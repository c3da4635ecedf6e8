/*
 * Feeds extreme or malformed text files through loading, layout and painting, and checks that each
 * is refused, loaded without layers, or drawn with finite coordinates and visible pixels. Two
 * tables hold the cases, with a generator for the file content and the expected result. Each data
 * row carries a case's name as its tag, and the test body uses that tag to find the case again.
 * The content goes to a temporary file, is loaded once, and is then drawn in a fresh scene for
 * each option combination.
 */
#include "../drawingchecks.h"
#include "app/render/renderoptions.h"
#include "model/fileloader.h"
#include "view/graphitem.h"
#include "view/graphscene.h"

#include <QTemporaryFile>
#include <QtTest>

#include <functional>

namespace {

// Refused means that loading returns false. NoLayers means that loading succeeds but the scene
// holds no layer item. Drawn means that at least one layer item exists and leaves visible pixels.
enum Outcome { Refused, NoLayers, Drawn };

QByteArray lines(std::initializer_list<const char *> texts)
{
    // An empty list gives just the header line. Each text ends at its first NUL, so a case with a
    // NUL byte inside has to build its QByteArray with an explicit length instead.
    QByteArray file("#CORVELLA\n");
    for (const char *text : texts)
        file += QByteArray(text) + '\n';
    return file;
}

// Every option combination that draws differently: the sort attribute only counts with a sorter.
QVector<RenderOptions> allOptions()
{
    // Sorting 0 contributes one attribute and sortings 1 to 3 four each, so 13 pairs. With 4
    // baselines and three two-way options that makes 4 * 13 * 8 = 416 combinations, each of which
    // costs a redraw and a rendering per small case.
    QVector<RenderOptions> all;
    for (int baseline = 0; baseline < 4; ++baseline) {
        for (int sorting = 0; sorting < 4; ++sorting) {
            for (int attribute = 0; attribute < (sorting == 0 ? 1 : 4); ++attribute) {
                for (int interpolation = 0; interpolation < 2; ++interpolation) {
                    for (int coloring = 0; coloring < 2; ++coloring) {
                        for (bool twoD : {false, true}) {
                            RenderOptions options;
                            options.baseline = baseline;
                            options.order = sorting;
                            options.attribute = attribute;
                            options.interpolation = interpolation;
                            options.coloring = coloring;
                            options.opacityByTotal = twoD;
                            all.append(options);
                        }
                    }
                }
            }
        }
    }
    return all;
}

QString describe(const RenderOptions &o)
{
    return QStringLiteral("baseline %1, sorting %2, attribute %3, interpolation %4, coloring %5, "
                          "2D %6")
            .arg(o.baseline)
            .arg(o.order)
            .arg(o.attribute)
            .arg(o.interpolation)
            .arg(o.coloring)
            .arg(o.opacityByTotal);
}

GraphItem *firstLayerItem(const QGraphicsScene &scene)
{
    // The scene lists its items topmost first, so this finds the topmost layer. Other items, such
    // as labels, fail the cast and are passed over.
    for (QGraphicsItem *item : scene.items()) {
        if (auto *layer = dynamic_cast<GraphItem *>(item))
            return layer;
    }
    return nullptr;
}

// The large cases at a tenth of their size keep CI quick, mostly spent in stroking the long
// outlines; CORVELLA_FULL_SIZE=1 runs them at full size.
int fullSize(int size)
{
    // Expected layer counts must go through the same scaling as the generators: 100000 becomes
    // 10000 in both places.
    return qEnvironmentVariableIntValue("CORVELLA_FULL_SIZE") == 1 ? size : size / 10;
}

// Layer k has the value k % 97 at the first point and one more at the second, so layer 100 goes
// from 3 to 4 and no layer is flat.
QByteArray manyLayersOverTwoPoints(int layers)
{
    QByteArray file("#CORVELLA\n");
    for (int line = 0; line < 2; ++line) {
        for (int k = 0; k < layers; ++k)
            file += (k > 0 ? ";\"Layer " : "\"Layer ") + QByteArray::number(k) + ','
                    + QByteArray::number(k % 97 + line) + '"';
        file += '\n';
    }
    return file;
}

QByteArray twoLayersOverManyPoints(int points)
{
    QByteArray file("#CORVELLA\n");
    // The values cycle with different periods, 50 and 31: at point 50 A is back at 0 while B is at
    // 19. The pair of values repeats after 1550 points.
    for (int t = 0; t < points; ++t)
        file += "\"A," + QByteArray::number(t % 50) + "\";\"B," + QByteArray::number(t % 31)
                + "\"\n";
    return file;
}

// One time point of `fields` fields over a thousand names.
QByteArray oneLongLine(int fields)
{
    QByteArray file("#CORVELLA\n");
    // A field takes at most 20 bytes, as in ;"Series 999,976.25", so 26 per field avoids regrowing
    // the array while it is filled.
    file.reserve(fields * 26);
    // Names repeat after 1000 fields, with other values: field 1000 is Series 0 again, now with
    // 23.25. The case expects 1000 layers, so repeated names on one line must share a layer, and
    // the scaled field count must stay at 1000 or more.
    for (int k = 0; k < fields; ++k)
        file += (k > 0 ? ";\"Series " : "\"Series ") + QByteArray::number(k % 1000) + ','
                + QByteArray::number(k % 977) + ".25\"";
    return file;
}

QByteArray longName()
{
    // The long name, 1048576 characters, appears at the first time point and is missing from the
    // second, where just the short one has a value.
    return "#CORVELLA\n\"" + QByteArray(1 << 20, 'N') + ",5\";\"Short,3\"\n\"Short,4\"\n";
}

struct Case
{
    // Serves as the row's tag and as the lookup key, so it must be unique across both tables; a
    // duplicate would run the first case twice.
    const char *name;
    std::function<QByteArray()> file;
    Outcome outcome;
    int layers; // expected number of layers, when the file loads
};

// Small cases run with every option combination, large ones with one.
const QVector<Case> &smallCases()
{
    // Static, because caseNamed() hands out references into the table that must outlive the call.
    static const QVector<Case> cases = {
            {"empty file", [] { return QByteArray(); }, Refused, 0},
            {"header only", [] { return lines({}); }, NoLayers, 0},
            {"one time point", [] { return lines({"\"A,5\";\"B,3\""}); }, Drawn, 2},
            {"one layer",
             [] {
                 return lines({"\"A,1\"", "\"A,4\"", "\"A,2\""});
             },
             Drawn, 1},
            {"all zeros",
             [] {
                 return lines({"\"A,0\";\"B,0\"", "\"A,0\";\"B,0\""});
             },
             Drawn, 2},
            {"all negative",
             [] {
                 return lines({"\"A,-5\";\"B,-2\"", "\"A,-7\";\"B,-1\""});
             },
             Drawn, 2},
            {"negative running total",
             [] {
                 // The totals are 10 - 20 = -10 and 5 - 30 = -25, and the last line leaves B out.
                 return lines({"\"A,10\";\"B,-20\"", "\"A,5\";\"B,-30\"", "\"A,1\""});
             },
             Drawn, 2},
            {"-1 everywhere",
             [] {
                 return lines({"\"A,x\";\"B,y\"", "\"A,?\";\"B,-\""});
             },
             Drawn, 2},
            {"values near the float maximum",
             [] {
                 // Each value fits a float, but the first two sum to 6.8e38, beyond the float
                 // maximum of about 3.4e38, so running totals kept in float would overflow to
                 // infinity.
                 return lines({"\"A,3.4e38\";\"B,3.4e38\";\"C,-3.4e38\"",
                               "\"A,3.3e38\";\"B,-3.4e38\";\"C,3.4e38\"", "\"A,1e38\""});
             },
             Drawn, 3},
            {"tiny positive values",
             [] {
                 // These lie below the smallest normal float, about 1.18e-38, so as floats they
                 // are subnormal but not zero.
                 return lines({"\"A,1e-38\";\"B,2e-45\"", "\"A,3e-40\";\"B,1e-44\""});
             },
             Drawn, 2},
            {"names that differ only in case",
             [] {
                 // The second line repeats one spelling, so three layers result just when names
                 // are compared case-sensitively.
                 return lines({"\"Alpha,1\";\"alpha,2\";\"ALPHA,3\"", "\"alpha,4\""});
             },
             Drawn, 3},
            {"names with commas, semicolons and quotes",
             [] {
                 // Five layers require that the last comma splits name from value and that
                 // semicolons and quotes inside a name do not end the field.
                 return lines({"\"Acme, Inc,5\";\"Acme, Ltd,7\"", "\"Semi;colon,3\";\"\"Q\",2\"",
                               "\"Say \"hi\",4\""});
             },
             Drawn, 5},
            {"invalid UTF-8",
             [] {
                 return lines({"\"A\xff\xfe,5\";\"\xc3,2\"", "\"\x80\x80,1\""});
             },
             Drawn, 3},
            {"NUL byte mid-file",
             [] { return QByteArray("#CORVELLA\n\"A,1\"\n\"A,2\0\"\n\"A,3\"\n", 30); }, Drawn, 1},
    };
    return cases;
}

const QVector<Case> &largeCases()
{
    static const QVector<Case> cases = {
            {"100,000 layers over 2 points",
             [] { return manyLayersOverTwoPoints(fullSize(100000)); }, Drawn, fullSize(100000)},
            {"2 layers over 100,000 points",
             [] { return twoLayersOverManyPoints(fullSize(100000)); }, Drawn, 2},
            {"one line of 4 million fields (100 MB)", [] { return oneLongLine(fullSize(4000000)); },
             Drawn, 1000},
            {"1 MB layer name", longName, Drawn, 2},
    };
    return cases;
}

const Case &caseNamed(const QByteArray &name)
{
    for (const QVector<Case> *cases : {&smallCases(), &largeCases()}) {
        for (const Case &c : *cases) {
            if (name == c.name)
                return c;
        }
    }
    // qFatal() does not return, so no value is needed after it.
    qFatal("no case named %s", name.constData());
}

} // namespace

class tst_DegenerateData : public QObject
{
    Q_OBJECT

private slots:
    void wholePipeline_data();
    void wholePipeline();
};

void tst_DegenerateData::wholePipeline_data()
{
    QTest::addColumn<bool>("allCombinations");
    for (const Case &c : smallCases())
        QTest::newRow(c.name) << true;
    for (const Case &c : largeCases())
        QTest::newRow(c.name) << false;
}

void tst_DegenerateData::wholePipeline()
{
    QFETCH(bool, allCombinations);
    const Case &c = caseNamed(QTest::currentDataTag());
    QTemporaryFile file;
    QVERIFY(file.open());
    const QByteArray content = c.file();
    QCOMPARE(file.write(content), qint64(content.size()));
    // Closing flushes the content to disk before the loader opens the file by name; the file
    // itself stays until the object is destroyed.
    file.close();

    DataSet loaded;
    QCOMPARE(DataLoader().LoadData(file.fileName(), loaded), c.outcome != Refused);
    if (c.outcome == Refused)
        return;
    QCOMPARE(loaded.layers.size(), c.layers);

    const QVector<RenderOptions> combinations = allCombinations ? allOptions() : [] {
        // One combination that takes every stage's least trivial path.
        RenderOptions one;
        one.baseline = 3;
        one.order = 3;
        one.attribute = 2;
        one.coloring = 1;
        one.opacityByTotal = true;
        return QVector<RenderOptions> {one};
    }();
    for (const RenderOptions &options : combinations) {
        const QByteArray where = describe(options).toUtf8();
        // A new scene each time keeps items and selection from one combination out of the next.
        GraphScene scene;
        applyRenderOptions(scene, options);
        // Each redraw gets its own copy, so every combination starts from the data as loaded,
        // whatever a redraw does to its argument.
        DataSet data = loaded;
        scene.redraw(data);

        GraphItem *layer = firstLayerItem(scene);
        QCOMPARE(layer != nullptr, c.outcome == Drawn);
        if (!layer)
            continue;
        // Selecting before the checks puts the selected state through them too, and the count of
        // one shows that the layer accepts selection.
        layer->setSelected(true);
        QCOMPARE(scene.selectedItems().size(), 1);
        const QString nonFinite = nonFiniteCoordinate(scene, scene.lastDrawnData());
        QVERIFY2(nonFinite.isEmpty(), qPrintable(nonFinite + QStringLiteral(" with ") + where));
        // Visible: even a flat drawing shows its outlines.
        const QImage image = scene.renderToImage(48, 32, false);
        QVERIFY2(opaquePixelCount(image) > 0, where);
    }
}

QTEST_MAIN(tst_DegenerateData)
#include "tst_degeneratedata.moc"
