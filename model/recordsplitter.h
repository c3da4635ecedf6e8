#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splits delimited text into records, one at a time, without copying what needs no unquoting.
// A field that starts with a double quote may hold delimiters, doubled quotes and line breaks;
// text after its closing quote, and a quote inside an unquoted field, is kept as it stands.
// Lines end with "\n" or "\r\n"; entirely empty lines are skipped.
class RecordSplitter
{
public:
    RecordSplitter(std::string_view text, char delimiter);

    // The comma, semicolon or tab that occurs most often outside quotes in the first record; 0
    // when none does. A tie goes to the comma, then to the semicolon.
    static char delimiterOf(std::string_view text);

    // Moves to the next record; false at the end of the text, or when a quote is left open.
    bool next();
    // The fields of the current record, valid until the next call of next().
    const std::vector<std::string_view> &fields() const { return fieldViews; }
    // The line the current record starts on (the first line is 1).
    int line() const { return recordLine; }
    // The bytes of the text before the end of the current record.
    std::size_t offset() const { return pos; }
    // Whether next() stopped at a quote left open; line() is then the line of its record.
    bool openQuote() const { return open; }

private:
    // A field's place in the text, or in the buffer of unquoted fields when inBuffer holds.
    struct Span
    {
        std::size_t begin;
        std::size_t size;
        bool inBuffer;
    };

    // A field of the current record that unquoting copied into the buffer.
    struct Unquoted
    {
        std::size_t index;
        Span span;
    };

    Span unquote(std::size_t &i);
    // Where the unquoted field from i ends: at a delimiter, a line feed or the end of the text.
    std::size_t fieldEnd(std::size_t i) const;

    std::string_view text;
    char delimiter;
    // The delimiter in every byte of a word, for finding it eight bytes at a time.
    std::uint64_t delimiters;
    std::size_t pos = 0;
    int lineNumber = 1;
    int recordLine = 0;
    bool open = false;
    std::vector<Unquoted> unquoted;
    std::vector<std::string_view> fieldViews;
    std::string buffer;
};
