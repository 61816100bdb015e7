#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

// The French relative form of `time` seen from `now`: "à l'instant", "il y a 5 min",
// "dans 3 h", "il y a 12 j", or "le 03/02/2025" beyond 30 days (in local time).
QString formatRelativeInstantFr(const QDateTime& time, const QDateTime& now);

} // namespace korvane
