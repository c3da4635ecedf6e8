#include "model/loadtext.h"

#include "model/loadlimits.h"
#include "model/loadreport.h"
#include "model/tablereader.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

const std::string_view byteOrderMark = "\xEF\xBB\xBF";
// A line, once decoded, must fit in a QString, whose size Qt counts in an int of bytes.
const qint64 longestLine = (std::numeric_limits<int>::max() - 64) / 2;
const qint64 mostLines = std::numeric_limits<int>::max();
// Decoded through a QString into UTF-8 of up to three bytes a unit, both counted in ints.
const qint64 longestUtf16 = (std::numeric_limits<int>::max() - 64) / 3 * 2;

QString tr(const char *text)
{
    return QCoreApplication::translate("DataLoader", text);
}

bool startsWithDataFileHeader(std::string_view text)
{
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line == "#CORVELLA";
}

// UTF-16 bytes after their byte order mark in UTF-8; the NUL that may end them is not among them.
QByteArray utf8FromUtf16(std::string_view bytes)
{
    const bool littleEndian = bytes.substr(0, 2) == "\xFF\xFE";
    QString text;
    text.reserve(int(bytes.size() / 2));
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
        const auto high = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
        text += QChar(char16_t(low | (high << 8)));
    }
    // Not null, even when empty: the file was UTF-16.
    QByteArray utf8 = text.toUtf8();
    return utf8.isNull() ? QByteArray("") : utf8;
}

} // namespace

bool LoadText::read(const QString &fileName, const LoadLimits &limits, bool tablesToo,
                    LoadReport &report)
{
    memory = LoadSize::available(limits);
    const QString reason = file.open(fileName, limits, memory);
    if (!reason.isEmpty())
        return refuse(reason, report);
    // The first bytes decide, so that a device or a stream of another kind is not read on.
    const std::string_view start = decoded(file.bytes());
    if (file.bytes().empty() && !file.endsAtNul())
        return refuse(tablesToo ? tr("The file is empty.")
                                : tr("The file has no valid #CORVELLA header."),
                      report);
    if (!startsWithDataFileHeader(start) && !(tablesToo && TableReader::isTable(start)))
        return refuse(tablesToo ? tr("The file is neither a data file (first line #CORVELLA) "
                                     "nor a table (a first line with commas, semicolons or "
                                     "tabs).")
                                : tr("The file has no valid #CORVELLA header."),
                      report);
    const QString readError = file.readRest();
    if (!readError.isEmpty())
        return refuse(readError, report);
    if (file.utf16() && qint64(file.bytes().size()) > longestUtf16)
        return refuse(tr("The file holds %1 of UTF-16 text; at most %2 can be read.")
                              .arg(LoadSize::text(qint64(file.bytes().size())),
                                   LoadSize::text(longestUtf16)),
                      report);
    content = decoded(file.bytes());
    memory = std::max<qint64>(0, memory - qint64(file.bytes().size()) - fromUtf16.size());
    if (!fits(report))
        return false;
    if (file.endsAtNul())
        report.nulLine = int(std::count(content.begin(), content.end(), '\n')) + 1;
    return true;
}

bool LoadText::isDataFile() const
{
    return startsWithDataFileHeader(content);
}

bool LoadText::refuse(const QString &reason, LoadReport &report)
{
    report.error = reason;
    return false;
}

// Lines and their number are counted in ints further on; only a text of more bytes than a line
// may hold can have too many or too long ones.
bool LoadText::fits(LoadReport &report) const
{
    if (qint64(content.size()) <= longestLine)
        return true;
    const QLocale numbers(QLocale::English);
    const char *const begin = content.data();
    const qint64 size = qint64(content.size());
    const qint64 newlines = std::count(content.begin(), content.end(), '\n');
    if (newlines >= mostLines) {
        report.error = tr("The file has %1 lines; at most %2 can be read.")
                               .arg(numbers.toString(newlines + 1), numbers.toString(mostLines));
        return false;
    }
    // The last line break within reach of a line's start ends it, or a later one: about one
    // search per longest line's length.
    for (qint64 start = 0; size - start > longestLine;) {
        const void *end = ::memrchr(begin + start, '\n', std::size_t(longestLine + 1));
        if (!end) {
            const auto newline = static_cast<const char *>(
                    std::memchr(begin + start, '\n', std::size_t(size - start)));
            const qint64 length = (newline ? newline - begin : size) - start;
            report.error
                    = tr("Line %1 holds %2 bytes; a line can hold at most %3.")
                              .arg(numbers.toString(std::count(begin, begin + start, '\n') + 1),
                                   numbers.toString(length), numbers.toString(longestLine));
            return false;
        }
        start = static_cast<const char *>(end) - begin + 1;
    }
    return true;
}

std::string_view LoadText::decoded(std::string_view bytes)
{
    std::string_view text = bytes;
    if (file.utf16()) {
        fromUtf16 = utf8FromUtf16(bytes);
        text = std::string_view(fromUtf16.constData(), std::size_t(fromUtf16.size()));
    }
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    return text;
}
