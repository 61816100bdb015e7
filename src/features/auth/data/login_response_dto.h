#pragma once

#include "features/auth/data/auth_user_dto.h"

#include <QDateTime>

namespace korvane {

class Clock;

// The token answer of sign-in and refresh.
struct LoginResponseDto {
    QString accessToken;
    QString refreshToken;
    qint64 expiresIn = 0; // whole seconds; 0 when the answer has none
    AuthUserDto user;

    // Throws json::JsonFormatError when the answer is malformed.
    static LoginResponseDto fromJson(const QJsonObject& json);
    // Now plus expiresIn, so an answer without expires_in expires at receipt.
    QDateTime accessTokenExpiry(const Clock& clock) const;
};

} // namespace korvane
