#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace korvane {

// The expiry to store with a newly received access token: now + expires_in when the
// answer gives a positive one, else the token's own "exp" claim, else none (the session
// then relies on the refresh after a 401 rather than refreshing before every request).
std::optional<QDateTime> accessTokenExpiry(const QString& accessToken, std::optional<qint64> expiresInSeconds,
                                           const QDateTime& now);

// The "exp" claim (seconds since the epoch) of a JWT, without verifying it.
std::optional<QDateTime> jwtExpiryClaim(const QString& accessToken);

} // namespace korvane
