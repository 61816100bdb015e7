#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace korvane {

// Lenient ISO-8601: date alone or date and time separated by 'T' or a blank; seconds
// optional; any number of fraction digits (milli-, micro- or nanoseconds, kept to the
// millisecond); zone 'Z', +hh:mm, +hhmm, +hh or none. A time without a zone is taken
// as UTC. The result is always in UTC; nullopt when the text is not such a date.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// UTC ISO-8601 with milliseconds and 'Z', the form the client sends.
QString toIsoUtc(const QDateTime& dateTime);

} // namespace korvane
