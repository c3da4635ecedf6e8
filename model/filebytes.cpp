#include "model/filebytes.h"

#include <QCoreApplication>
#include <QFileInfo>

QString FileBytes::open(const QString &fileName)
{
    file.setFileName(fileName);
    // A directory opens on Linux and reads as empty, so it is refused here.
    if (QFileInfo(file).isDir())
        return QCoreApplication::translate("DataLoader", "Is a directory");
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const qint64 size = file.size();
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (mapped) {
        view = std::string_view(reinterpret_cast<const char *>(mapped), std::size_t(size));
    } else {
        read = file.readAll();
        view = std::string_view(read.constData(), std::size_t(read.size()));
    }
    return QString();
}
