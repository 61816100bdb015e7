#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

class Clock;

// A modification time as the date columns of tables show it, relative to the clock's
// now for recent times: "À l'instant", "Il y a 12 min", "Il y a 3h" the same day,
// "Hier, 09:05" the calendar day before, else the short French date. Days are local
// calendar days, so a day with a clock change still counts as one day.
QString formatTableDateFr(const QDateTime& time, const Clock& clock);

} // namespace korvane
