#pragma once

#include <QString>
#include <optional>

namespace korvane {

// A count as a badge shows it: nothing below 1, the number below 100, "99+" above.
std::optional<QString> railBadgeText(int count);

} // namespace korvane
