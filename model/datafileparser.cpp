#include "model/datafileparser.h"

#include "model/dataset.h"
#include "model/floattext.h"
#include "model/layertable.h"
#include "model/loadlimits.h"
#include "model/loadreport.h"
#include "model/utf8text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

const std::string_view header = "#CORVELLA";
const std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

const char *findByte(const char *begin, const char *end, char byte)
{
    const void *found = std::memchr(begin, byte, std::size_t(end - begin));
    return found ? static_cast<const char *>(found) : end;
}

// Lines end with "\n" or "\r\n". A terminator at the very end starts no line, and a last line
// without one keeps a trailing "\r".
class LineReader
{
public:
    LineReader(const char *begin, const char *end)
        : pos(begin)
        , end(end)
    { }

    bool next(const char *&line, const char *&lineEnd)
    {
        if (pos == end)
            return false;
        const char *newline = findByte(pos, end, '\n');
        line = pos;
        lineEnd = newline;
        if (newline != end && newline != pos && newline[-1] == '\r')
            --lineEnd;
        pos = newline == end ? end : newline + 1;
        return true;
    }

    qint64 remaining() const
    {
        qint64 lines = 0;
        for (const char *p = pos; p != end; ++lines) {
            const char *newline = findByte(p, end, '\n');
            p = newline == end ? end : newline + 1;
        }
        return lines;
    }

private:
    const char *pos;
    const char *end;
};

// Fields go to the layer table; values that do not convert count as -1 and are counted.
class FieldReader
{
public:
    FieldReader(LayerTable &table, LoadReport &report)
        : table(table)
        , report(report)
    { }

    void read(const char *begin, const char *end, int j);

private:
    void readDecoded(const QString &field, int j);
    float value(const char *begin, const char *end, int j);
    float value(const QString &text, int j);
    float unreadable(int j);

    LayerTable &table;
    LoadReport &report;
};

// A field is enclosed in one character on each side, whatever that character is. When both are
// single bytes, the bytes between them are the body; otherwise the field is decoded first, since
// a character may take several bytes and two UTF-16 code units.
void FieldReader::read(const char *begin, const char *end, int j)
{
    const bool enclosed = end - begin > 2;
    if (enclosed && !(isAscii(*begin) && isAscii(end[-1]))) {
        readDecoded(decodeUtf8Inside(begin, end), j);
        return;
    }
    const char *body = enclosed ? begin + 1 : end;
    const char *bodyEnd = enclosed ? end - 1 : end;
    // The value text starts after the last comma, the name ends at the first.
    const char *lastComma = bodyEnd;
    for (const char *c = bodyEnd; c != body;) {
        if (*--c == ',') {
            lastComma = c;
            break;
        }
    }
    const float v = value(lastComma == bodyEnd ? body : lastComma + 1, bodyEnd, j);
    table.add(table.find(body, lastComma, j), j, v);
}

void FieldReader::readDecoded(const QString &field, int j)
{
    const QString body = field.size() > 2 ? field.mid(1, field.size() - 2) : QString();
    const int nameEnd = body.indexOf(QLatin1Char(','));
    const float v = value(body.mid(body.lastIndexOf(QLatin1Char(',')) + 1), j);
    table.add(table.find(nameEnd < 0 ? body : body.left(nameEnd), j), j, v);
}

float FieldReader::value(const char *begin, const char *end, int j)
{
    float v = 0.0f;
    if (readFloat(begin, end, v))
        return v;
    // Beyond ASCII, QLocale still finds numbers among other kinds of white space.
    if (std::any_of(begin, end, [](char c) { return !isAscii(c); }))
        return value(decodeUtf8Inside(begin, end), j);
    return unreadable(j);
}

float FieldReader::value(const QString &text, int j)
{
    bool ok = false;
    const float v = QLocale::c().toFloat(text, &ok);
    return ok && std::isfinite(v) ? v : unreadable(j);
}

float FieldReader::unreadable(int j)
{
    // Time point j stands on line j + 2 of the file, after the header.
    if (report.unreadableValues++ == 0)
        report.firstUnreadableLine = j + 2;
    return -1.0f;
}

} // namespace

bool parseDataFile(const char *bytes, qint64 size, qint64 memory, DataSet &data, LoadReport &report)
{
    // The text ends at the first NUL byte; a byte order mark at its start is skipped.
    const char *begin = bytes;
    const char *end = size > 0 ? findByte(bytes, bytes + size, '\0') : bytes;
    if (std::string_view(begin, std::size_t(end - begin)).substr(0, 3) == byteOrderMark)
        begin += byteOrderMark.size();

    LineReader lines(begin, end);
    const char *line = nullptr;
    const char *lineEnd = nullptr;
    if (!lines.next(line, lineEnd) || std::string_view(line, std::size_t(lineEnd - line)) != header)
        return false;

    const qint64 lineCount = lines.remaining();
    report.error = LoadSize::tooLarge(1, lineCount, memory);
    if (!report.error.isEmpty())
        return false;
    const int count = int(lineCount);
    LayerTable table(count,
                     count == 0 ? std::numeric_limits<qint64>::max()
                                : memory / qint64(sizeof(float)) / count);
    FieldReader fields(table, report);
    for (int j = 0; lines.next(line, lineEnd); ++j) {
        table.startLine();
        for (const char *field = line;;) {
            const char *semicolon = findByte(field, lineEnd, ';');
            fields.read(field, semicolon, j);
            if (semicolon == lineEnd)
                break;
            field = semicolon + 1;
        }
    }
    report.error = LoadSize::tooLarge(table.size(), count, memory);
    if (!report.error.isEmpty())
        return false;

    data.count = count;
    data.layers = table.takeLayers();
    data.computeStatistics();
    return true;
}
