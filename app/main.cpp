#include "app/freedmemory.h"
#include "app/logging.h"
#include "app/mainform.h"

#include <QApplication>
#include <QDebug>
#include <QTextStream>

int main(int argc, char *argv[])
{
    keepFreedMemory();
    QApplication application(argc, argv);
    // The log directory is derived from these names, so they come before the log file.
    QCoreApplication::setApplicationName(QStringLiteral("Corvella"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelta"));
    qSetMessagePattern(QStringLiteral("[%{type}][%{function}] %{message}"));

    messageHandlerInit();
    previousHandler = qInstallMessageHandler(messageHandler);

    // Declared after the application, so it is destroyed before it.
    MainForm window(nullptr);
    qDebug() << "Starting event loop";
    const int result = QApplication::exec();

    // Deleting the stream flushes it; what follows reaches only the previous handler.
    delete logStream;
    logStream = nullptr;
    return result;
}
