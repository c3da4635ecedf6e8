#pragma once

#include <QString>

#include <memory>
#include <string_view>

struct LoadLimits;

// The bytes of a file up to the end of its text: its first NUL byte, or its first NUL code unit
// after a UTF-16 byte order mark. The file is opened once and read once, into memory of its own:
// a pipe reads like a regular file, and a file that another program changes meanwhile is found
// out instead of faulting, as a mapping of it would.
class FileBytes
{
public:
    FileBytes();
    ~FileBytes();

    // Opens the file and reads its first block, then calls limits.afterFirstBlock; the reason
    // why it cannot be read, or an empty string.
    QString open(const QString &fileName, const LoadLimits &limits, qint64 available);
    // Reads the rest; the reason why that fails, or an empty string.
    QString readRest();

    // What has been read, without the NUL.
    std::string_view bytes() const { return {buffer.get(), std::size_t(filled)}; }
    bool utf16() const;
    bool endsAtNul() const { return nul; }

private:
    // Reads up to the end of the buffer; false on a system error.
    bool fill(qint64 limit);
    bool grow();
    void findNul(qint64 from);

    int descriptor = -1;
    // The size the file had when it was opened; -1 when it tells none (pipes, devices, /proc).
    qint64 size = -1;
    qint64 available = 0;
    std::unique_ptr<char[]> buffer;
    qint64 capacity = 0;
    qint64 filled = 0;
    bool nul = false;
    bool atEnd = false;
    QString error;
};
