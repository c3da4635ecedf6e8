#include "model/dataset.h"
#include "model/filebytes.h"
#include "model/fileloader.h"
#include "model/loadreport.h"
#include "model/tablereader.h"

#include <string_view>

namespace {

const std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool startsWithDataFileHeader(std::string_view text)
{
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line == "#CORVELLA";
}

} // namespace

bool DataLoader::LoadFile(const QString &fileName, DataSet &data, LoadReport &report,
                          const QStringList &columns) const
{
    FileBytes file;
    if (!openFile(fileName, file, report))
        return false;
    // Like a data file, the text ends at the first NUL byte, after a byte order mark.
    std::string_view text = file.bytes();
    text = text.substr(0, text.find('\0'));
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    if (startsWithDataFileHeader(text) || !TableReader::isTable(text)) {
        // Data files, and whatever is neither a data file nor a table, meet the loader's own
        // checks and messages.
        if (!readDataFile(fileName, file.bytes(), data, report))
            return false;
        data.timeLabels.clear();
        data.timeHeader.clear();
        return true;
    }
    return TableReader::read(fileName, text, columns, data, report);
}
