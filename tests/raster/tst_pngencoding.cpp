/*
 * Checks writePng from both sides. Images of different formats, sizes and opacity are written to
 * memory and read back with Qt's own PNG reader, which must return the same pixels and resolution.
 * For failures, a device of limited capacity refuses a write at a chosen point, and the returned
 * message is compared. An empty message from writePng means success.
 */
#include "raster/pngencoding.h"

#include "model/dataset.h"
#include "model/fileloader.h"
#include "view/graphscene.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Soft-edged shapes in translucent colours on a transparent ground: every alpha from 0 to 255.
QImage translucentShapes(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    // The memory of a new QImage is uninitialised, so it has to be cleared before shapes are
    // blended onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 40, 10, 150));
    painter.drawEllipse(QRectF(1.5, 2.25, size.width() * 0.7, size.height() * 0.8));
    painter.setBrush(QColor(20, 90, 250));
    painter.drawEllipse(QRectF(size.width() * 0.4, 0.5, size.width() * 0.55, size.height() * 0.6));
    return image;
}

// The format has an alpha channel, but qRgb sets alpha to 255 in every pixel. Colours wrap at 256:
// the pixel at x = 299 has red 43.
QImage opaqueGradient(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    return image;
}

// The image is taken by value and detaches when the pixel is set, so the caller's image stays as
// it was.
QImage withPixel(QImage image, const QPoint &at, QRgb pixel)
{
    image.setPixel(at, pixel);
    return image;
}

// Random pixels hardly compress, so they fill several IDAT chunks.
QImage noise(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    // The fixed seed gives the same pixels on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        // ARGB32 takes four bytes per pixel, so a line holds exactly width values of 32 bits. The
        // alpha is random too.
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        random.fillRange(line, size.width());
    }
    return image;
}

QImage sampleDrawing()
{
    DataSet data;
    DataLoader loader;
    // A null image makes the row fail at the isNull check in readsBackSamePixels().
    if (!loader.LoadData(QFINDTESTDATA("../../data/boxoffice2013.dat"), data))
        return QImage();
    GraphScene scene;
    scene.redraw(data);
    return scene.renderToImage(480, 270, false);
}

// Fails every write once `capacity` bytes are written, as a full disk would.
class LimitedDevice : public QIODevice
{
public:
    explicit LimitedDevice(qint64 capacity)
        : capacity(capacity)
    { }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        // A write is taken whole or not at all: with a capacity of 10 and 8 bytes written, 3 more
        // bytes are refused and the count stays at 8.
        if (written + size > capacity) {
            // writePng is expected to append this text to its own message, as the error column
            // spells out.
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        written += size;
        return size;
    }

private:
    qint64 capacity;
    qint64 written = 0;
};

} // namespace

class tst_PngEncoding : public QObject
{
    Q_OBJECT

private slots:
    void readsBackSamePixels_data();
    void readsBackSamePixels();
    void reportsFailure_data();
    void reportsFailure();
};

// readFormat is the format Qt's reader should choose, which shows whether the file was written
// with alpha. The row with one transparent pixel has it at the very last position, (332, 6) of 333
// by 7, so a search for transparency that stops early would be noticed.
void tst_PngEncoding::readsBackSamePixels_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QImage::Format>("readFormat");

    QTest::newRow("transparent with translucent edges")
            << translucentShapes(QSize(64, 40)) << QImage::Format_ARGB32;
    QTest::newRow("premultiplied, with translucent edges")
            << translucentShapes(QSize(64, 40)).convertToFormat(QImage::Format_ARGB32_Premultiplied)
            << QImage::Format_ARGB32;
    // Written as RGB, which Qt reads as RGB32.
    QTest::newRow("all opaque") << opaqueGradient(QSize(300, 260)) << QImage::Format_RGB32;
    QTest::newRow("opaque RGB32")
            << opaqueGradient(QSize(64, 40)).convertToFormat(QImage::Format_RGB32)
            << QImage::Format_RGB32;
    QTest::newRow("1x1 translucent")
            << withPixel(QImage(1, 1, QImage::Format_ARGB32), QPoint(0, 0), qRgba(10, 20, 30, 128))
            << QImage::Format_ARGB32;
    // A transparent pixel keeps its colour, as the file is not premultiplied.
    QTest::newRow("odd width, one transparent pixel")
            << withPixel(opaqueGradient(QSize(333, 7)), QPoint(332, 6), qRgba(1, 2, 3, 0))
            << QImage::Format_ARGB32;
    // The raw pixels take 1001 × 300 × 4 = 1201200 bytes.
    QTest::newRow("noise of odd width over several chunks")
            << noise(QSize(1001, 300)) << QImage::Format_ARGB32;
    QTest::newRow("rendered sample drawing") << sampleDrawing() << QImage::Format_ARGB32;
}

void tst_PngEncoding::readsBackSamePixels()
{
    QFETCH(QImage, image);
    QFETCH(QImage::Format, readFormat);
    QVERIFY(!image.isNull());
    // About 100 and 72 dots per inch. The two differ so that swapped axes would show.
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(2835);

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QCOMPARE(writePng(image, buffer), QString());
    buffer.close();

    // Opening the buffer again puts the position back at the start of the written bytes.
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "png");
    const QImage read = reader.read();
    // QImageReader gives this text when no error has occurred.
    QCOMPARE(reader.errorString(), QStringLiteral("Unknown error"));
    QCOMPARE(read.format(), readFormat);
    // Both sides are converted to one format, so that only the pixels count here; the format
    // itself was compared above.
    QCOMPARE(read.convertToFormat(QImage::Format_ARGB32),
             image.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(read.dotsPerMeterX(), 3937);
    QCOMPARE(read.dotsPerMeterY(), 2835);
}

void tst_PngEncoding::reportsFailure_data()
{
    QTest::addColumn<QImage>("image");
    // A negative capacity counts back from the size of the complete file.
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<QString>("error");

    const QString full
            = QStringLiteral("The PNG data could not be written: No space left on device");
    QTest::newRow("nothing can be written")
            << translucentShapes(QSize(20, 10)) << qint64(0) << full;
    // Noise of this size makes a file far larger than 300000 bytes, so the failure comes amid the
    // image data.
    QTest::newRow("disk full in the second chunk of image data")
            << noise(QSize(1001, 300)) << qint64(300000) << full;
    QTest::newRow("end marker does not fit")
            << translucentShapes(QSize(20, 10)) << qint64(-1) << full;
    // The capacity plays no part here: the expected message is about the image, not about writing.
    QTest::newRow("null image") << QImage() << qint64(1000) << "There is no image to write.";
}

void tst_PngEncoding::reportsFailure()
{
    QFETCH(QImage, image);
    QFETCH(qint64, capacity);
    QFETCH(QString, error);
    // The image is first written in full to learn its size. A file of 500 bytes and a capacity of
    // -1 would give 499, so that just the last byte lacks room.
    if (capacity < 0) {
        QBuffer complete;
        QVERIFY(complete.open(QIODevice::WriteOnly));
        QCOMPARE(writePng(image, complete), QString());
        capacity += complete.size();
    }

    LimitedDevice device(capacity);
    QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(writePng(image, device), error);
}

// The sample drawing is rendered through a scene, which needs the application object that this
// macro creates.
QTEST_MAIN(tst_PngEncoding)
#include "tst_pngencoding.moc"
