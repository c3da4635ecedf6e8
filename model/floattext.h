#pragma once

// Reads ASCII text without commas (in a data file they separate names from values) as
// QLocale::c().toFloat reads it: white space around the number, an optional sign, digits with
// "." as decimal point and an optional exponent, rounded to double and then to float. False, with
// value untouched, for anything else, for a magnitude beyond the largest float, for a non-zero
// number that rounds to zero, and for the infinities and not-a-number.
bool readFloat(const char *begin, const char *end, float &value);
