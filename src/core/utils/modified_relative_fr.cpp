/*
 * Words how long ago something changed, choosing by calendar days first and by elapsed time only
 * within one day.
 */
#include "core/utils/modified_relative_fr.h"

#include "core/common/clock.h"
#include "core/utils/french_short_date.h"

namespace korvane {

QString formatModifiedRelativeFr(const QDateTime& time, const Clock& clock)
{
    const QDateTime now = clock.nowUtc().toLocalTime();
    const QDateTime local = time.toLocalTime();
    const qint64 days = local.date().daysTo(now.date());
    // A change at 23:55 seen at 00:05 reads "hier", though only ten minutes passed.
    if (days == 1)
        return QStringLiteral("Modifié hier");
    if (days >= 2 && days <= 6)
        return QStringLiteral("Modifié il y a %1j").arg(days);
    if (days >= 7)
        return QStringLiteral("Modifié le ") + formatShortDateFr(local);
    const qint64 elapsedSeconds = local.secsTo(now);
    // A time in the future gives a negative count and ends here, even when its date is a later
    // day.
    if (elapsedSeconds < 60)
        return QStringLiteral("Modifié à l'instant");
    // 7199 seconds still read 1h, as the division drops the rest.
    if (elapsedSeconds >= 3600)
        return QStringLiteral("Modifié il y a %1h").arg(elapsedSeconds / 3600);
    return QStringLiteral("Modifié il y a %1 min").arg(elapsedSeconds / 60);
}

} // namespace korvane
