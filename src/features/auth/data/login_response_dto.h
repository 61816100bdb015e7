#pragma once

#include "features/auth/data/auth_user_dto.h"

#include <QDateTime>

#include <optional>

namespace korvane {

class Clock;

// The token answer of sign-in and refresh.
struct LoginResponseDto {
    QString accessToken;
    QString refreshToken;
    // Whole seconds; 0 when the answer has none; none when its value is unusable.
    std::optional<qint64> expiresIn = 0;
    AuthUserDto user;

    // Throws json::JsonFormatError when the answer is malformed.
    static LoginResponseDto fromJson(const QJsonObject& json);
    // Now plus expiresIn, so an answer without expires_in expires at receipt. An unusable
    // expires_in is ignored: the token's own "exp" claim then, if any, else no expiry
    // (the session renews after a 401 rather than before every request).
    std::optional<QDateTime> accessTokenExpiry(const Clock& clock) const;
};

} // namespace korvane
