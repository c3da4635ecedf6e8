#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;
class QTextStream;

// The log file stream; null while no log file is open.
extern QTextStream *logStream;
// The handler that was installed before messageHandler; messages are always passed on to it.
extern QtMessageHandler previousHandler;

void messageHandlerInit();
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);
QString formatLogLine(QtMsgType type, const QMessageLogContext &context, const QString &msg);
// The absolute path of the open log file; empty while none is open.
QString logFilePath();
