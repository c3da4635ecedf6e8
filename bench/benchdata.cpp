#include "bench/benchdata.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

struct Run
{
    QByteArray field; // the opening quote, the name and the comma
    int first;
    int length;
    double height;
};

// The runs average 40 % of the time axis, so that about 40 % of all cells are named.
QVector<Run> makeRuns(int layers, int timePoints, QRandomGenerator &random)
{
    const int digits = std::max(5, int(QByteArray::number(layers - 1).size()));
    QVector<Run> runs;
    runs.reserve(layers);
    for (int l = 0; l < layers; ++l) {
        Run run;
        run.field = "\"Series " + QByteArray::number(l).rightJustified(digits, '0') + ',';
        run.length = 1 + int(random.bounded(std::max(1.0, 0.8 * timePoints)));
        run.first = int(random.bounded(timePoints - std::min(run.length, timePoints) + 1));
        run.height = std::pow(10.0, 5.0 + random.bounded(2.0));
        runs.append(run);
    }
    // The first layer spans the whole time axis: a time point that names no layer would be an
    // empty line, which the format reads as a layer of its own.
    runs.first().first = 0;
    runs.first().length = timePoints;
    return runs;
}

} // namespace

bool writeBenchDataFile(const QString &fileName, int layers, int timePoints, quint32 seed)
{
    QRandomGenerator random(seed);
    const QVector<Run> runs = makeRuns(layers, timePoints, random);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#CORVELLA\n");
    QByteArray line;
    for (int t = 0; t < timePoints; ++t) {
        line.clear();
        for (const Run &run : runs) {
            const int offset = t - run.first;
            if (offset < 0 || offset >= run.length)
                continue;
            // A rise and a fall over the run, with some noise on every value.
            const double shape = std::sin(M_PI * (offset + 0.5) / run.length);
            const double noise = 0.8 + random.bounded(0.4);
            const qint64 value = std::max<qint64>(1, std::llround(run.height * shape * noise));
            if (!line.isEmpty())
                line += ';';
            line += run.field;
            line += QByteArray::number(value);
            line += '"';
        }
        line += '\n';
        file.write(line);
    }
    return file.commit();
}
