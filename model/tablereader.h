#pragma once

class QString;
class QStringList;
struct DataSet;
struct LoadReport;

// Reads a delimited table: one row per time point and one column per layer (wide form), or
// one row per observation with a time, a series and a value column (long form).
namespace TableReader {

// Whether the first line of the text holds a comma, semicolon or tab outside quotes.
bool isTable(const QString &text);

// Reads a text for which isTable holds into data; columns is empty, or names the time, series and
// value columns of a long-form table in this order. On failure data is untouched, report.error
// says where and why (the line, and the column for a cell) and a warning adds the file name.
bool read(const QString &fileName, const QString &text, const QStringList &columns, DataSet &data,
          LoadReport &report);

} // namespace TableReader
