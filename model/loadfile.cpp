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

// The text of a file with a UTF-16 byte order mark in UTF-8, up to its first NUL character; a
// null array for any other file.
QByteArray utf8FromUtf16(std::string_view bytes)
{
    const bool littleEndian = bytes.substr(0, 2) == "\xFF\xFE";
    if (!littleEndian && bytes.substr(0, 2) != "\xFE\xFF")
        return QByteArray();
    QString text;
    text.reserve(int(bytes.size() / 2));
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
        const auto high = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
        const char16_t unit = char16_t(low | (high << 8));
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    // Not null, even when empty: the file was UTF-16.
    QByteArray utf8 = text.toUtf8();
    return utf8.isNull() ? QByteArray("") : utf8;
}

// The caller logs that the file could not be loaded, as for a data file without its header.
bool refuse(const QString &reason, LoadReport &report)
{
    report.error = reason;
    return false;
}

} // namespace

bool DataLoader::LoadFile(const QString &fileName, DataSet &data, LoadReport &report,
                          const QStringList &columns) const
{
    FileBytes file;
    if (!openFile(fileName, file, report))
        return false;
    // UTF-16 text, as spreadsheets export "Unicode text", is read as the same text in UTF-8.
    const QByteArray fromUtf16 = utf8FromUtf16(file.bytes());
    const std::string_view bytes = fromUtf16.isNull()
            ? file.bytes()
            : std::string_view(fromUtf16.constData(), std::size_t(fromUtf16.size()));
    // Like a data file, the text ends at the first NUL byte, after a byte order mark.
    std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    if (bytes.empty())
        return refuse(tr("The file is empty."), report);
    if (!startsWithDataFileHeader(text) && !TableReader::isTable(text))
        return refuse(tr("The file is neither a data file (first line #CORVELLA) nor a table (a "
                         "first line with commas, semicolons or tabs)."),
                      report);
    if (startsWithDataFileHeader(text)) {
        if (!readDataFile(fileName, bytes, data, report))
            return false;
        data.timeLabels.clear();
        data.timeHeader.clear();
        data.valueHeader.clear();
        return true;
    }
    return TableReader::read(fileName, text, columns, data, report);
}
