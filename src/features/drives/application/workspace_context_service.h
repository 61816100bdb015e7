#pragma once

#include "features/drives/domain/drive.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

class Clock;
class JwtActiveContext;
class SecureTokenStorage;
class WorkspaceSwitchRemoteDatasource;

// Keeps the workspace of the stored access token in line with the active drive, so the
// service scopes later requests to the drive's organization (or to the personal space).
class WorkspaceContextService {
public:
    WorkspaceContextService(WorkspaceSwitchRemoteDatasource& remote, JwtActiveContext& activeContext,
        SecureTokenStorage& tokenStorage, const Clock& clock);

    // Best effort: never throws. A failed switch is logged and the token keeps its
    // previous workspace; only the access token (and its expiry) is replaced.
    QCoro::Task<> alignToDrive(Drive drive);
    // The organization the stored access token works in, as the service remembered it
    // for the account; none for the personal space or an unreadable token.
    QCoro::Task<std::optional<QString>> activeOrganizationId();

private:
    QCoro::Task<> switchWorkspace(Drive drive);

    WorkspaceSwitchRemoteDatasource& m_remote;
    JwtActiveContext& m_activeContext;
    SecureTokenStorage& m_tokenStorage;
    const Clock& m_clock;
};

} // namespace korvane
