#include "model/fileloader.h"

#include "model/datafileparser.h"
#include "model/dataset.h"
#include "model/loadreport.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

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

    // Mapping spares a copy of a large file; what cannot be mapped, or reports no size as files
    // under /proc do, is read.
    const qint64 size = file.size();
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray read = mapped ? QByteArray() : file.readAll();
    const char *bytes = mapped ? reinterpret_cast<const char *>(mapped) : read.constData();
    if (!parseDataFile(bytes, mapped ? size : read.size(), data, report)) {
        report.error = tr("The file has no valid #CORVELLA header.");
        return false;
    }
    data.source = fileName;
    if (report.unreadableValues > 0)
        warnUnreadable(fileName, report);
    return true;
}
