/*
 * Puts leading byte order marks into the result by hand and leaves the remaining bytes to Qt's
 * decoders.
 */
#include "model/utf8text.h"

#include <QString>

#include <algorithm>
#include <cstring>

QString decodeUtf8Inside(const char *begin, const char *end)
{
    static const char mark[] = "\xEF\xBB\xBF";
    const auto startsWithMark
            = [&] { return end - begin >= 3 && std::memcmp(begin, mark, 3) == 0; };
    // Most texts hold no mark: one allocation then. ASCII, as most are, needs no decoding.
    if (!startsWithMark()) {
        const bool ascii = std::all_of(begin, end, [](char c) { return (c & 0x80) == 0; });
        return ascii ? QString::fromLatin1(begin, int(end - begin))
                     : QString::fromUtf8(begin, int(end - begin));
    }
    QString text;
    // Repeated, since fromUtf8 would drop a mark still in front: EF BB BF twice, then 41, gives
    // two U+FEFF and an A.
    while (startsWithMark()) {
        text += QChar(0xFEFF);
        begin += 3;
    }
    return text + QString::fromUtf8(begin, int(end - begin));
}

QString decodeUtf8Inside(std::string_view bytes)
{
    // An empty view gives two equal pointers, so no byte is read.
    return decodeUtf8Inside(bytes.data(), bytes.data() + bytes.size());
}
