/*
 * Copies Qt's messages into a log file, while one is open, and hands them on to the handler
 * installed before. messageHandlerInit() opens the file and sets logStream; from then on
 * messageHandler() writes each message as a line built by formatLogLine(). The file belongs to the
 * application object, but the stream is deleted by main() once the event loop has ended.
 */
#include "app/logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTextStream>
#include <QTime>

QTextStream *logStream = nullptr;
QtMessageHandler previousHandler = nullptr;

// Keeps lines from different threads from interleaving in the file.
static QMutex logMutex;

namespace {

QString typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("debug");
    case QtWarningMsg:
        return QStringLiteral("warning");
    case QtCriticalMsg:
        return QStringLiteral("critical");
    case QtFatalMsg:
        return QStringLiteral("fatal");
    default:
        return QString();
    }
}

} // namespace

void messageHandlerInit()
{
    const QDir dir(QStandardPaths::writableLocation(QStandardPaths::DataLocation));
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    const QString path = dir.filePath(QStringLiteral("app.log"));
    qDebug() << "Using logfile: " << path;

    // No QIODevice::Text: lines end with a bare line feed on every platform.
    auto *file = new QFile(path, QCoreApplication::instance());
    // Each start empties the log of the previous run.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCritical().nospace().noquote()
                << "Could not create logging file '" << path << "'. Error: " << file->errorString();
        file->close();
        // logStream stays null, so messageHandler() only forwards and logFilePath() is empty.
        return;
    }
    logStream = new QTextStream(file);
    *logStream << "Corvella logging started on "
               << QDateTime::currentDateTime().toString(Qt::ISODate) << '\n';
    logStream->flush();
}

QString formatLogLine(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // Gives, for example, "14:03:07 [warning][app/a.cpp:12] text"; the file and line part is left
    // out when the context carries no file name.
    QString line = QTime::currentTime().toString(Qt::TextDate) + QLatin1String(" [")
            + typeName(type) + QLatin1Char(']');
    if (context.file)
        line += QLatin1Char('[') + QString::fromUtf8(context.file) + QLatin1Char(':')
                + QString::number(context.line) + QLatin1Char(']');
    return line + QLatin1Char(' ') + msg;
}

QString logFilePath()
{
    const auto *file = logStream ? qobject_cast<QFile *>(logStream->device()) : nullptr;
    return file ? QFileInfo(*file).absoluteFilePath() : QString();
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (logStream) {
        QMutexLocker locker(&logMutex);
        *logStream << formatLogLine(type, context, msg) << '\n';
        // Flushed line by line, so that the last messages are in the file even if the process ends
        // abruptly.
        logStream->flush();
    }
    // Outside the lock: the default handler ends the process on a fatal message.
    previousHandler(type, context, msg);
}
