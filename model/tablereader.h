#pragma once

#include <QtGlobal>

#include <string_view>

class QString;
class QStringList;
struct DataSet;
struct LoadReport;

// Reads a delimited table: one row per time point and one column per layer (wide form), or
// one row per observation with a time, a series and a value column (long form).
namespace TableReader {

// text: the UTF-8 bytes of a file after its byte order mark, up to its first NUL byte.

// Whether the first line of the text holds a comma, semicolon or tab outside quotes.
bool isTable(std::string_view text);

// Reads a text for which isTable holds into data; columns is empty, or names the time, series and
// value columns of a long-form table in this order; memory, the bytes the layers may take. On
// failure data is untouched, report.error says where and why (the line, and the column for a
// cell) and a warning adds the file name. A quote left open where the text ends at a NUL is a
// row the NUL cut: dropped, as report.nulCutRow then says.
bool read(const QString &fileName, std::string_view text, const QStringList &columns, qint64 memory,
          DataSet &data, LoadReport &report);

} // namespace TableReader
