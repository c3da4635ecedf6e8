/*
 * Generates a synthetic data set and writes it in three forms at once: a data file, a long table
 * and a wide table, with the same values in each. makeRuns first settles where each layer starts,
 * how long it lasts and how high it peaks; writeBenchData then walks the time axis once and
 * appends the values to three buffered outputs. The random numbers all come from one seeded
 * generator, so the order of the draws is part of the result: moving or adding one changes the
 * files.
 */
#include "bench/benchdata.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

struct Run
{
    QByteArray name;
    int first;
    int length;
    double height;
};

QVector<Run> makeRuns(const BenchShape &shape, QRandomGenerator &random)
{
    const int digits = std::max(5, int(QByteArray::number(shape.layers - 1).size()));
    const double longest = shape.longestRun > 0 ? shape.longestRun : 0.8 * shape.timePoints;
    QVector<Run> runs;
    runs.reserve(shape.layers);
    for (int l = 0; l < shape.layers; ++l) {
        Run run;
        run.name = "Series " + QByteArray::number(l).rightJustified(digits, '0');
        // Gives 1 to 40 points for a longestRun of 40, since bounded leaves out its upper limit.
        run.length = 1 + int(random.bounded(std::max(1.0, longest)));
        // Keeps the run inside the axis: with 120 points and a length of 96, bounded(25) gives
        // starts 0 to 24, and 24 + 96 is 120.
        run.first = int(
                random.bounded(shape.timePoints - std::min(run.length, shape.timePoints) + 1));
        run.height = std::pow(10.0, 5.0 + random.bounded(2.0));
        runs.append(run);
    }
    // The first layer spans the whole time axis: a time point that names no layer would be an
    // empty line, which the format reads as a layer of its own.
    runs.first().first = 0;
    runs.first().length = shape.timePoints;
    return runs;
}

// Buffers a file's lines and writes them in large pieces.
class Output
{
public:
    explicit Output(const QString &fileName)
        : file(fileName)
    { }

    bool open() { return file.open(QIODevice::WriteOnly); }
    QByteArray &line() { return text; }
    void endLine()
    {
        text += '\n';
        if (text.size() > (1 << 20))
            flush();
    }
    // QSaveFile puts the file in place only here and fails if an earlier write did, so flush need
    // not look at what write returns.
    bool commit()
    {
        flush();
        return file.commit();
    }

private:
    void flush()
    {
        file.write(text);
        text.clear();
    }

    QSaveFile file;
    QByteArray text;
};

} // namespace

QString benchTableName(const QString &dataFileName, const QString &form)
{
    QString base = dataFileName;
    // Drops a four-character ending: 200x120.dat becomes 200x120-long.csv for the form long.
    base.chop(4);
    return base + QLatin1Char('-') + form + QStringLiteral(".csv");
}

bool writeBenchData(const QString &dataFileName, const BenchShape &shape, quint32 seed)
{
    QRandomGenerator random(seed);
    const QVector<Run> runs = makeRuns(shape, random);

    Output data(dataFileName);
    Output longTable(benchTableName(dataFileName, QStringLiteral("long")));
    Output wideTable(benchTableName(dataFileName, QStringLiteral("wide")));
    if (!data.open() || !longTable.open() || !wideTable.open())
        return false;
    data.line() += "#CORVELLA";
    data.endLine();
    longTable.line() += "time,series,value";
    longTable.endLine();
    wideTable.line() += "time";
    for (const Run &run : runs)
        wideTable.line() += ',' + run.name;
    wideTable.endLine();

    for (int t = 0; t < shape.timePoints; ++t) {
        const QByteArray time = QByteArray::number(1880 + t);
        QByteArray &line = data.line();
        QByteArray &row = wideTable.line();
        row += time;
        bool first = true;
        for (const Run &run : runs) {
            // The comma comes before the range check, so a layer without a value here leaves an
            // empty cell and the later columns stay aligned.
            row += ',';
            const int offset = t - run.first;
            if (offset < 0 || offset >= run.length)
                continue;
            // A rise and a fall over the run, with some noise on every value.
            const double shape = std::sin(M_PI * (offset + 0.5) / run.length);
            const double noise = 0.8 + random.bounded(0.4);
            const QByteArray value = QByteArray::number(
                    std::max<qint64>(1, std::llround(run.height * shape * noise)));
            if (!first)
                line += ';';
            first = false;
            line += '"' + run.name + ',' + value + '"';
            longTable.line() += time + ',' + run.name + ',' + value;
            longTable.endLine();
            row += value;
        }
        data.endLine();
        wideTable.endLine();
    }
    return data.commit() && longTable.commit() && wideTable.commit();
}
