#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace korvane::collaboration {

// "2024-03-07 09:05:00" in local time, the form of the notification and activity lists.
QString localDateTime(const QDateTime& at);
// "07/03/2024 09:05" in local time, the form of comments and lock expiries.
QString shortLocalDateTime(const QDateTime& at);
// True when the instant falls on that local calendar day.
bool isOnLocalDay(const QDateTime& at, const QDate& localDay);

} // namespace korvane::collaboration
