/*
 * Writes a date as day, abbreviated French month and year. Both public functions share one routine
 * and differ only in the month table they hand it.
 */
#include "core/utils/french_short_date.h"

#include <QDate>

#include <array>

namespace korvane {

namespace {

QString shortDate(const QDateTime& time, const std::array<QString, 12>& months)
{
    const QDate date = time.toLocalTime().date();
    // An invalid time ends here with an empty text: its month would be 0, and at() would throw for
    // the index that gives.
    if (!date.isValid())
        return QString();
    // Months count from 1 and the table from 0, so March takes entry 2.
    return QString::number(date.day()) + QLatin1Char(' ') + months.at(std::size_t(date.month() - 1)) + QLatin1Char(' ')
        + QString::number(date.year());
}

} // namespace

QString formatShortDateFr(const QDateTime& time)
{
    static const std::array<QString, 12> months { QStringLiteral("janv."), QStringLiteral("févr."),
        QStringLiteral("mars"), QStringLiteral("avr."), QStringLiteral("mai"), QStringLiteral("juin"),
        QStringLiteral("juil."), QStringLiteral("août"), QStringLiteral("sept."), QStringLiteral("oct."),
        QStringLiteral("nov."), QStringLiteral("déc.") };
    return shortDate(time, months);
}

QString formatShortDateFrUnaccented(const QDateTime& time)
{
    static const std::array<QString, 12> months { QStringLiteral("janv."), QStringLiteral("fevr."),
        QStringLiteral("mars"), QStringLiteral("avr."), QStringLiteral("mai"), QStringLiteral("juin"),
        QStringLiteral("juil."), QStringLiteral("aout"), QStringLiteral("sept."), QStringLiteral("oct."),
        QStringLiteral("nov."), QStringLiteral("dec.") };
    return shortDate(time, months);
}

} // namespace korvane
