#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

// The short French date every list shows, in the machine's local time: the day without
// a leading zero, the abbreviated month and the year ("5 mars 2026", "14 juil. 2025").
QString formatShortDateFr(const QDateTime& time);

} // namespace korvane
