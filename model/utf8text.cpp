/*
 * Turns leading byte order marks into characters by hand and leaves the remaining bytes to
 * QString::fromUtf8.
 */
#include "model/utf8text.h"

#include <QString>

#include <cstring>

QString decodeUtf8Inside(const char *begin, const char *end)
{
    static const char mark[] = "\xEF\xBB\xBF";
    const auto startsWithMark
            = [&] { return end - begin >= 3 && std::memcmp(begin, mark, 3) == 0; };
    // Most texts hold no mark: one allocation then.
    if (!startsWithMark())
        return QString::fromUtf8(begin, int(end - begin));
    QString text;
    // Repeats because fromUtf8 would drop a mark still in front: two marks followed by "A" give
    // three characters.
    while (startsWithMark()) {
        text += QChar(0xFEFF);
        begin += 3;
    }
    return text + QString::fromUtf8(begin, int(end - begin));
}

QString decodeUtf8Inside(std::string_view bytes)
{
    return decodeUtf8Inside(bytes.data(), bytes.data() + bytes.size());
}
