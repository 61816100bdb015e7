/*
 * Reads the answer to an app-token registration, keeping the id and the token and passing the
 * remaining fields through the readers for their checks alone.
 */
#include "features/auth/data/created_app_token.h"

#include "features/auth/data/auth_dto_reader.h"

namespace korvane {

CreatedAppToken CreatedAppToken::fromJson(const QJsonObject& json)
{
    CreatedAppToken created;
    created.id = auth_dto::requiredText(json, QStringLiteral("id"));
    // Required although its value is dropped.
    auth_dto::requiredText(json, QStringLiteral("deviceName"));
    created.token = auth_dto::requiredToken(json, QStringLiteral("token"));
    auth_dto::optionalText(json, QStringLiteral("scopes"));
    auth_dto::checkOptionalDate(json, QStringLiteral("createdAt"));
    auth_dto::checkOptionalDate(json, QStringLiteral("expiresAt"));
    return created;
}

} // namespace korvane
