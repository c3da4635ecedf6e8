#pragma once

#include "app/render/renderoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

// Reads corvella-render's command line into render options.
class RenderCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(RenderCommandLine)

public:
    enum Outcome { Render, Help, Version, UsageError };

    RenderCommandLine();

    Outcome parse(const QStringList &arguments);
    const RenderOptions &options() const { return parsed; }
    // Why the command line cannot be used, as one sentence.
    QString errorText() const { return error; }
    QString helpText() const { return parser.helpText(); }

private:
    bool readChoices();
    bool readColors();
    bool readImage();
    bool readJobs();
    QString outputFormat() const;

    QCommandLineParser parser;
    RenderOptions parsed;
    QString error;
};
