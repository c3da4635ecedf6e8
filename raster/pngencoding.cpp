#include "raster/pngencoding.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PngEncoding", text);
}

// Rows go to the compressor in batches of about this size, and the compressed data leaves in
// IDAT chunks of at most this size: the memory needed stays small whatever the image size.
constexpr size_t batchBytes = 256 * 1024;
constexpr size_t chunkBytes = 256 * 1024;

// Level 2 compresses the dense drawings a few per cent better than level 1 in the same time.
constexpr int compressionLevel = 2;
constexpr size_t levelBufferBytes = ISAL_DEF_LVL2_DEFAULT;

enum ColorType : unsigned char { rgbType = 2, rgbaType = 6 };

class ChunkWriter
{
public:
    explicit ChunkWriter(QIODevice &device)
        : device(device)
    { }

    bool write(const char *type, const unsigned char *data, size_t size)
    {
        unsigned char head[8];
        qToBigEndian<quint32>(quint32(size), head);
        std::copy(type, type + 4, head + 4);
        quint32 crc = crc32_gzip_refl(0, head + 4, 4);
        crc = crc32_gzip_refl(crc, data, size);
        unsigned char tail[4];
        qToBigEndian<quint32>(crc, tail);
        return put(head, sizeof head) && put(data, size) && put(tail, sizeof tail);
    }

    bool put(const unsigned char *data, size_t size)
    {
        return size == 0
                || device.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
    }

    QString error() const
    {
        return tr("The PNG data could not be written: %1").arg(device.errorString());
    }

private:
    QIODevice &device;
};

bool allOpaque(const QImage &image)
{
    if (image.format() == QImage::Format_RGB32)
        return true;
    for (int y = 0; y < image.height(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // One AND over the row, without a branch per pixel, so that the loop vectorises.
        QRgb alphas = 0xff000000u;
        for (int x = 0; x < image.width(); ++x)
            alphas &= pixels[x];
        if (alphas != 0xff000000u)
            return false;
    }
    return true;
}

void writeRgbaRow(const QRgb *pixels, int width, unsigned char *out)
{
    for (int x = 0; x < width; ++x) {
        const QRgb p = pixels[x];
        // R, G, B, A in memory on any byte order; one 32-bit store, which vectorises.
        qToLittleEndian<quint32>((p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16),
                                 out + 4 * x);
    }
}

void writeRgbRow(const QRgb *pixels, int width, unsigned char *out)
{
    for (int x = 0; x < width; ++x) {
        const QRgb p = pixels[x];
        out[3 * x] = qRed(p);
        out[3 * x + 1] = qGreen(p);
        out[3 * x + 2] = qBlue(p);
    }
}

// Filters every row with filter type 0 (none), compresses them into one zlib stream and writes
// it as IDAT chunks. Filtering only costs time here: ISA-L finds the drawings' flat colours as
// repeats of the same four bytes, and the differences of the other filters compress worse.
QString writeImageData(const QImage &image, bool rgb, ChunkWriter &chunks)
{
    const int width = image.width();
    const size_t rowBytes = 1 + size_t(width) * (rgb ? 3 : 4);
    const int batchRows = int(std::clamp<size_t>(batchBytes / rowBytes, 1, size_t(image.height())));
    std::vector<unsigned char> input(rowBytes * size_t(batchRows));
    std::vector<unsigned char> output(chunkBytes);
    std::vector<unsigned char> levelBuffer(levelBufferBytes);

    // Some 80 KB of history and hash tables: on the heap, as the export may run on a thread.
    const auto stream = std::make_unique<isal_zstream>();
    const auto incomplete = [] { return tr("The image could not be compressed completely."); };
    isal_deflate_init(stream.get());
    stream->level = compressionLevel;
    stream->level_buf = levelBuffer.data();
    stream->level_buf_size = quint32(levelBuffer.size());
    stream->gzip_flag = IGZIP_ZLIB;
    size_t filled = 0;
    for (int top = 0; top < image.height(); top += batchRows) {
        const int rows = std::min(batchRows, image.height() - top);
        for (int r = 0; r < rows; ++r) {
            unsigned char *row = input.data() + rowBytes * size_t(r);
            row[0] = 0;
            const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(top + r));
            if (rgb)
                writeRgbRow(pixels, width, row + 1);
            else
                writeRgbaRow(pixels, width, row + 1);
        }
        stream->next_in = input.data();
        stream->avail_in = quint32(rowBytes * size_t(rows));
        stream->end_of_stream = top + rows == image.height();
        // The compressor takes all the input unless the output fills up first.
        do {
            stream->next_out = output.data() + filled;
            stream->avail_out = quint32(output.size() - filled);
            const int result = isal_deflate(stream.get());
            if (result != COMP_OK)
                return tr("The image could not be compressed (ISA-L error %1).").arg(result);
            filled = output.size() - stream->avail_out;
            if (filled == output.size()) {
                if (!chunks.write("IDAT", output.data(), filled))
                    return chunks.error();
                filled = 0;
            }
        } while (stream->avail_out == 0);
        if (stream->avail_in > 0)
            return incomplete();
    }
    if (stream->internal_state.state != ZSTATE_END)
        return incomplete();
    if (filled > 0 && !chunks.write("IDAT", output.data(), filled))
        return chunks.error();
    return QString();
}

} // namespace

QString writePng(const QImage &image, QIODevice &device)
{
    if (image.isNull())
        return tr("There is no image to write.");
    QImage pixels = image;
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32) {
        pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
        if (pixels.isNull())
            return tr("The image could not be converted for writing.");
    }
    const bool rgb = allOpaque(pixels);

    ChunkWriter chunks(device);
    static const unsigned char signature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
    unsigned char header[13] = {};
    qToBigEndian<quint32>(quint32(pixels.width()), header);
    qToBigEndian<quint32>(quint32(pixels.height()), header + 4);
    header[8] = 8; // bits per channel; compression, filter method and interlace stay 0
    header[9] = rgb ? rgbType : rgbaType;
    if (!chunks.put(signature, sizeof signature) || !chunks.write("IHDR", header, sizeof header))
        return chunks.error();
    // As Qt's writer does, so that the file keeps the image's resolution.
    if (pixels.dotsPerMeterX() > 0 || pixels.dotsPerMeterY() > 0) {
        unsigned char resolution[9] = {};
        qToBigEndian<quint32>(quint32(std::max(0, pixels.dotsPerMeterX())), resolution);
        qToBigEndian<quint32>(quint32(std::max(0, pixels.dotsPerMeterY())), resolution + 4);
        resolution[8] = 1; // per metre
        if (!chunks.write("pHYs", resolution, sizeof resolution))
            return chunks.error();
    }
    const QString error = writeImageData(pixels, rgb, chunks);
    if (!error.isEmpty())
        return error;
    return chunks.write("IEND", nullptr, 0) ? QString() : chunks.error();
}
