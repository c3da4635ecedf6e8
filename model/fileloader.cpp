/*
 * Loads a data file in two steps: openFile reads the text under the given limits, then
 * readDataFile parses it into the data set. Both return false on failure and leave the reason in
 * the shared LoadReport, which also carries the count of unreadable values. Those values only
 * cause a warning, and the load still succeeds.
 */
#include "model/fileloader.h"

#include "model/datafileparser.h"
#include "model/dataset.h"
#include "model/loadreport.h"
#include "model/loadtext.h"

#include <QDebug>

#include <cstdlib>
#include <new>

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
    // The seed belongs to the whole process, so constructing another loader restarts the rand()
    // sequence.
    srand(1234);
}

bool DataLoader::LoadData(const QString &fileName, DataSet &data) const
{
    LoadReport report;
    return LoadData(fileName, data, report);
}

bool DataLoader::LoadData(const QString &fileName, DataSet &data, LoadReport &report,
                          const LoadLimits &limits) const
{
    // The text is held here for both steps, since the parser works on a view of it. The && keeps
    // parsing from starting after a failed read.
    LoadText file;
    return openFile(fileName, file, limits, false, report)
            && readDataFile(fileName, file, data, report);
}

bool DataLoader::openFile(const QString &fileName, LoadText &file, const LoadLimits &limits,
                          bool tablesToo, LoadReport &report) const
{
    qDebug() << "Loading file: " << fileName;
    // A reused report must start empty: the parser adds to its count and records the first bad
    // line only while that count is 0.
    report = LoadReport();
    if (file.read(fileName, limits, tablesToo, report))
        return true;
    qWarning().noquote() << QStringLiteral("Could not load \"%1\": %2").arg(fileName, report.error);
    return false;
}

bool DataLoader::readDataFile(const QString &fileName, const LoadText &file, DataSet &data,
                              LoadReport &report) const
{
    const std::string_view text = file.text();
    try {
        if (!parseDataFile(text.data(), qint64(text.size()), file.memoryLeft(), data, report)) {
            // The parser leaves the error empty only when the header does not match; a text that
            // is too large brings its own reason.
            if (report.error.isEmpty())
                report.error = tr("The file has no valid #CORVELLA header.");
            return false;
        }
    } catch (const std::bad_alloc &) {
        // Running out of memory while parsing becomes an ordinary load failure instead of an
        // exception for the caller.
        report.error = tr("The file needs more memory than is available.");
        return false;
    }
    // The parser does not set the source, so it is filled in here, and only after success.
    data.source = fileName;
    if (report.unreadableValues > 0)
        warnUnreadable(fileName, report);
    return true;
}
