#pragma once

#include <functional>
#include <string_view>
#include <vector>

class QByteArray;

// How the cells of a table read as numbers and points in time. Blanks around a cell are
// ignored; every form is ASCII, so a cell with other characters left after trimming is neither.
namespace TableCells {

bool isAscii(std::string_view bytes);
// A cell's bytes as the forms below read them: the bytes themselves when all are ASCII (every
// form ignores ASCII blanks around them), otherwise the cell decoded, trimmed as QString trims
// and encoded again, into scratch, which the result then views.
std::string_view cellText(std::string_view raw, QByteArray &scratch);
// Whether the text of cellText holds nothing but blanks.
bool isBlank(std::string_view text);

// A decimal number with "." as decimal point and an optional exponent, nothing else. Bytes
// beyond ASCII make a cell neither this nor any form below, so a cell with blanks beyond ASCII
// around it needs cellText first.
bool isNumber(std::string_view cell);
// False, with number untouched, when the cell is no number.
bool readNumber(std::string_view cell, double &number);
// An ISO 8601 date: YYYY, YYYY-MM or YYYY-MM-DD, the last optionally with a time of day
// (after "T" or a blank) and a zone ("Z" or an offset such as +02:00).
bool isDate(std::string_view cell);
// A number with "," as decimal separator: one comma, no point ("1,5"; "1,000" is 1.0).
bool readDecimalComma(std::string_view cell, double &number);
// A mark for a missing value: NA, N/A, null, NaN or "-", in any case.
bool isMissing(std::string_view cell);

// Positions of count labels, which labelAt gives as UTF-8 bytes, in ascending order of time when
// all of them are numbers, or all of them are dates; otherwise in the order given. Equal times
// keep the order given.
std::vector<int> timeOrder(int count, const std::function<std::string_view(int)> &labelAt);

} // namespace TableCells
