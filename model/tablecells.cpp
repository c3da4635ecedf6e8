/*
 * Reads a cell's bytes as a number, a date or a mark for a missing value, and puts time labels in
 * order. For the order, each label passes through cellText and becomes a key, and the positions
 * are then sorted by key. Numbers are tried first and dates second; one label that does not fit
 * rules out that kind for the whole list. Nothing changes between calls except what callers own:
 * the number they pass in and the scratch buffer, which a returned view may point into.
 */
#include "model/tablecells.h"

#include "model/floattext.h"
#include "model/utf8text.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed. Unlike
// std::isspace, this depends on no locale and accepts negative chars, so bytes beyond ASCII are
// simply no blanks.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The result views the same bytes as the argument and lives no longer than they do. A text of
// blanks alone becomes empty.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view viewOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

// Reads characters from a trimmed cell, front to back.
class Scanner
{
public:
    // Holds a view only, so the bytes must outlive the scanner. Reading moves the front of the
    // view and leaves the bytes alone.
    explicit Scanner(std::string_view text)
        : text(text)
    { }

    bool atEnd() const { return text.empty(); }
    bool take(char c)
    {
        if (text.empty() || text.front() != c)
            return false;
        text.remove_prefix(1);
        return true;
    }
    // Exactly `count` digits, as a number; -1 when they are not there.
    int digits(int count)
    {
        if (int(text.size()) < count)
            return -1;
        int value = 0;
        for (int k = 0; k < count; ++k) {
            if (!isDigit(text[std::size_t(k)]))
                return -1;
            value = value * 10 + (text[std::size_t(k)] - '0');
        }
        text.remove_prefix(std::size_t(count));
        return value;
    }
    // As many digits as there are; the count taken.
    std::string_view allDigits()
    {
        std::size_t n = 0;
        while (n < text.size() && isDigit(text[n]))
            ++n;
        const std::string_view taken = text.substr(0, n);
        text.remove_prefix(n);
        return taken;
    }

private:
    std::string_view text;
};

// Offsets are returned before their sign is applied, so a real one is never negative and -1 is
// free to mean failure.
const int invalidOffset = -1;

// Seconds from "hh:mm" or "hhmm" after the sign of a zone offset.
int offsetOf(Scanner &scan)
{
    // The colon is optional, so "02:00" and "0200" both give 2 * 3600 + 0 = 7200. Both numbers
    // need two digits: "2:00" fails.
    const int hours = scan.digits(2);
    scan.take(':');
    const int minutes = scan.digits(2);
    return hours < 0 || minutes < 0 ? invalidOffset : hours * 3600 + minutes * 60;
}

// YYYY[-MM[-DD[(T| )hh:mm[:ss[.fff…]][Z|±hh[:]mm]]]]; invalid when the label is no date.
QDateTime instant(std::string_view cell)
{
    Scanner scan(trimmed(cell));
    const int year = scan.digits(4);
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int offset = 0;
    if (year < 0)
        return QDateTime();
    if (scan.take('-')) {
        if ((month = scan.digits(2)) < 0)
            return QDateTime();
        if (scan.take('-')) {
            if ((day = scan.digits(2)) < 0)
                return QDateTime();
            // A zone is read only inside this branch, so a date without a time of day cannot carry
            // one: "2024-01-01Z" fails at the check for leftovers.
            if (scan.take('T') || scan.take(' ')) {
                if ((hour = scan.digits(2)) < 0 || !scan.take(':') || (minute = scan.digits(2)) < 0)
                    return QDateTime();
                if (scan.take(':')) {
                    if ((second = scan.digits(2)) < 0)
                        return QDateTime();
                    if (scan.take('.')) {
                        // All digits are taken, although only three count, so that a zone may
                        // follow. Further digits are cut off, not rounded: ".9999" gives 999.
                        const std::string_view fraction = scan.allDigits();
                        if (fraction.empty())
                            return QDateTime();
                        // Milliseconds from the first three digits, "5" being 500.
                        for (std::size_t k = 0; k < 3; ++k)
                            millisecond = millisecond * 10
                                    + (k < fraction.size() ? fraction[k] - '0' : 0);
                    }
                }
                // With neither sign the "Z" is optional, and a time without a zone is read as UTC.
                // The minus is consumed in the condition below, so offsetOf starts at the hours in
                // both cases.
                const bool east = scan.take('+');
                if (!east && !scan.take('-'))
                    scan.take('Z');
                else if ((offset = offsetOf(scan)) == invalidOffset)
                    return QDateTime();
                else if (!east)
                    offset = -offset;
            }
        }
    }
    // Leftovers make the label no date: "20240101" gives the year 2024 and then stops before
    // "0101".
    if (!scan.atEnd())
        return QDateTime();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    // The scanner checks only how many digits there are; ranges are checked here, so "2023-02-30"
    // and "25:00" fail at this point.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

// The texts' keys, or none when some text has none.
template<typename Key, typename KeyOf>
std::optional<std::vector<Key>> keysOf(int count,
                                       const std::function<std::string_view(int)> &textAt,
                                       KeyOf keyOf)
{
    std::vector<Key> keys;
    keys.reserve(std::size_t(count));
    // Shared by all the labels, so the next one may overwrite it. A key must therefore own its
    // value and not view the text.
    QByteArray scratch;
    for (int k = 0; k < count; ++k) {
        std::optional<Key> key = keyOf(TableCells::cellText(textAt(k), scratch));
        // One label without a key ends the attempt, and the remaining labels are not read.
        if (!key)
            return std::nullopt;
        keys.push_back(std::move(*key));
    }
    return keys;
}

// Returns positions, not keys: the keys 3, 1, 2 give 1, 2, 0. Equal keys keep their order, which
// is why the sort is stable.
template<typename Key>
std::vector<int> ascending(const std::vector<Key> &keys)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Tables tend to list their time points in order already.
    if (!std::is_sorted(keys.begin(), keys.end()))
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    return order;
}

} // namespace

bool TableCells::isAscii(std::string_view bytes)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string_view TableCells::cellText(std::string_view raw, QByteArray &scratch)
{
    if (isAscii(raw))
        return raw;
    // The returned view is valid only until scratch is next changed or destroyed.
    scratch = decodeUtf8Inside(raw).trimmed().toUtf8();
    return viewOf(scratch);
}

bool TableCells::isBlank(std::string_view text)
{
    // Empty text counts as blank.
    return std::all_of(text.begin(), text.end(), isSpace);
}

bool TableCells::isNumber(std::string_view cell)
{
    double number = 0.0;
    return readDouble(cell.data(), cell.data() + cell.size(), number) != DecimalText::NotANumber;
}

bool TableCells::readNumber(std::string_view cell, double &number)
{
    switch (readDouble(cell.data(), cell.data() + cell.size(), number)) {
    case DecimalText::Number:
        return true;
    // A value out of range still counts as a number, so number is set again from the trimmed text
    // and the cell is accepted.
    case DecimalText::OutOfRange: {
        const std::string_view text = trimmed(cell);
        number = QLocale::c().toDouble(QLatin1String(text.data(), int(text.size())));
        return true;
    }
    case DecimalText::NotANumber:
        break;
    }
    return false;
}

bool TableCells::readDecimalComma(std::string_view cell, double &number)
{
    // A second comma or a point means the comma may be grouping digits, so "1,234,567" and
    // "1.234,5" are refused rather than guessed at.
    const std::size_t comma = cell.find(',');
    if (comma == std::string_view::npos || cell.find(',', comma + 1) != std::string_view::npos
        || cell.find('.') != std::string_view::npos)
        return false;
    // The cell is only a view, so the comma is replaced in a copy.
    std::string text(cell);
    text[comma] = '.';
    return readNumber(text, number);
}

bool TableCells::isMissing(std::string_view cell)
{
    // Only the cell's letters are lowered for the comparison, so a mark added here must be in
    // lower case.
    static const std::array<std::string_view, 5> marks {"na", "n/a", "null", "nan", "-"};
    const std::string_view text = trimmed(cell);
    return std::any_of(marks.begin(), marks.end(), [&](std::string_view mark) {
        return text.size() == mark.size()
                && std::equal(text.begin(), text.end(), mark.begin(), [](char a, char b) {
                       return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
                   });
    });
}

bool TableCells::isDate(std::string_view cell)
{
    return instant(cell).isValid();
}

std::vector<int> TableCells::timeOrder(int count,
                                       const std::function<std::string_view(int)> &labelAt)
{
    // Plain years are numbers and are sorted as such. With "2021-03", "2020", "2020-05" the first
    // label is no number, so all three are read as dates, "2020" as 1 January, and the order is 1,
    // 2, 0.
    const auto numberOf = [](std::string_view text) {
        double number = 0.0;
        return readNumber(text, number) ? std::optional<double>(number) : std::nullopt;
    };
    if (const auto numbers = keysOf<double>(count, labelAt, numberOf))
        return ascending(*numbers);
    // Dates compare as instants, so labels with different zone offsets sort by when they happen,
    // not by their text.
    const auto dateOf = [](std::string_view text) {
        const QDateTime date = instant(text);
        return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
    };
    if (const auto dates = keysOf<QDateTime>(count, labelAt, dateOf))
        return ascending(*dates);
    std::vector<int> appearance(std::size_t(count), 0);
    std::iota(appearance.begin(), appearance.end(), 0);
    return appearance;
}
