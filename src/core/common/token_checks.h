#pragma once

#include <QStringView>

#include <optional>

namespace korvane {

// Whether a token from outside (an answer of the service, the credential store) can be
// used as it is: one or more visible ASCII characters, no blank, no control character.
// A token holding a line break would otherwise add lines to the request it rides in.
bool isPlainToken(QStringView token);

// The longest lifetime of a token taken at the service's word.
inline constexpr qint64 maxTokenLifetimeSeconds = 365LL * 24 * 3600;

// A lifetime in seconds as the service wrote it, as whole seconds: truncated, and
// clamped to maxTokenLifetimeSeconds; none when it is negative or not a finite number,
// so that no value can overflow a date or make a token look expired from the start.
std::optional<qint64> tokenLifetimeSeconds(double seconds);

} // namespace korvane
