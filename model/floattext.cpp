#include "model/floattext.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Exact as doubles, so that one multiplication or division rounds correctly.
const double powersOfTen[]
        = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const int largestExactPower = 22;
const std::uint64_t exactLimit = std::uint64_t(1) << 53;

// Appends the digits from `from` on to the mantissa and returns where they end; beyond 19 digits
// it wraps around. Accumulated in a local, which the compiler may keep in a register: a store
// through the reference could alias the characters read.
const char *readDigits(const char *from, const char *to, std::uint64_t &mantissa)
{
    std::uint64_t digits = mantissa;
    for (; from < to && isDigit(*from); ++from)
        digits = digits * 10 + unsigned(*from - '0');
    mantissa = digits;
    return from;
}

constexpr std::uint64_t zeroDigits = 0x3030303030303030u;

// Four to eight bytes at the end of a word of '0's, which then reads as eight digits, the missing
// ones leading. Loaded in words of fixed size, which the compiler keeps in registers: the first
// four bytes and the last four, which overlap where fewer than eight are given.
std::uint64_t digitWord(const char *begin, std::size_t size)
{
    std::uint64_t word = 0;
    if (size == 8) {
        std::memcpy(&word, begin, 8);
        return word;
    }
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, begin, 4);
    std::memcpy(&last, begin + size - 4, 4);
    const unsigned leading = unsigned(8 * (8 - size));
    return zeroDigits >> (64 - leading) | std::uint64_t(first) << leading
            | std::uint64_t(last) << 32;
}

// The number eight digits make, false when a byte of the word is no digit.
bool readEightDigits(std::uint64_t word, std::uint64_t &number)
{
    constexpr std::uint64_t highNibbles = 0xF0F0F0F0F0F0F0F0u;
    // A digit's high nibble is 3, and still is with 6 added; adding carries past a byte only from
    // one whose high nibble is not.
    if (((word & highNibbles) | ((word + 0x0606060606060606u) & highNibbles) >> 4)
        != 0x3333333333333333u)
        return false;
    // Little-endian, the first digit is the lowest byte: pairs of digits, then fours, then eight.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    word -= zeroDigits;
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
    number = (word * 10000 + (word >> 32)) & 0xFFFFFFFFu;
    return true;
}

// A text of 1 to 15 digits, all of them exact as a double: a few at a time, four or more eight
// at a time.
bool readPlainDigits(const char *begin, std::size_t size, double &value)
{
    constexpr std::uint64_t scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    std::uint64_t high = 0;
    if (size < 4) {
        if (readDigits(begin, begin + size, high) != begin + size)
            return false;
    } else if (size <= 8) {
        if (!readEightDigits(digitWord(begin, size), high))
            return false;
    } else {
        std::uint64_t low = 0;
        if (!readEightDigits(digitWord(begin, 8), high)
            || (size - 8 < 4 ? readDigits(begin + 8, begin + size, low) != begin + size
                             : !readEightDigits(digitWord(begin + 8, size - 8), low)))
            return false;
        high = high * scales[size - 8] + low;
    }
    value = double(high);
    return true;
}

} // namespace

DecimalText readDouble(const char *begin, const char *end, double &value)
{
    // Plain digits first, the commonest number in tables and data files: up to 15 of them are
    // exact as a double.
    if (begin < end && end - begin <= 15 && readPlainDigits(begin, std::size_t(end - begin), value))
        return DecimalText::Number;
    while (begin < end && isSpace(*begin))
        ++begin;
    while (end > begin && isSpace(end[-1]))
        --end;

    // [sign] digits [. digits] [e [sign] digits], with at least one digit before the exponent.
    // The digits before the exponent make up the mantissa.
    const char *p = begin;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    // Beyond 19 digits the mantissa counts as not exact.
    std::uint64_t mantissa = 0;
    const char *integer = p;
    p = readDigits(p, end, mantissa);
    int digits = int(p - integer);
    int exponent = 0;
    if (p < end && *p == '.') {
        const char *fraction = ++p;
        p = readDigits(p, end, mantissa);
        exponent = -int(p - fraction);
        digits -= exponent;
    }
    if (digits == 0)
        return DecimalText::NotANumber;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        const char *powerDigits = p;
        int power = 0;
        for (; p < end && isDigit(*p); ++p)
            power = power < 100000 ? power * 10 + (*p - '0') : power;
        if (p == powerDigits)
            return DecimalText::NotANumber;
        exponent += negative ? -power : power;
    }
    if (p != end)
        return DecimalText::NotANumber;

    if (digits <= 19 && mantissa < exactLimit && std::abs(exponent) <= largestExactPower) {
        const double scale = powersOfTen[std::abs(exponent)];
        value = exponent < 0 ? double(mantissa) / scale : double(mantissa) * scale;
        if (*begin == '-')
            value = -value;
        return DecimalText::Number;
    }
    // from_chars takes no plus sign.
    const char *text = *begin == '+' ? begin + 1 : begin;
    return std::from_chars(text, end, value).ec == std::errc() ? DecimalText::Number
                                                               : DecimalText::OutOfRange;
}

bool readFloat(const char *begin, const char *end, float &value)
{
    // Like QLocale, round to double first: rounding the decimal straight to float differs near
    // the midpoints between two floats.
    double number = 0.0;
    if (readDouble(begin, end, number) != DecimalText::Number)
        return false;
    if (std::fabs(number) > FLT_MAX)
        return false;
    // A number with a non-zero digit before its exponent that ends up as zero has underflowed.
    const auto nonZeroDigit = [](char c) { return c >= '1' && c <= '9'; };
    const auto exponentOf = [](char c) { return c == 'e' || c == 'E'; };
    if (float(number) == 0.0f
        && std::any_of(begin, std::find_if(begin, end, exponentOf), nonZeroDigit))
        return false;
    value = float(number);
    return true;
}
