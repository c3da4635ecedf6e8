#pragma once

#include <QVector>

class QString;
class QStringList;

// How the cells of a table read as numbers and points in time. Blanks around a cell are
// ignored.
namespace TableCells {

// A decimal number with "." as decimal point and an optional exponent, nothing else.
bool isNumber(const QString &cell);
double number(const QString &cell);
// An ISO 8601 date: YYYY, YYYY-MM or YYYY-MM-DD, the last optionally with a time of day
// (after "T" or a blank) and a zone ("Z" or an offset such as +02:00).
bool isDate(const QString &cell);
bool isTimeLabel(const QString &cell);

// Positions of the labels in ascending order of time when all of them are numbers, or all
// of them are dates; otherwise in the order given. Equal times keep the order given.
QVector<int> timeOrder(const QStringList &labels);

} // namespace TableCells
