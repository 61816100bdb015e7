/*
 * Turns the gap between two instants into a short French phrase, choosing minutes, hours or days
 * by size and a calendar date for longer gaps.
 */
#include "features/security/application/relative_instant_fr.h"

#include <cstdlib>

namespace korvane {

namespace {

// Day and month on two digits, the year as a plain number.
QString localDateFr(const QDateTime& time)
{
    // The conversion can change the day: 23:30 UTC on the 3rd is already the 4th in a zone one
    // hour ahead.
    const QDate date = time.toLocalTime().date();
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

} // namespace

QString formatRelativeInstantFr(const QDateTime& time, const QDateTime& now)
{
    const qint64 difference = now.msecsTo(time);
    // A gap of exactly zero counts as future and reads "dans un instant".
    const bool future = difference >= 0;
    const qint64 absolute = std::llabs(difference);
    // Division drops the remainder, so units are never rounded up: 119 seconds give 1 min, 90
    // minutes give 1 h, and 30 days and 23 hours still count as 30 days.
    const qint64 minutes = absolute / 60'000;
    const qint64 hours = absolute / 3'600'000;
    const qint64 days = absolute / 86'400'000;

    if (minutes < 1)
        return future ? QStringLiteral("dans un instant") : QStringLiteral("à l'instant");
    QString amount;
    if (minutes < 60)
        amount = QString::number(minutes) + QStringLiteral(" min");
    else if (hours < 24)
        amount = QString::number(hours) + QStringLiteral(" h");
    else if (days <= 30)
        amount = QString::number(days) + QStringLiteral(" j");
    else
        return QStringLiteral("le ") + localDateFr(time);
    return (future ? QStringLiteral("dans ") : QStringLiteral("il y a ")) + amount;
}

} // namespace korvane
