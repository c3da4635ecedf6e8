/*
 * Turns value cells into floats and keeps what can be judged only at the end of the table. read()
 * takes the cells one by one and remembers whether a point was used and where the first decimal
 * comma stood; checkSeparators() then compares the two. Both report through the shared failure.
 */
#include "model/tablevalues.h"

#include "model/quotedtext.h"
#include "model/tablecells.h"
#include "model/tablefailure.h"
#include "model/utf8text.h"

#include <QString>

#include <cfloat>
#include <cmath>

TableValues::TableValues(const QStringList &header, bool decimalCommas, TableFailure &failure)
    : header(header)
    , decimalCommas(decimalCommas)
    , failure(failure)
{ }

bool TableValues::read(std::string_view raw, int column, int line, float &value, Kind &kind)
{
    double number = 0.0;
    // number stays 0 for an empty or missing cell, so it passes the range check below and yields
    // the value 0.
    kind = raw.empty() ? Kind::Empty : Kind::Number;
    // Plain numbers and empty cells first, as most cells are.
    if (kind == Kind::Number && TableCells::readNumber(raw, number)) {
        pointUsed = pointUsed || (decimalCommas && raw.find('.') != std::string_view::npos);
    } else if (kind == Kind::Number) {
        const std::string_view text = TableCells::cellText(raw, scratch);
        if (TableCells::isBlank(text)) {
            kind = Kind::Empty;
        } else if (TableCells::isMissing(text)) {
            kind = Kind::Missing;
            if (missing++ == 0)
                missingLine = line;
        } else if (decimalCommas && TableCells::readDecimalComma(text, number)) {
            if (commaColumn < 0) {
                commaLine = line;
                commaColumn = column;
                // Copied because the cell may be reported only after the last row, by
                // checkSeparators().
                commaCell = QByteArray(raw.data(), int(raw.size()));
            }
        } else if (!TableCells::readNumber(text, number)) {
            return notANumberAt(raw, column, line);
        }
    }
    // A double can exceed what a float holds: "1e39" parses but fails here. The negated comparison
    // would reject NaN too.
    if (!(std::abs(number) <= double(FLT_MAX)))
        return failure.at(
                line, header.at(column),
                TableFailure::tr("%1 is out of range").arg(quotedText(decodeUtf8Inside(raw))));
    value = float(number);
    return true;
}

bool TableValues::notANumberAt(std::string_view raw, int column, int line)
{
    notANumber = column;
    return failure.at(
            line, header.at(column),
            TableFailure::tr("%1 is not a number").arg(quotedText(decodeUtf8Inside(raw))));
}

bool TableValues::checkSeparators(bool failedBefore)
{
    if (!pointUsed || commaColumn < 0 || (failedBefore && failure.line <= commaLine))
        return true;
    const std::string_view cell(commaCell.constData(), std::size_t(commaCell.size()));
    return notANumberAt(cell, commaColumn, commaLine);
}
