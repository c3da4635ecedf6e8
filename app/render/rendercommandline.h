#pragma once

#include "app/render/renderoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

// Reads corvella-render's command line into render options.
class RenderCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(RenderCommandLine)

public:
    RenderCommandLine();

    // False when the command line cannot be used. Help and version texts are printed by Qt,
    // which then ends the program.
    bool parse(const QStringList &arguments);
    const RenderOptions &options() const { return parsed; }
    // Why the command line cannot be used, as one sentence.
    QString errorText() const { return error; }

private:
    bool readChoices();
    bool readColors();
    bool readColumns();
    bool readTop();
    bool readImage();
    bool readJobs();
    QString outputFormat() const;

    QCommandLineParser parser;
    RenderOptions parsed;
    QString error;
};
