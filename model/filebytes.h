#pragma once

#include <QByteArray>
#include <QFile>

#include <string_view>

// The bytes of a file, mapped where the system can map it, which spares a copy of a large file,
// and read otherwise (files under /proc, for example, report no size).
class FileBytes
{
public:
    // The system's reason why the file cannot be read, or an empty string once it is open.
    QString open(const QString &fileName);
    std::string_view bytes() const { return view; }

private:
    QFile file;
    QByteArray read;
    std::string_view view;
};
