/*
 * Loads a file chosen by the user, taking one of two paths by the kind of its text. openFile reads
 * the text and fills the report; a data file then goes to readDataFile, anything else to the table
 * reader. Text cut short by a NUL byte loses its unfinished row on the table path only, and
 * nulNote words the matching message from the report.
 */
#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/loadreport.h"
#include "model/loadtext.h"
#include "model/tablereader.h"

#include <new>

namespace {

// Drops the last line when a NUL cut it short: a table's row is whole or not at all.
std::string_view withoutCutRow(std::string_view text, LoadReport &report)
{
    if (report.nulLine == 0 || text.empty() || text.back() == '\n')
        return text;
    report.nulCutRow = true;
    // With text "a,b\n1,2\n3" the row "3" goes and the newline before it stays; without any
    // newline nothing is left.
    const std::size_t newline = text.rfind('\n');
    return text.substr(0, newline == std::string_view::npos ? 0 : newline + 1);
}

} // namespace

QString nulNote(const LoadReport &report)
{
    if (report.nulLine == 0)
        return QString();
    return (report.nulCutRow
                    ? DataLoader::tr("The file holds a NUL byte on line %1; the text after it was "
                                     "not read, nor the row it cuts.")
                    : DataLoader::tr("The file holds a NUL byte on line %1; the text after it was "
                                     "not read."))
            .arg(report.nulLine);
}

bool DataLoader::LoadFile(const QString &fileName, DataSet &data, LoadReport &report,
                          const QStringList &columns, const LoadLimits &limits) const
{
    LoadText file;
    if (!openFile(fileName, file, limits, true, report))
        return false;
    if (file.isDataFile()) {
        if (!readDataFile(fileName, file, data, report))
            return false;
        // Labels and headers of a table loaded earlier would otherwise remain. They are cleared
        // only after success, so a failed load keeps them.
        data.timeLabels.clear();
        data.timeHeader.clear();
        data.valueHeader.clear();
        return true;
    }
    // Qt reports what it cannot allocate by throwing; any size not checked before lands here.
    try {
        return TableReader::read(fileName, withoutCutRow(file.text(), report), columns,
                                 file.memoryLeft(), data, report);
    } catch (const std::bad_alloc &) {
        report.error = tr("The file needs more memory than is available.");
        return false;
    }
}
