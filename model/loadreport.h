#pragma once

#include <QString>

// What a load found besides success or failure, for the messages the user sees.
struct LoadReport
{
    // Why the file could not be loaded, as a sentence for the user; empty when it loaded.
    QString error;
    // The line of the file that the error names (the header is line 1); 0 when it names none.
    int errorLine = 0;
    // Value texts that did not convert and count as -1, and the line of the first of them as
    // numbered in the file (the header is line 1); 0 while there is none.
    int unreadableValues = 0;
    int firstUnreadableLine = 0;
    // Cells of a table that mark a missing value (NA and the like) and count as 0, and the line
    // of the first of them; 0 while there is none.
    int missingValues = 0;
    int firstMissingLine = 0;
    // The line of the NUL byte at which the text ended, and whether a table's row it cut was
    // dropped; 0 and false when the file holds none.
    int nulLine = 0;
    bool nulCutRow = false;
};

// What the user is told about a NUL byte in a file that loaded; empty when there was none.
QString nulNote(const LoadReport &report);
