/*
 * Splits delimited text into records of fields in one pass over the characters, carrying a flag
 * that tells whether the position is inside quotes. A caller can let delimiterOf pick the
 * separator from the first line and hand the result to split. Both share lineEndsAt, so they agree
 * on what ends a line, and both ignore line ends inside quotes. No state is kept between calls.
 */
#include "model/delimitedtext.h"

#include <QString>

#include <array>

namespace {

const QChar quote = QLatin1Char('"');
const QChar lineFeed = QLatin1Char('\n');
const QChar carriageReturn = QLatin1Char('\r');

// The end of a line: "\n" or "\r\n" at position i.
bool lineEndsAt(const QString &text, int i)
{
    // A "\r" without a "\n" after it ends nothing and stays in the field as text.
    return text.at(i) == lineFeed
            || (text.at(i) == carriageReturn && i + 1 < text.size() && text.at(i + 1) == lineFeed);
}

} // namespace

QChar DelimitedText::delimiterOf(const QString &text)
{
    // In order of precedence, so that the first of equal counts wins.
    const std::array<QChar, 3> candidates {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    std::array<int, 3> counts {};
    bool quoted = false;
    // A doubled quote flips the flag twice and so leaves it as it was.
    for (int i = 0; i < text.size() && (quoted || !lineEndsAt(text, i)); ++i) {
        const QChar c = text.at(i);
        if (c == quote)
            quoted = !quoted;
        for (size_t k = 0; k < candidates.size(); ++k) {
            if (!quoted && c == candidates[k])
                ++counts[k];
        }
    }
    size_t best = 0;
    for (size_t k = 1; k < candidates.size(); ++k) {
        // Strictly greater, so a tie keeps the earlier candidate: counts of 2, 2 and 1 choose the
        // comma.
        if (counts[k] > counts[best])
            best = k;
    }
    return counts[best] > 0 ? candidates[best] : QChar();
}

bool DelimitedText::split(const QString &text, QChar delimiter, QVector<TextRecord> &records,
                          int &openQuoteLine)
{
    records.clear();
    int line = 1;
    int i = 0;
    const int size = text.size();
    while (i < size) {
        if (lineEndsAt(text, i)) {
            i += text.at(i) == carriageReturn ? 2 : 1;
            ++line;
            continue;
        }
        TextRecord record;
        record.line = line;
        QString field;
        bool quoted = false;
        bool atFieldStart = true;
        while (i < size && (quoted || !lineEndsAt(text, i))) {
            const QChar c = text.at(i);
            if (quoted) {
                // Skips the second quote of the pair, so "a""b" yields a"b and the field stays
                // open.
                if (c == quote && i + 1 < size && text.at(i + 1) == quote) {
                    field += quote;
                    ++i;
                } else if (c == quote) {
                    quoted = false;
                } else {
                    // Only "\n" counts, so a "\r\n" inside quotes advances the line number once,
                    // while both characters stay in the field.
                    if (c == lineFeed)
                        ++line;
                    field += c;
                }
            } else if (c == quote && atFieldStart) {
                quoted = true;
            } else if (c == delimiter) {
                record.fields.append(field);
                field.clear();
                atFieldStart = true;
                ++i;
                continue;
            } else {
                // A quote inside an unquoted field, or text after a closing quote, is kept as
                // it stands.
                field += c;
            }
            // Once a character is consumed, a later quote can't open the field again: "a"b" yields
            // ab". The delimiter branch skips this line by its continue.
            atFieldStart = false;
            ++i;
        }
        if (quoted) {
            openQuoteLine = record.line;
            return false;
        }
        // The last field has no delimiter after it, so it is added here; "a," gives two fields,
        // the second empty.
        record.fields.append(field);
        records.append(record);
    }
    return true;
}
