#include "model/recordsplitter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

const char quote = '"';
constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t highs = 0x8080808080808080u;
constexpr std::uint64_t lineFeeds = ones * static_cast<unsigned char>('\n');
// The bytes that change a delimiter count: a quote, a line end and the candidates.
constexpr std::uint64_t special = std::uint64_t(1) << quote | std::uint64_t(1) << '\n'
        | std::uint64_t(1) << '\r' | std::uint64_t(1) << ',' | std::uint64_t(1) << ';'
        | std::uint64_t(1) << '\t';

// The end of a line, "\n" or "\r\n", at position i.
bool lineEndsAt(std::string_view text, std::size_t i)
{
    return text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
}

// The number of zero bytes in x: a byte's low bits plus lows cannot carry into the next byte, and
// the product sums the bytes' flags into its top byte.
std::size_t zeroBytes(std::uint64_t x)
{
    constexpr std::uint64_t lows = ~highs;
    const std::uint64_t zeros = ~(((x & lows) + lows) | x) & highs;
    return std::size_t((zeros >> 7) * ones >> 56);
}

// In order of precedence, so that the first of equal counts wins.
constexpr std::array<char, 3> candidates {',', ';', '\t'};

// Counts the candidates outside quotes in the first record.
void countOutsideQuotes(std::string_view text, std::array<std::size_t, 3> &counts)
{
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Most bytes of a header are none of those that matter, which all lie below 64.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 64 || !(special >> byte & 1))
            continue;
        if (!quoted && lineEndsAt(text, i))
            break;
        if (c == quote)
            quoted = !quoted;
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            if (!quoted && c == candidates[k])
                ++counts[k];
        }
    }
}

} // namespace

RecordSplitter::RecordSplitter(std::string_view text, char delimiter)
    : text(text)
    , delimiter(delimiter)
    , delimiters(ones * static_cast<unsigned char>(delimiter))
{ }

char RecordSplitter::delimiterOf(std::string_view text)
{
    std::array<std::size_t, 3> counts {};
    // A first line without quotes, as most are, ends at its first line feed and every candidate
    // in it counts, eight bytes at a time: a header of many columns is long.
    const std::string_view line = text.substr(0, text.find('\n'));
    if (line.find(quote) != std::string_view::npos) {
        countOutsideQuotes(text, counts);
    } else {
        std::array<bool, 3> occurs {};
        for (std::size_t k = 0; k < candidates.size(); ++k)
            occurs[k] = line.find(candidates[k]) != std::string_view::npos;
        // Most first lines hold one of the candidates only, which wins whatever its count; a
        // search for each is much faster than counting.
        if (std::count(occurs.begin(), occurs.end(), true) < 2) {
            std::copy(occurs.begin(), occurs.end(), counts.begin());
        } else {
            std::size_t i = 0;
            for (; i + 8 <= line.size(); i += 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, line.data() + i, 8);
                for (std::size_t k = 0; k < candidates.size(); ++k)
                    counts[k] += zeroBytes(word ^ ones * static_cast<unsigned char>(candidates[k]));
            }
            for (; i < line.size(); ++i) {
                for (std::size_t k = 0; k < candidates.size(); ++k)
                    counts[k] += line[i] == candidates[k];
            }
        }
    }
    const auto best = std::max_element(counts.begin(), counts.end());
    return *best > 0 ? candidates[std::size_t(best - counts.begin())] : '\0';
}

std::size_t RecordSplitter::fieldEnd(std::size_t i) const
{
    // Eight bytes at a time: a byte of x is zero exactly where the high bit of
    // (x - ones) & ~x & highs is set.
    const auto zeroBytes = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t found = zeroBytes(word ^ delimiters) | zeroBytes(word ^ lineFeeds);
        // The lowest set bit marks the first match, the bytes being in little-endian order.
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
        if (found != 0)
            return i + std::size_t(__builtin_ctzll(found)) / 8;
    }
    while (i < text.size() && text[i] != delimiter && text[i] != '\n')
        ++i;
    return i;
}

bool RecordSplitter::next()
{
    const std::size_t size = text.size();
    while (pos < size && lineEndsAt(text, pos)) {
        pos += text[pos] == '\r' ? 2 : 1;
        ++lineNumber;
    }
    if (pos >= size || open)
        return false;
    recordLine = lineNumber;
    fieldViews.clear();
    unquoted.clear();
    buffer.clear();
    std::size_t i = pos;
    for (;;) {
        // Many fields are empty, in a table of many layers most of them.
        if (i < size && text[i] == delimiter) {
            fieldViews.emplace_back(text.data() + i, 0);
            ++i;
            continue;
        }
        if (i < size && text[i] == quote) {
            const Span span = unquote(i);
            if (open)
                return false;
            if (span.inBuffer)
                unquoted.push_back(Unquoted {fieldViews.size(), span});
            fieldViews.push_back(span.inBuffer ? std::string_view()
                                               : text.substr(span.begin, span.size));
        } else {
            const std::size_t start = i;
            if (i < size && text[i] != '\n')
                i = fieldEnd(i + 1);
            std::size_t end = i;
            if (i < size && text[i] == '\n' && end > start && text[end - 1] == '\r')
                --end;
            fieldViews.emplace_back(text.data() + start, end - start);
        }
        if (i < size && text[i] == delimiter) {
            ++i;
            continue;
        }
        break;
    }
    // i stands at the line's end, which the next call skips.
    pos = i;
    // The buffer has stopped growing, so views into it stay valid.
    for (const Unquoted &field : unquoted)
        fieldViews[field.index]
                = std::string_view(buffer).substr(field.span.begin, field.span.size);
    return true;
}

RecordSplitter::Span RecordSplitter::unquote(std::size_t &i)
{
    const std::size_t size = text.size();
    const std::size_t body = i + 1;
    const void *found = std::memchr(text.data() + body, quote, size - body);
    if (!found) {
        open = true;
        return Span {};
    }
    const std::size_t close = std::size_t(static_cast<const char *>(found) - text.data());
    const auto lineBreaks = std::count(text.begin() + long(body), text.begin() + long(close), '\n');
    // Most quoted fields end right after their closing quote and need no copy.
    const std::size_t after = close + 1;
    if (after == size || text[after] == delimiter || lineEndsAt(text, after)) {
        lineNumber += int(lineBreaks);
        i = after;
        return Span {body, close - body, false};
    }

    const std::size_t start = buffer.size();
    bool quoted = true;
    for (i = body; i < size; ++i) {
        const char c = text[i];
        if (quoted && c == quote) {
            if (i + 1 < size && text[i + 1] == quote)
                buffer += text[++i];
            else
                quoted = false;
            continue;
        }
        if (!quoted && (c == delimiter || lineEndsAt(text, i)))
            break;
        if (c == '\n')
            ++lineNumber;
        buffer += c;
    }
    if (quoted) {
        open = true;
        return Span {};
    }
    return Span {start, buffer.size() - start, true};
}
