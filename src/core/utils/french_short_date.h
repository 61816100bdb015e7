#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

// The short French date every list shows, in the machine's local time: the day without
// a leading zero, the abbreviated month and the year ("5 mars 2026", "14 juil. 2025").
QString formatShortDateFr(const QDateTime& time);

// The same date with the months spelled without accents ("3 aout 2024"), as the public
// share page's comments write them.
QString formatShortDateFrUnaccented(const QDateTime& time);

} // namespace korvane
