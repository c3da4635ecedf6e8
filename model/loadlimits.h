#pragma once

#include <QtGlobal>

#include <functional>

class QString;

// What a load may take and read, found before anything large is allocated.
struct LoadLimits
{
    // Bytes of memory the loaded text and data may take; 0 for what the machine has available.
    qint64 memory = 0;
    // Whether anything but a regular file is refused before it is read, so that a named pipe or
    // a device never leaves the caller waiting.
    bool regularFilesOnly = false;
    // Called once the first block of a file is read: lets tests change the file meanwhile.
    std::function<void()> afterFirstBlock;
};

namespace LoadSize {

// limits.memory, or else MemAvailable, or a cgroup's room where that is less.
qint64 available(const LoadLimits &limits);
// A size for messages: "3.6 GB", "512 KB".
QString text(qint64 bytes);
// Why layers × timePoints values cannot be held (a layer's Qt limit, or memory), or an empty
// string when they can.
QString tooLarge(qint64 layers, qint64 timePoints, qint64 available);

} // namespace LoadSize
