#pragma once

class QImage;
class QIODevice;
class QString;

// Writes image to device as a PNG file with 8 bits per channel: RGBA, not premultiplied, as Qt
// writes it, or RGB when every pixel is opaque; either reads back through Qt with the same pixel
// values. Deeper images lose their extra bits. The image's resolution is kept. Compressed with
// ISA-L's fast deflate and no row filter, which is many times faster than Qt's writer for files
// of about the same size. Returns why the file could not be written, or an empty string.
QString writePng(const QImage &image, QIODevice &device);
