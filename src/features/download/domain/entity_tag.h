#pragma once

#include <QString>
#include <optional>

namespace korvane {

// A strong entity tag as HTTP writes it: a quoted opaque text without "W/". Only such
// a tag names one exact version of a content, so only it may vouch for resuming one.
bool isStrongEntityTag(const std::optional<QString>& tag);
// Both strong and the same version (the strong comparison of HTTP).
bool strongEntityTagsMatch(const std::optional<QString>& a, const std::optional<QString>& b);

} // namespace korvane
