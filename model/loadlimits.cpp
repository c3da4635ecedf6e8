#include "model/loadlimits.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <limits>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DataLoader", text);
}

// The first number in a small file under /proc or /sys; -1 when there is none ("max").
qint64 numberIn(const QString &fileName, const QByteArray &key = QByteArray())
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Such files report no size, so they are read line by line.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.startsWith(key))
            continue;
        bool ok = false;
        const qint64 number = line.mid(key.size()).simplified().split(' ').value(0).toLongLong(&ok);
        return ok ? number : -1;
    }
    return -1;
}

// What the cgroup hierarchy lets this process still allocate: the least room under a limit of its
// group or of a group above it; -1 without a limit.
qint64 cgroupRoom()
{
    QFile groups(QStringLiteral("/proc/self/cgroup"));
    if (!groups.open(QIODevice::ReadOnly))
        return -1;
    qint64 room = -1;
    // Lines read "id:controllers:path"; version 2 has the id 0 and no controllers.
    for (const QByteArray &line : groups.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        const bool unified = fields[0] == "0" && fields[1].isEmpty();
        if (!unified && !fields[1].split(',').contains("memory"))
            continue;
        const QString root = unified ? QStringLiteral("/sys/fs/cgroup")
                                     : QStringLiteral("/sys/fs/cgroup/memory");
        const QString limitFile = unified ? QStringLiteral("/memory.max")
                                          : QStringLiteral("/memory.limit_in_bytes");
        const QString usageFile = unified ? QStringLiteral("/memory.current")
                                          : QStringLiteral("/memory.usage_in_bytes");
        for (QString group = QString::fromUtf8(fields[2]); !group.isEmpty();
             group.truncate(group.lastIndexOf(QLatin1Char('/')))) {
            const qint64 limit = numberIn(root + group + limitFile);
            // Version 1 writes "no limit" as a number near the largest one, version 2 as "max".
            if (limit <= 0 || limit >= std::numeric_limits<qint64>::max() / 2)
                continue;
            const qint64 left = std::max<qint64>(
                    0, limit - std::max<qint64>(0, numberIn(root + group + usageFile)));
            room = room < 0 ? left : std::min(room, left);
        }
    }
    return room;
}

} // namespace

qint64 LoadSize::available(const LoadLimits &limits)
{
    if (limits.memory > 0)
        return limits.memory;
    const qint64 kilobytes = numberIn(QStringLiteral("/proc/meminfo"), "MemAvailable:");
    qint64 room = kilobytes >= 0 ? kilobytes * 1024 : std::numeric_limits<qint64>::max();
    const qint64 cgroup = cgroupRoom();
    if (cgroup >= 0)
        room = std::min(room, cgroup);
    return room;
}

QString LoadSize::text(qint64 bytes)
{
    static const char *const units[] = {"bytes", "KB", "MB", "GB", "TB"};
    double size = double(bytes);
    int unit = 0;
    for (; size >= 1000 && unit < 4; ++unit)
        size /= 1000;
    return unit == 0 ? QStringLiteral("%1 bytes").arg(bytes)
                     : QStringLiteral("%1 %2").arg(QLocale::c().toString(size, 'f', 1),
                                                   QLatin1String(units[unit]));
}

QString LoadSize::tooLarge(qint64 layers, qint64 timePoints, qint64 available)
{
    // A layer's values are one QVector<float>, whose size Qt counts in an int of bytes.
    const qint64 maxTimePoints = (std::numeric_limits<int>::max() - 64) / qint64(sizeof(float));
    const QLocale numbers(QLocale::English);
    if (timePoints > maxTimePoints)
        return tr("%1 time points are more than a layer can hold (at most %2).")
                .arg(numbers.toString(timePoints), numbers.toString(maxTimePoints));
    const qint64 needed = layers * timePoints * qint64(sizeof(float));
    if (timePoints == 0 || layers <= available / qint64(sizeof(float)) / timePoints)
        return QString();
    return tr("%1 %2 × %3 time points need %4; %5 are available.")
            .arg(numbers.toString(layers), layers == 1 ? tr("layer") : tr("layers"),
                 numbers.toString(timePoints), text(needed), text(available));
}
