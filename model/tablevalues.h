#pragma once

#include <QByteArray>
#include <QStringList>

#include <string_view>

struct TableFailure;

// Reads the value cells of a table: numbers with "." as decimal point or, where the table's
// delimiter allows it and no value uses a point, with "," instead. Empty, blank and missing cells
// (NA and the like) are 0 and start no layer; missing ones are counted.
class TableValues
{
public:
    TableValues(const QStringList &header, bool decimalCommas, TableFailure &failure);

    enum class Kind { Number, Empty, Missing };

    // False, with the failure set, for a cell that is no number; kind tells whether the cell
    // held a number, was empty or blank, or marked a missing value.
    bool read(std::string_view raw, int column, int line, float &value, Kind &kind);
    // After the last cell: false, with the failure set, where one value used a decimal comma and
    // another a point; the first comma is then the error, unless the failure already set names
    // an earlier line.
    bool checkSeparators(bool failedBefore);

    // The column of the cell that the failure calls no number; -1 when there is none.
    int columnNotANumber() const { return notANumber; }
    int missingValues() const { return missing; }
    int firstMissingLine() const { return missingLine; }

private:
    bool notANumberAt(std::string_view raw, int column, int line);

    const QStringList &header;
    const bool decimalCommas;
    TableFailure &failure;
    QByteArray scratch;
    int notANumber = -1;
    int missing = 0;
    int missingLine = 0;
    bool pointUsed = false;
    // The first value with a decimal comma.
    int commaLine = 0;
    int commaColumn = -1;
    QByteArray commaCell;
};
