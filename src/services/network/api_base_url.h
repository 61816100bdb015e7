#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace korvane {

// Whether url goes to the API at base: same scheme, host and port, and a path equal to
// the base path or below it at a segment boundary ("https://api.x" does not cover
// "https://api.x.evil/", "/base" does not cover "/basement"). Dot segments are resolved
// first. Tokens and replays are only ever sent where this holds.
bool isForApiBase(const QUrl& url, const QUrl& base);

// The path of url below the base path, starting with "/" (as ApiRoutes builds it), percent-encoded
// as sent; none when url is not for base.
std::optional<QString> apiRelativePath(const QUrl& url, const QUrl& base);

} // namespace korvane
