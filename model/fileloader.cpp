#include "model/fileloader.h"

#include "model/datafileparser.h"
#include "model/dataset.h"
#include "model/filebytes.h"
#include "model/loadreport.h"

#include <QDebug>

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
    FileBytes file;
    return openFile(fileName, file, report) && readDataFile(fileName, file.bytes(), data, report);
}

bool DataLoader::openFile(const QString &fileName, FileBytes &file, LoadReport &report) const
{
    qDebug() << "Loading file: " << fileName;
    report = LoadReport();
    const QString reason = file.open(fileName);
    if (reason.isEmpty())
        return true;
    qWarning().noquote()
            << QStringLiteral("Could not open data file \"%1\": %2").arg(fileName, reason);
    report.error = reason;
    return false;
}

bool DataLoader::readDataFile(const QString &fileName, std::string_view bytes, DataSet &data,
                              LoadReport &report) const
{
    if (!parseDataFile(bytes.data(), qint64(bytes.size()), data, report)) {
        report.error = tr("The file has no valid #CORVELLA header.");
        return false;
    }
    data.source = fileName;
    if (report.unreadableValues > 0)
        warnUnreadable(fileName, report);
    return true;
}
