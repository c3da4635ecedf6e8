/*
 * Turns a double into display text by rounding it through a 6-digit decimal string, then
 * regrouping that in a fixed locale.
 */
#include "view/tablevaluetext.h"

#include <QLocale>
#include <QString>

#include <cmath>

QString tableValueText(double value)
{
    if (std::isinf(value))
        return value > 0.0 ? QStringLiteral("> 3.4e38") : QStringLiteral("< -3.4e38");
    const double magnitude = std::abs(value);
    if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e15))
        return QString::number(value, 'g', 6);
    // Rounded to 6 significant digits first, then written out with its grouping.
    const double rounded = QString::number(value, 'g', 6).toDouble();
    // Counted after rounding, which can add a digit: 999999.7 becomes 1000000, so 7 digits and no
    // decimals.
    const int integerDigits
            = rounded == 0.0 ? 1 : int(std::floor(std::log10(std::abs(rounded)))) + 1;
    static const QLocale grouping(QLocale::English, QLocale::UnitedStates);
    QString text = grouping.toString(rounded, 'f', std::max(0, 6 - integerDigits));
    // Without a point, trailing zeros belong to the number: "100,000" must keep them.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}
