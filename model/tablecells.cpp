#include "model/tablecells.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <numeric>

namespace {

const QRegularExpression &numberPattern()
{
    static const QRegularExpression pattern(
            QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return pattern;
}

const QRegularExpression &datePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
            "^(\\d{4})(?:-(\\d{2})(?:-(\\d{2})"
            "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3})\\d*)?)?(Z|[+-]\\d{2}:?\\d{2})?)?"
            ")?)?$"));
    return pattern;
}

int capturedInt(const QRegularExpressionMatch &match, int group, int absent)
{
    const QString text = match.captured(group);
    return text.isEmpty() ? absent : text.toInt();
}

// Seconds east of UTC from "Z", "+02:00" or "-0230".
int offsetSeconds(const QString &zone)
{
    if (zone.isEmpty() || zone == QLatin1String("Z"))
        return 0;
    const QString digits = QString(zone).remove(QLatin1Char(':'));
    const int seconds = digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60;
    return zone.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

// The instant a date label stands for; invalid when the label is no date.
QDateTime instant(const QString &cell)
{
    const QRegularExpressionMatch match = datePattern().match(cell.trimmed());
    if (!match.hasMatch())
        return QDateTime();
    const QDate date(match.captured(1).toInt(), capturedInt(match, 2, 1), capturedInt(match, 3, 1));
    const QString fraction = match.captured(7).leftJustified(3, QLatin1Char('0'));
    const QTime time(capturedInt(match, 4, 0), capturedInt(match, 5, 0), capturedInt(match, 6, 0),
                     fraction.toInt());
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds(match.captured(8)));
}

template<typename Key>
QVector<int> ascendingBy(const QStringList &labels, Key (*keyOf)(const QString &))
{
    QVector<Key> keys;
    keys.reserve(labels.size());
    for (const QString &label : labels)
        keys.append(keyOf(label));
    QVector<int> order(labels.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    return order;
}

} // namespace

bool TableCells::isNumber(const QString &cell)
{
    return numberPattern().match(cell.trimmed()).hasMatch();
}

double TableCells::number(const QString &cell)
{
    return QLocale::c().toDouble(cell.trimmed());
}

bool TableCells::isDate(const QString &cell)
{
    return instant(cell).isValid();
}

bool TableCells::isTimeLabel(const QString &cell)
{
    return isNumber(cell) || isDate(cell);
}

QVector<int> TableCells::timeOrder(const QStringList &labels)
{
    if (std::all_of(labels.begin(), labels.end(), isNumber))
        return ascendingBy(labels, number);
    if (std::all_of(labels.begin(), labels.end(), isDate))
        return ascendingBy(labels, instant);
    QVector<int> appearance(labels.size());
    std::iota(appearance.begin(), appearance.end(), 0);
    return appearance;
}
