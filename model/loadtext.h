#pragma once

#include "model/filebytes.h"

#include <QByteArray>

#include <string_view>

class QString;
struct LoadLimits;
struct LoadReport;

// A file's text as the loaders read it: UTF-16 with a byte order mark turned into UTF-8, a UTF-8
// byte order mark skipped, and ending at the first NUL, whose line the report then names.
class LoadText
{
public:
    // False, with the reason in report.error, when the file cannot be read, would not fit, or
    // its first bytes show it is not a data file nor, when tables are read too, a table.
    bool read(const QString &fileName, const LoadLimits &limits, bool tablesToo,
              LoadReport &report);

    std::string_view text() const { return content; }
    bool isDataFile() const;
    // The memory left for the data once the text is held.
    qint64 memoryLeft() const { return memory; }

private:
    bool refuse(const QString &reason, LoadReport &report);
    bool fits(LoadReport &report) const;
    std::string_view decoded(std::string_view bytes);

    FileBytes file;
    QByteArray fromUtf16;
    std::string_view content;
    qint64 memory = 0;
};
