#include "view/sceneexport.h"

#include "raster/pngencoding.h"
#include "view/graphscene.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QSvgGenerator>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SceneExport", text);
}

// Label fonts are measured at the primary screen's logical resolution when they are fitted into
// the layers; a vector device must turn points into the same number of scene units.
int fontResolution()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// The drawing's title: the name of the data file it shows.
QString titleOf(const GraphScene &scene)
{
    return QFileInfo(scene.lastDrawnData().source).fileName();
}

void paintScene(GraphScene &scene, QPainter &painter, const QRectF &target,
                const ExportSettings &settings)
{
    if (settings.background.isValid())
        painter.fillRect(target, settings.background);
    scene.render(&painter, target, scene.sceneRect(),
                 settings.keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
}

QString writeBitmap(GraphScene &scene, QIODevice &device, const QString &suffix,
                    const ExportSettings &settings)
{
    const QSize size = settings.size;
    QImage image = scene.renderToImage(size.width(), size.height(), settings.keepAspect);
    if (image.isNull())
        return tr("An image of %1 x %2 pixels could not be allocated.")
                .arg(size.width())
                .arg(size.height());
    if (settings.background.isValid()) {
        // Behind what is drawn already, so the drawing itself is exactly the window's.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(image.rect(), settings.background);
    }

    // PNG through the project's own encoder, many times faster than Qt's at about the same size.
    if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        return writePng(image, device);
    QImageWriter writer(&device, suffix.toLatin1());
    return writer.write(image) ? QString() : writer.errorString();
}

// QSvgGenerator states the document's size in millimetres at its resolution, which is the
// fonts' resolution here and not the 96 pixels per inch of SVG viewers; the size is given in
// pixels instead, so that the document shows at the size asked for.
QByteArray withPixelSize(const QByteArray &svg, const QSize &size)
{
    static const QRegularExpression rootSize(
            QStringLiteral("^<svg width=\"[^\"]*\" height=\"[^\"]*\""),
            QRegularExpression::MultilineOption);
    QString text = QString::fromUtf8(svg);
    text.replace(rootSize,
                 QStringLiteral("<svg width=\"%1px\" height=\"%2px\"")
                         .arg(size.width())
                         .arg(size.height()));
    return text.toUtf8();
}

QString writeSvg(GraphScene &scene, QIODevice &device, const ExportSettings &settings)
{
    QBuffer buffer;
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(settings.size);
    generator.setViewBox(QRect(QPoint(0, 0), settings.size));
    generator.setResolution(fontResolution());
    generator.setTitle(titleOf(scene));

    QPainter painter;
    if (!painter.begin(&generator))
        return tr("The SVG document could not be started.");
    paintScene(scene, painter, QRectF(QPointF(0, 0), QSizeF(settings.size)), settings);
    painter.end();

    const QByteArray svg = withPixelSize(buffer.data(), settings.size);
    return device.write(svg) == svg.size() ? QString() : device.errorString();
}

QString writePdf(GraphScene &scene, QIODevice &device, const ExportSettings &settings)
{
    const int resolution = fontResolution();
    QPdfWriter writer(&device);
    writer.setTitle(titleOf(scene));
    writer.setCreator(QCoreApplication::applicationName());
    writer.setResolution(resolution);
    writer.setPageMargins(QMarginsF());
    // Exact, or a size close to a standard paper size would be rounded to it.
    if (!writer.setPageSize(
                QPageSize(settings.size, QPageSize::Point, QString(), QPageSize::ExactMatch)))
        return tr("A page of %1 x %2 points is not possible.")
                .arg(settings.size.width())
                .arg(settings.size.height());

    QPainter painter;
    if (!painter.begin(&writer))
        return tr("The PDF document could not be started.");
    const QSizeF page = QSizeF(settings.size) * (resolution / 72.0);
    paintScene(scene, painter, QRectF(QPointF(0, 0), page), settings);
    painter.end();
    return QString();
}

// Writes through a temporary file that replaces the target only once it is complete, so a failed
// export leaves an existing file untouched. Unbuffered, so that each write reaches the system at
// once: a short write is continued, and the next attempt fails with the system's reason (a
// buffered flush would only report that it wrote less).
QString writeReplacing(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            return file.errorString();
        written += step;
    }
    return file.commit() ? QString() : file.errorString();
}

} // namespace

QString exportScene(GraphScene &scene, const QString &fileName, const ExportSettings &settings)
{
    // Encoded in memory first: a writer then reports only its own failures, and a failure of the
    // disk comes from the file, with the system's reason.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    const QString suffix = QFileInfo(fileName).suffix();
    QString error;
    if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        error = writeSvg(scene, encoded, settings);
    else if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        error = writePdf(scene, encoded, settings);
    else
        error = writeBitmap(scene, encoded, suffix, settings);
    if (!error.isEmpty())
        return error;
    return writeReplacing(fileName, encoded.data());
}
