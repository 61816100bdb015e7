#include "features/auth/data/login_response_dto.h"

#include "core/common/clock.h"
#include "features/auth/data/auth_dto_reader.h"

namespace korvane {

LoginResponseDto LoginResponseDto::fromJson(const QJsonObject& json)
{
    LoginResponseDto dto;
    dto.accessToken = auth_dto::requiredText(json, QStringLiteral("access_token"));
    dto.refreshToken = auth_dto::requiredText(json, QStringLiteral("refresh_token"));
    auth_dto::optionalText(json, QStringLiteral("token_type"));
    dto.expiresIn = auth_dto::secondsOrZero(json, QStringLiteral("expires_in"));
    dto.user = AuthUserDto::fromJson(auth_dto::requiredObject(json, QStringLiteral("user")));
    return dto;
}

QDateTime LoginResponseDto::accessTokenExpiry(const Clock& clock) const { return clock.nowUtc().addSecs(expiresIn); }

} // namespace korvane
