/*
 * Answers which organisation and which kind of workspace the stored access token stands for. The
 * coroutines read the token from storage on each call and pass it to the functions that decode it,
 * so a replaced token shows in the next answer. Claims of the wrong kind count as absent instead
 * of raising an error.
 */
#include "services/auth/jwt_active_context.h"

#include "core/storage/secure_token_storage.h"
#include "services/auth/access_token_claims.h"

namespace korvane {

namespace {

// A claim counts only as a non-empty text.
std::optional<QString> nonEmptyText(const QJsonObject& claims, const QString& key)
{
    const QJsonValue value = claims.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<QString> JwtActiveContext::activeOrgIdOf(const std::optional<QString>& token)
{
    const std::optional<QJsonObject> claims = access_token::decodePayload(token);
    if (!claims)
        return std::nullopt;
    // An explicit organisation wins, whatever the workspace claims say.
    if (std::optional<QString> orgId = nonEmptyText(*claims, QStringLiteral("active_org_id")))
        return orgId;
    // Without active_org_id, a workspace_type of "ORGANIZATION" and a workspace_id of "w7" give
    // "w7". Any other type, or none, gives nullopt, since the id then names no organisation. The
    // comparison is case-sensitive, and an absent type compares unequal.
    if (nonEmptyText(*claims, QStringLiteral("workspace_type")) == QStringLiteral("ORGANIZATION"))
        return nonEmptyText(*claims, QStringLiteral("workspace_id"));
    return std::nullopt;
}

std::optional<QString> JwtActiveContext::workspaceTypeOf(const std::optional<QString>& token)
{
    const std::optional<QJsonObject> claims = access_token::decodePayload(token);
    if (!claims)
        return std::nullopt;
    return nonEmptyText(*claims, QStringLiteral("workspace_type"));
}

QCoro::Task<std::optional<QString>> JwtActiveContext::currentActiveOrgId()
{
    std::optional<QString> token = co_await m_storage.readAccessToken();
    co_return activeOrgIdOf(token);
}

QCoro::Task<std::optional<QString>> JwtActiveContext::currentWorkspaceType()
{
    std::optional<QString> token = co_await m_storage.readAccessToken();
    co_return workspaceTypeOf(token);
}

} // namespace korvane
