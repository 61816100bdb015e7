#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace korvane {

class SecureTokenStorage;

// The active organization and workspace type written in the stored access token, read
// anew on each call. The claims are unverified: they choose what to show and where to
// route, and the service checks the token itself on every request.
class JwtActiveContext {
public:
    explicit JwtActiveContext(SecureTokenStorage& storage) : m_storage(storage) {}

    // `active_org_id`; else `workspace_id` when `workspace_type` is "ORGANIZATION".
    QCoro::Task<std::optional<QString>> currentActiveOrgId();
    QCoro::Task<std::optional<QString>> currentWorkspaceType();

    // The same rules on a given token.
    static std::optional<QString> activeOrgIdOf(const std::optional<QString>& token);
    static std::optional<QString> workspaceTypeOf(const std::optional<QString>& token);

private:
    SecureTokenStorage& m_storage;
};

} // namespace korvane
