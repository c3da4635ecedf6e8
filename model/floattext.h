#pragma once

// Reads ASCII text without commas (in a data file they separate names from values) as
// QLocale::c().toFloat reads it: white space around the number, an optional sign, digits with
// "." as decimal point and an optional exponent, rounded to double and then to float. False, with
// value untouched, for anything else, for a magnitude beyond the largest float, for a non-zero
// number that rounds to zero, and for the infinities and not-a-number.
bool readFloat(const char *begin, const char *end, float &value);

// How ASCII text reads as a double, as QLocale::c().toDouble reads it: white space around the
// number, an optional sign, digits with "." as decimal point and an optional exponent, correctly
// rounded.
enum class DecimalText { Number, NotANumber, OutOfRange };
// value is set for a Number only; OutOfRange is a number whose magnitude leaves the double range,
// above or below, which QLocale reads as an infinity or zero.
DecimalText readDouble(const char *begin, const char *end, double &value);
