#pragma once

#include "features/drives/data/switched_workspace_token.h"

#include <QCoroTask>
#include <QString>

namespace korvane {

class HttpClient;

// Asks the service for an access token scoped to another workspace. HTTP errors arrive
// as Failures; an empty or non-object body reads as an answer without a token.
class WorkspaceSwitchRemoteDatasource {
public:
    explicit WorkspaceSwitchRemoteDatasource(HttpClient& client);

    QCoro::Task<SwitchedWorkspaceToken> switchToOrganization(QString tenantId);
    QCoro::Task<SwitchedWorkspaceToken> switchToPersonal();

private:
    HttpClient& m_client;
};

} // namespace korvane
