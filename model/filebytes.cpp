#include "model/filebytes.h"

#include "model/loadlimits.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small enough that the first bytes decide quickly what a device or a pipe holds.
const qint64 firstBlock = 64 * 1024;
// Large enough for few system calls, small enough that the search for a NUL finds the bytes
// still in the cache.
const qint64 block = 1024 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("DataLoader", text);
}

// A buffer whose memory the kernel may give in huge pages. Filled in small pages, a large file
// costs a page fault every 4 KB, which on a virtual machine takes as long as the rest of the
// load (a 100 MB data file loaded at half the speed of a mapping of it).
std::unique_ptr<char[]> newBuffer(qint64 size)
{
    std::unique_ptr<char[]> buffer(new char[std::size_t(size)]);
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.get());
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + std::uintptr_t(size)) & ~(page - 1);
    // Only advice: where it is not taken, the buffer is filled as before.
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
    return buffer;
}

} // namespace

FileBytes::FileBytes() = default;

FileBytes::~FileBytes()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

QString FileBytes::open(const QString &fileName, const LoadLimits &limits, qint64 available)
{
    this->available = available;
    // Without O_NONBLOCK, opening a named pipe waits for a writer, before the file's kind is
    // known.
    const int flags = O_RDONLY | O_CLOEXEC | (limits.regularFilesOnly ? O_NONBLOCK : 0);
    descriptor = ::open(QFile::encodeName(fileName).constData(), flags);
    struct stat status;
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0)
        return qt_error_string(errno);
    if (S_ISDIR(status.st_mode))
        return tr("Is a directory");
    if (!S_ISREG(status.st_mode) && limits.regularFilesOnly)
        return tr("The file is not a regular file (a named pipe, a device or a socket); only "
                  "regular files can be opened here.");
    // Files under /proc, for example, report no size.
    size = S_ISREG(status.st_mode) && status.st_size > 0 ? qint64(status.st_size) : -1;
    if (size > available)
        return tr("The file takes %1; %2 are available.")
                .arg(LoadSize::text(size), LoadSize::text(available));
    // One byte beyond the size shows whether the file grew.
    capacity = size >= 0 ? size + 1 : firstBlock;
    buffer = newBuffer(capacity);
    if (!fill(std::min(capacity, firstBlock)))
        return error;
    if (limits.afterFirstBlock)
        limits.afterFirstBlock();
    return QString();
}

QString FileBytes::readRest()
{
    while (!atEnd && !nul) {
        if (filled == capacity && !grow())
            return error;
        if (!fill(std::min(capacity, filled + block)))
            return error;
    }
    if (size >= 0 && !nul && filled != size)
        return tr("The file changed while it was read.");
    return QString();
}

bool FileBytes::utf16() const
{
    const std::string_view mark = bytes().substr(0, 2);
    return mark == "\xFF\xFE" || mark == "\xFE\xFF";
}

bool FileBytes::fill(qint64 limit)
{
    while (filled < limit && !nul && !atEnd) {
        const ssize_t got = ::read(descriptor, buffer.get() + filled, std::size_t(limit - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = qt_error_string(errno);
            return false;
        }
        atEnd = got == 0;
        // A UTF-16 unit may have been cut in two by the previous read.
        const qint64 from = filled & ~qint64(1);
        filled += got;
        findNul(from);
    }
    return true;
}

bool FileBytes::grow()
{
    if (size >= 0) {
        atEnd = true;
        error = tr("The file changed while it was read.");
        return false;
    }
    if (capacity >= available) {
        error = tr("The input holds more than the %1 available; it was not read.")
                        .arg(LoadSize::text(available));
        return false;
    }
    const qint64 grown = std::min(available, capacity * 2);
    std::unique_ptr<char[]> larger = newBuffer(grown);
    std::memcpy(larger.get(), buffer.get(), std::size_t(filled));
    buffer = std::move(larger);
    capacity = grown;
    return true;
}

void FileBytes::findNul(qint64 from)
{
    const char *bytes = buffer.get();
    if (utf16()) {
        for (qint64 i = std::max<qint64>(from, 2); i + 1 < filled; i += 2) {
            if (bytes[i] == 0 && bytes[i + 1] == 0) {
                filled = i;
                nul = true;
                return;
            }
        }
        return;
    }
    const void *found = std::memchr(bytes + from, 0, std::size_t(filled - from));
    if (found) {
        filled = static_cast<const char *>(found) - bytes;
        nul = true;
    }
}
