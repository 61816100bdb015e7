/*
 * Words a modification time for a table column, by local calendar day first and by elapsed minutes
 * within the day.
 */
#include "core/utils/table_date_fr.h"

#include "core/common/clock.h"
#include "core/utils/french_short_date.h"

namespace korvane {

QString formatTableDateFr(const QDateTime& time, const Clock& clock)
{
    const QDateTime now = clock.nowUtc().toLocalTime();
    const QDateTime local = time.toLocalTime();
    const qint64 days = local.date().daysTo(now.date());
    if (days >= 2)
        return formatShortDateFr(local);
    if (days == 1)
        return QStringLiteral("Hier, ") + local.time().toString(QStringLiteral("HH:mm"));
    // Whole minutes, cut off: 59 seconds give 0 and 754 give 12. A future time gives 0 or less, so
    // it passes the next test too.
    const qint64 elapsedMinutes = local.secsTo(now) / 60;
    if (elapsedMinutes < 1)
        return QStringLiteral("À l'instant");
    if (elapsedMinutes >= 60)
        return QStringLiteral("Il y a %1h").arg(elapsedMinutes / 60);
    return QStringLiteral("Il y a %1 min").arg(elapsedMinutes);
}

} // namespace korvane
