#pragma once

class QString;
class QStringList;
struct DataSet;
struct LoadReport;

namespace Reference {
namespace TableReader {

// text: the file decoded as UTF-8, up to its first NUL byte.
bool isTable(const QString &text);
bool read(const QString &fileName, const QString &text, const QStringList &columns, DataSet &data,
          LoadReport &report);

} // namespace TableReader
} // namespace Reference
