#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The link token in a pasted text (a URL of any host, or the bare token), or none. The
// token is only ever used as one path segment of our own API; the pasted URL's host is
// never contacted.
std::optional<QString> extractPublicToken(const QString& input);

// At least 16 characters, all ASCII letters, digits, "_" or "-".
bool looksLikePublicToken(QStringView text);

} // namespace korvane
