/*
 * Reads the token answer of sign-in and refresh, and works out when its access token expires from
 * the lifetime or from the token itself.
 */
#include "features/auth/data/login_response_dto.h"

#include "core/common/clock.h"
#include "core/storage/token_expiry.h"
#include "features/auth/data/auth_dto_reader.h"

namespace korvane {

LoginResponseDto LoginResponseDto::fromJson(const QJsonObject& json)
{
    LoginResponseDto dto;
    dto.accessToken = auth_dto::requiredToken(json, QStringLiteral("access_token"));
    dto.refreshToken = auth_dto::requiredToken(json, QStringLiteral("refresh_token"));
    auth_dto::optionalText(json, QStringLiteral("token_type"));
    dto.expiresIn = auth_dto::lifetimeSeconds(json, QStringLiteral("expires_in"));
    dto.user = AuthUserDto::fromJson(auth_dto::requiredObject(json, QStringLiteral("user")));
    return dto;
}

std::optional<QDateTime> LoginResponseDto::accessTokenExpiry(const Clock& clock) const
{
    // Tests for presence, not for a positive number: 3600 gives an hour from now, while 0 gives
    // now and never reaches the claim.
    if (expiresIn)
        return clock.nowUtc().addSecs(*expiresIn);
    return jwtExpiryClaim(accessToken);
}

} // namespace korvane
