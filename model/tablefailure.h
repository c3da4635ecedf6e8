#pragma once

#include "model/quotedtext.h"

#include <QCoreApplication>
#include <QString>

// Where and why reading a table failed; its operations return false for the readers to pass on.
struct TableFailure
{
    QString message;
    int line = 0;

    static QString tr(const char *text) { return QCoreApplication::translate("TableReader", text); }

    bool at(int where, const QString &what)
    {
        line = where;
        message = tr("line %1: %2").arg(QString::number(line), what);
        return false;
    }
    bool at(int where, const QString &column, const QString &what)
    {
        line = where;
        message = tr("line %1, column %2: %3").arg(QString::number(line), quotedText(column), what);
        return false;
    }
};
