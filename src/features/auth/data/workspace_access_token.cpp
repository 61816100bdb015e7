/*
 * Reads an app-token exchange's answer, keeping the access token and its lifetime; the token type
 * is read but not kept, and an unusable lifetime becomes 0.
 */
#include "features/auth/data/workspace_access_token.h"

#include "features/auth/data/auth_dto_reader.h"

namespace korvane {

WorkspaceAccessToken WorkspaceAccessToken::fromJson(const QJsonObject& json)
{
    WorkspaceAccessToken answer;
    answer.accessToken = auth_dto::requiredToken(json, QStringLiteral("access_token"));
    auth_dto::optionalText(json, QStringLiteral("token_type"));
    answer.expiresIn = auth_dto::lifetimeSeconds(json, QStringLiteral("expires_in")).value_or(0);
    return answer;
}

} // namespace korvane
