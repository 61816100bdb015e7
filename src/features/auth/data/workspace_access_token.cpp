#include "features/auth/data/workspace_access_token.h"

#include "features/auth/data/auth_dto_reader.h"

namespace korvane {

WorkspaceAccessToken WorkspaceAccessToken::fromJson(const QJsonObject& json)
{
    WorkspaceAccessToken answer;
    answer.accessToken = auth_dto::requiredText(json, QStringLiteral("access_token"));
    auth_dto::optionalText(json, QStringLiteral("token_type"));
    answer.expiresIn = auth_dto::secondsOrZero(json, QStringLiteral("expires_in"));
    return answer;
}

} // namespace korvane
