#pragma once

class QStringList;

// Runs corvella-render with its command line: draws every input and writes it out, reporting
// on stderr. Returns the exit status: 0 when every file was written, 1 when any input or output
// failed, 2 when the command line cannot be used.
int runRenderCommand(const QStringList &arguments);

// Keeps Qt's and the pipeline's diagnostics off stderr, apart from critical and fatal ones,
// until the command line asks for them.
void installRenderMessageFilter();
