/*
 * Moves each instant to local time before formatting or comparing it, so 23:30 UTC counts as the
 * next day where local time is UTC+1.
 */
#include "features/collaboration/domain/collaboration_time.h"

namespace korvane::collaboration {

QString localDateTime(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool isOnLocalDay(const QDateTime& at, const QDate& localDay)
{
    return at.toLocalTime().date() == localDay;
}

QString shortLocalDateTime(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace korvane::collaboration
