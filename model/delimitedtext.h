#pragma once

#include <QChar>
#include <QStringList>
#include <QVector>

class QString;

// One record of a delimited text with the file line it starts on (the first line is 1).
struct TextRecord
{
    int line = 0;
    QStringList fields;
};

// Quoted fields may hold delimiters, doubled quotes and line breaks.
namespace DelimitedText {

// The comma, semicolon or tab that occurs most often outside quotes in the first record; a
// null character when none does. A tie goes to the comma, then to the semicolon.
QChar delimiterOf(const QString &text);

// Every record of the text; lines that are entirely empty are skipped. False when a quote is
// left open at the end of the text; the line of its record is then in openQuoteLine.
bool split(const QString &text, QChar delimiter, QVector<TextRecord> &records, int &openQuoteLine);

} // namespace DelimitedText
