/*
 * Writes random table files, loads each through DataLoader and through referenceLoad, and requires
 * the same answer, content and unreadable-value report from both. A Mix in each data row sets how
 * far FileWriter strays from the plain form. One DataLoader serves all files of a row, so anything
 * it carried over from one load to the next could show as a difference. The seed is fixed, and a
 * failure of the load or of the content prints the file's number and bytes.
 */
#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/loadreport.h"

#include "loadedcontent.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The plain reading that the loader must match: the whole text decoded at once, split into
// lines and fields as strings, values converted by QLocale, layers kept in a map by name.
bool referenceLoad(QByteArray bytes, DataSet &data, LoadReport &report)
{
    // Cut before decoding, so a NUL inside a multi-byte sequence leaves an incomplete sequence at
    // the end of the text.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // The decoding drops one byte order mark at the start, so a header after two of them does not
    // match.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // split gives at least one element, so there is one to take. It is what follows the final
    // "\n", and is empty if the text ends with one. Taken out here, it keeps a "\r" at its end,
    // which the loop strips from terminated lines only.
    const QString last = lines.takeLast();
    for (QString &line : lines) {
        // Just one "\r" goes: a line ended by "\r\r\n" keeps the other as part of its last field.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!last.isEmpty())
        lines.append(last);
    // An empty text has no lines, and the first test keeps takeFirst from an empty list. Taking
    // the header out leaves the data lines alone in the list. On a mismatch, data and report stay
    // as they came.
    if (lines.isEmpty() || lines.takeFirst() != QLatin1String("#CORVELLA"))
        return false;

    const int count = lines.size();
    QMap<QString, Layer> layers;
    for (int j = 0; j < count; ++j) {
        // An empty line still gives one empty field, which has an empty name and an unreadable
        // value.
        for (const QString &field : lines.at(j).split(QLatin1Char(';'))) {
            // The first and last characters go, whatever they are, and a field of two or fewer has
            // nothing left. The first part is the name and the last the value: "'A,B,5'" gives 5
            // to A and ignores B. Without a comma one part is both, so "'12'" gives 12 to the
            // layer "12".
            const QStringList parts
                    = (field.size() > 2 ? field.mid(1, field.size() - 2) : QString())
                              .split(QLatin1Char(','));
            bool ok = false;
            float v = QLocale::c().toFloat(parts.last(), &ok);
            if (!ok || !std::isfinite(v)) {
                v = -1.0f;
                if (report.unreadableValues++ == 0)
                    report.firstUnreadableLine = j + 2;
            }
            if (!layers.contains(parts.first())) {
                Layer layer;
                layer.name = parts.first();
                // Lines that do not name the layer keep 0. lastIndex stays at the last line unless
                // a value above zero turns up.
                layer.values = QVector<float>(count, 0.0f);
                layer.firstIndex = j;
                layer.lastIndex = count - 1;
                layers.insert(layer.name, layer);
            }
            Layer &layer = layers[parts.first()];
            // A name repeated on a line overwrites the value but adds to the sum: 2 and then 3
            // leave the value 3 and raise the sum by 5.
            layer.values[j] = v;
            layer.sum += v;
            layer.lastIndex = v > 0.0f ? j : layer.lastIndex;
            // The strict comparison keeps the first line of several with the same maximum.
            layer.maxIndex = v > layer.maxValue ? j : layer.maxIndex;
            layer.maxValue = std::max(layer.maxValue, v);
            // The line before holds 0 if it did not name the layer, so a layer first seen with 7
            // on a later line has a difference of 7 there.
            if (j > 0 && !(std::abs(v - layer.values[j - 1]) < layer.volatility))
                layer.volatility = std::abs(v - layer.values[j - 1]);
        }
    }
    data.count = count;
    // QMap hands out its values in ascending order of key, so the layers are sorted by name
    // whatever their order in the file.
    data.layers = layers.values().toVector();
    data.computeStatistics();
    return true;
}

// How often, in percent, a file departs from the plain form in each respect.
struct Mix
{
    int exoticNames = 0;
    int exoticEnclosures = 0;
    int exoticValues = 0;
    int framing = 0;
    int rawFields = 0;
    // Lines then go through plainNames in list order, leaving some out, instead of drawing names
    // at random.
    bool steadyOrder = false;
    // Any value above zero also raises the limit of names on a line from 8 to 40.
    int manyNames = 0;
};

// Some names differ only in case or in blanks, and one is empty, so trimming or folding names
// would merge layers.
const QList<QByteArray> plainNames {"A",          "B", "C",   "Alpha", "Beta", "Series 001",
                                    "Series 002", "",  " A ", "a",     "Z"};
// Invalid bytes decode to the replacement character, so names that differ as bytes, such as "\xFF"
// and "\xFE", can belong to one layer.
const QList<QByteArray> exoticNames {"Z\xC3\xBCrich",
                                     "Zu\xCC\x88rich",
                                     "\xE6\x97\xA5\xE6\x9C\xAC",
                                     "\xF0\x9F\x98\x80",
                                     "x\xF0\x9F\x98\x80",
                                     "\xF0\x9F\x98\x80x",
                                     "\xFF",
                                     "\xFE",
                                     "\xC3",
                                     "\xE2\x82",
                                     "\x80",
                                     "\xEF\xBF\xBD",
                                     "\xEF\xBB\xBF"
                                     "A",
                                     "A\xEF\xBB\xBF",
                                     "\xED\xA0\x80",
                                     "\xC0\xAF",
                                     "\xF4\x90\x80\x80",
                                     "\xEF\xBB\xBF"};
const QList<QByteArray> plainEnclosures {"\"", "'", "x", " ", "|"};
// The reading drops one UTF-16 unit at each end. A four-byte character is two units, so half of it
// stays in the name or value. With an empty enclosure the text itself loses its ends: "Alpha,5"
// becomes "lpha,", a layer "lpha" with an unreadable value.
const QList<QByteArray> exoticEnclosures {
        "\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF", "\xC3", "\xE2\x80\x9C", "", "\xEF\xBB\xBF", "\x80"};
// Some literals are split because a hex escape would take in a digit that follows it, as in
// "\xC2\xA0" before "12".
const QList<QByteArray> exoticValues {"",
                                      "x",
                                      "inf",
                                      "-nan",
                                      "1e-60",
                                      "3.4028235e38",
                                      "3.4028234663852886e38",
                                      " 12 ",
                                      "+4",
                                      "\xC2\xA0"
                                      "12",
                                      "12\xE2\x80\x83",
                                      "\xE2\x88\x92"
                                      "5",
                                      "\xEF\xBC\x91",
                                      "\xD9\xA3",
                                      "1\xFF",
                                      "\t7\r",
                                      "0x10",
                                      "-0",
                                      "1e39",
                                      ".5",
                                      "5.",
                                      "1.5e+3",
                                      "\xE3\x80\x80"
                                      "8"};
const QList<QByteArray> rawBytes {";",    ",",    "\n",   "\r",   "\"",   "A",
                                  "B",    "1",    ".",    "\x80", "\xBF", "\xC3",
                                  "\xE2", "\xEF", "\xBB", "\xF0", "\x9F", "\xFF"};

// Each call to file() draws on from where the last one stopped, so a given file comes up again
// only after the same calls before it.
class FileWriter
{
public:
    FileWriter(const Mix &mix, quint32 seed)
        : mix(mix)
        , random(seed)
    { }

    QByteArray file()
    {
        const int lineCount = between(0, 25);
        const QByteArray ending = chance(mix.framing) ? "\r\n" : "\n";
        QByteArray text = header() + ending;
        for (int j = 0; j < lineCount; ++j) {
            text += line();
            // The last line may end the text without a terminator, or with a lone "\r".
            if (j + 1 < lineCount || !chance(mix.framing))
                text += chance(mix.framing) ? pick({"\n", "\r\n", "\r\r\n"}) : ending;
            else if (chance(50))
                text += '\r';
        }
        // Whole-number division: a framing of 40 gives 10 percent. A NUL cuts off all that follows
        // and may fall in the header, so it is kept rarer than the other departures.
        if (chance(mix.framing / 4))
            text.insert(between(0, text.size()), '\0');
        return text;
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    // 0 never happens and 100 always does, so a default Mix gives plain files.
    bool chance(int percent) { return between(0, 99) < percent; }
    QByteArray pick(const QList<QByteArray> &choices)
    {
        return choices.at(between(0, choices.size() - 1));
    }

    QByteArray header()
    {
        if (!chance(mix.framing))
            return "#CORVELLA";
        // Not all of these are refused. "#CORVELLA\r" matches when the ending is "\n", but not
        // with "\r\n", where one "\r" is left over.
        return pick({"\xEF\xBB\xBF#CORVELLA", "\xEF\xBB\xBF\xEF\xBB\xBF#CORVELLA", "#CORVELLA\r",
                     "#corvella", "#CORVELLA ", "\xEF\xBB\xBF#CORVELLA"});
    }

    QByteArray line()
    {
        QList<QByteArray> names = mix.steadyOrder ? plainNames : QList<QByteArray>();
        // Exotic names are drawn first, so with exoticNames at 2 and manyNames at 90 about 88
        // percent come from manyName.
        for (int k = between(1, mix.manyNames > 0 ? 40 : 8); !mix.steadyOrder && k > 0; --k)
            names.append(chance(mix.exoticNames)                              ? pick(exoticNames)
                                 : mix.manyNames > 0 && chance(mix.manyNames) ? manyName()
                                                                              : pick(plainNames));
        QByteArrayList fields;
        for (const QByteArray &name : names) {
            if (!mix.steadyOrder || chance(70))
                fields.append(chance(mix.rawFields) ? rawField() : field(name));
        }
        if (chance(mix.framing))
            fields.append(pick({"", "x", "\"\"", " "}));
        return fields.join(';');
    }

    // Names enough to fill a file with layers, over a shared prefix longer than the prefix that
    // the loader's sort compares first, some of them the start of others.
    QByteArray manyName()
    {
        // The width pads but does not cut: 42 gives "42" at width 1 and "00042" at width 5, two
        // different names.
        return "Series "
                + QByteArray::number(between(0, 20000)).rightJustified(between(1, 14), '0');
    }

    QByteArray field(const QByteArray &name)
    {
        const QByteArray open
                = chance(mix.exoticEnclosures) ? pick(exoticEnclosures) : pick(plainEnclosures);
        // The two ends match unless an exotic one is drawn for the close.
        const QByteArray close = chance(mix.exoticEnclosures) ? pick(exoticEnclosures) : open;
        QByteArray body = name;
        // One field in ten has no comma, so its name is read as its value too. The parts added
        // next stand between name and value, where the reading ignores them.
        if (chance(90)) {
            for (int k = chance(10) ? between(1, 2) : 0; k > 0; --k)
                body += ',' + pick(plainNames);
            body += ',' + (chance(mix.exoticValues) ? pick(exoticValues) : number());
        }
        return open + body + close;
    }

    QByteArray number()
    {
        switch (between(0, 3)) {
        case 0:
            return QByteArray::number(between(0, 100000));
        case 1:
            // Eighths up to 625 fit the default six digits exactly, as 624.875 does.
            return QByteArray::number(between(-5000, 5000) / 8.0);
        case 2:
            // A whole number of up to 2^24 times a power of two is exactly a float; the random
            // precision then prints it in full or rounded.
            return QByteArray::number(std::ldexp(between(1, 1 << 24), between(-60, 60)), 'g',
                                      between(1, 20));
        default:
            return "0";
        }
    }

    QByteArray rawField()
    {
        QByteArray bytes;
        // The bytes may include ";" or "\n", so one raw field can become several fields or lines.
        for (int k = between(0, 12); k > 0; --k)
            bytes += pick(rawBytes);
        return bytes;
    }

    Mix mix;
    std::mt19937 random;
};

// Keeps the loader's log lines out of the test output while many files load.
class QuietLog
{
public:
    QuietLog()
    {
        // The handler holds for the whole process, so a QuietLog should live only around the load.
        // The lambda captures nothing, as it must turn into a plain function pointer.
        previous = qInstallMessageHandler(
                [](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
    ~QuietLog() { qInstallMessageHandler(previous); }

private:
    QtMessageHandler previous;
};

} // namespace

Q_DECLARE_METATYPE(Mix)

class TestLoaderEquivalence : public QObject
{
    Q_OBJECT

private slots:
    void matchesPlainReading_data();
    void matchesPlainReading();
};

void TestLoaderEquivalence::matchesPlainReading_data()
{
    QTest::addColumn<Mix>("mix");

    Mix steady;
    steady.steadyOrder = true;
    QTest::newRow("plain names in a steady order") << steady;
    QTest::newRow("names in random order, repeated on a line") << Mix();
    Mix names;
    names.exoticNames = 60;
    names.exoticEnclosures = 30;
    QTest::newRow("multi-byte, four-byte and invalid names and enclosures") << names;
    Mix framing;
    framing.framing = 40;
    QTest::newRow("byte order marks, line ends and NUL bytes") << framing;
    Mix values;
    values.exoticValues = 60;
    QTest::newRow("unreadable and exotic value texts") << values;
    Mix raw;
    raw.rawFields = 50;
    raw.exoticNames = 20;
    QTest::newRow("fields of random bytes") << raw;
    // The numbers follow the order of the fields in Mix; manyNames is left at 0.
    QTest::newRow("everything at once") << Mix {30, 30, 30, 20, 10, false};
    Mix many;
    many.manyNames = 90;
    QTest::newRow("many names sharing a long prefix") << many;
    many.exoticNames = 2;
    QTest::newRow("many plain names, then a multi-byte or invalid one") << many;
}

void TestLoaderEquivalence::matchesPlainReading()
{
    QFETCH(Mix, mix);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("random.dat"));
    DataLoader loader;
    FileWriter writer(mix, 20261215);
    int loadedFiles = 0;
    for (int i = 0; i < 300; ++i) {
        const QByteArray bytes = writer.file();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        // Closing writes out what is still buffered, before the loader opens the same path.
        file.close();

        DataSet expected;
        LoadReport expectedReport;
        const bool expectedLoaded = referenceLoad(bytes, expected, expectedReport);
        DataSet actual;
        LoadReport actualReport;
        bool loaded = false;
        {
            QuietLog quiet;
            loaded = loader.LoadData(path, actual, actualReport);
        }
        // Percent-encoding keeps a NUL from ending the message early and shows invalid bytes as
        // they are.
        const QByteArray context
                = "file " + QByteArray::number(i) + ": " + bytes.toPercentEncoding();
        QVERIFY2(loaded == expectedLoaded, context.constData());
        // After a refused file expected is still a fresh DataSet, and actual is compared with
        // that. A failed check inside a helper leaves only the helper, so the next line has to
        // stop the test.
        compareContent(actual, expected);
        QVERIFY2(!QTest::currentTestFailed(), context.constData());
        QCOMPARE(actualReport.unreadableValues, expectedReport.unreadableValues);
        QCOMPARE(actualReport.firstUnreadableLine, expectedReport.firstUnreadableLine);
        loadedFiles += loaded;
    }
    // Most files must reach the fields, or the comparison would show little.
    QVERIFY(loadedFiles > 200);
}

QTEST_GUILESS_MAIN(TestLoaderEquivalence)
#include "tst_loaderequivalence.moc"
