#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

class Clock;

// "Modifié …" for cards: minutes or hours on the same calendar day, "hier", a number of
// days up to six, then the French short date. Days are calendar days in local time, so
// a clock change never shifts them; a time in the future reads "à l'instant".
QString formatModifiedRelativeFr(const QDateTime& time, const Clock& clock);

} // namespace korvane
