#include "model/fileloader.h"

#include "model/dataset.h"
#include "model/loadreport.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

const QString header = QStringLiteral("#CORVELLA");

// UTF-8 up to the first NUL byte; fromUtf8 drops one leading byte order mark.
QString decode(QByteArray bytes)
{
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

// Lines end with "\n" or "\r\n"; a terminator at the very end does not start another line.
QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString unterminated = lines.takeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!unterminated.isEmpty())
        lines.append(unterminated);
    return lines;
}

// Anything that is not a finite float, including inf and nan, reads as -1 and is counted.
float toValue(const QString &text, int line, LoadReport &report)
{
    bool ok = false;
    const float value = QLocale::c().toFloat(text, &ok);
    if (ok && std::isfinite(value))
        return value;
    if (report.unreadableValues++ == 0)
        report.firstUnreadableLine = line;
    return -1.0f;
}

void addField(QMap<QString, Layer> &layers, const QString &field, int j, int count,
              LoadReport &report)
{
    // Every field is enclosed in one character on each side, whatever that character is.
    const QString body = field.size() > 2 ? field.mid(1, field.size() - 2) : QString();
    const QStringList parts = body.split(QLatin1Char(','));
    const QString &name = parts.first();
    // Time point j stands on line j + 2 of the file, after the header.
    const float v = toValue(parts.last(), j + 2, report);

    auto it = layers.find(name);
    if (it == layers.end()) {
        Layer layer;
        layer.name = name;
        layer.values.fill(0.0f, count);
        layer.firstIndex = j;
        layer.lastIndex = count - 1;
        it = layers.insert(name, layer);
    }

    Layer &layer = *it;
    if (v > layer.maxValue) {
        layer.maxValue = v;
        layer.maxIndex = j;
    }
    if (v > 0.0f)
        layer.lastIndex = j;
    layer.values[j] = v;
    layer.sum += v;
    if (j > 0) {
        const float d = std::abs(v - layer.values.at(j - 1));
        if (!(d < layer.volatility))
            layer.volatility = d;
    }
}

void warnUnreadable(const QString &fileName, const LoadReport &report)
{
    const QString text = report.unreadableValues == 1
            ? QStringLiteral(
                    "%1 value in \"%2\" could not be read and counts as -1 (first on line %3)")
            : QStringLiteral(
                    "%1 values in \"%2\" could not be read and count as -1 (first on line %3)");
    // One arg() call, so that a file name holding "%3" is not substituted again.
    qWarning().noquote() << text.arg(QString::number(report.unreadableValues), fileName,
                                     QString::number(report.firstUnreadableLine));
}

// The system's reason why the file cannot be read, or an empty string once it is open.
QString openForReading(QFile &file)
{
    // A directory opens on Linux and reads as empty, so it is refused here.
    if (QFileInfo(file).isDir())
        return DataLoader::tr("Is a directory");
    return file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
}

} // namespace

DataLoader::DataLoader(QObject *parent)
    : QObject(parent)
{
    srand(1234);
}

bool DataLoader::LoadData(const QString &fileName, DataSet &data) const
{
    LoadReport report;
    return LoadData(fileName, data, report);
}

bool DataLoader::LoadFile(const QString &fileName, DataSet &data, LoadReport &report) const
{
    return LoadData(fileName, data, report);
}

bool DataLoader::LoadData(const QString &fileName, DataSet &data, LoadReport &report) const
{
    qDebug() << "Loading file: " << fileName;
    report = LoadReport();

    QFile file(fileName);
    const QString reason = openForReading(file);
    if (!reason.isEmpty()) {
        qWarning().noquote()
                << QStringLiteral("Could not open data file \"%1\": %2").arg(fileName, reason);
        report.error = reason;
        return false;
    }

    QStringList lines = splitLines(decode(file.readAll()));
    if (lines.isEmpty() || lines.takeFirst() != header) {
        report.error = tr("The file has no valid #CORVELLA header.");
        return false;
    }

    const int count = lines.size();
    QMap<QString, Layer> layers;
    for (int j = 0; j < count; ++j) {
        for (const QString &field : lines.at(j).split(QLatin1Char(';')))
            addField(layers, field, j, count, report);
    }
    if (report.unreadableValues > 0)
        warnUnreadable(fileName, report);

    data.source = fileName;
    data.count = count;
    data.layers = layers.values();
    data.computeStatistics();
    return true;
}
