#pragma once

class QString;

// A table's value as a spreadsheet user reads it: the number itself, up to 6 significant digits,
// thousands grouped with "," and "." as decimal point whatever the table used ("567.27",
// "1,835", "0.25"); in exponent form below 0.0001 and from 1e15; "> 3.4e38" beyond the float
// range.
QString tableValueText(double value);
