#pragma once

class QString;

// Text from a file or a command line as a message quotes it, on one line and of bounded length:
// in double quotes, a line break as \n, a tab as \t, any other control character as \xNN, and
// cut after 60 characters with "…".
QString quotedText(const QString &text);
