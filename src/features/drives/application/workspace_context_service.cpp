/*
 * Compares the organization of the stored token with that of a drive and fetches a new token when
 * they differ. alignToDrive runs switchWorkspace and turns what it throws into a warning, so its
 * caller goes on with the old token. The storage is written last, once a non-empty token has
 * arrived.
 */
#include "features/drives/application/workspace_context_service.h"

#include "core/common/clock.h"
#include "core/storage/secure_token_storage.h"
#include "features/drives/application/drives_log.h"
#include "features/drives/data/workspace_switch_remote_datasource.h"
#include "services/auth/jwt_active_context.h"

#include <QDateTime>

namespace korvane {

namespace {

void logAlignmentDropped(const QString& reason)
{
    qCWarning(lcWorkspaceContext).noquote()
        << QStringLiteral("Bascule de workspace non appliquee (best-effort) : ") + reason;
}

} // namespace

WorkspaceContextService::WorkspaceContextService(WorkspaceSwitchRemoteDatasource& remote,
    JwtActiveContext& activeContext, SecureTokenStorage& tokenStorage, const Clock& clock)
    : m_remote(remote)
    , m_activeContext(activeContext)
    , m_tokenStorage(tokenStorage)
    , m_clock(clock)
{
}

QCoro::Task<> WorkspaceContextService::alignToDrive(Drive drive)
{
    // Such a drive names no workspace to switch to. Going on would leave the target empty, and the
    // token would be moved to the personal space instead.
    if (drive.type == DriveType::organization && !drive.organizationId)
        co_return;
    try {
        co_await switchWorkspace(std::move(drive));
    } catch (const std::exception& error) {
        logAlignmentDropped(QString::fromUtf8(error.what()));
    } catch (...) {
        logAlignmentDropped(QStringLiteral("erreur inconnue"));
    }
}

QCoro::Task<std::optional<QString>> WorkspaceContextService::activeOrganizationId()
{
    try {
        QCoro::Task<std::optional<QString>> reading = m_activeContext.currentActiveOrgId();
        std::optional<QString> orgId = co_await std::move(reading);
        // An empty id counts as no organization, so callers need only test for a value.
        if (orgId && orgId->isEmpty())
            orgId.reset();
        co_return orgId;
    } catch (const std::exception& error) {
        qCWarning(lcWorkspaceContext) << "Organisation active du jeton illisible :" << error.what();
    }
    co_return std::nullopt;
}

QCoro::Task<> WorkspaceContextService::switchWorkspace(Drive drive)
{
    const std::optional<QString> activeOrgId = co_await m_activeContext.currentActiveOrgId();
    const std::optional<QString> target
        = drive.type == DriveType::organization ? drive.organizationId : std::optional<QString>();
    // Two empty optionals are equal, so a personal drive under a personal token sends no request.
    if (target == activeOrgId)
        co_return;

    SwitchedWorkspaceToken switched;
    if (target) {
        SwitchedWorkspaceToken answer = co_await m_remote.switchToOrganization(*target);
        switched = std::move(answer);
    } else {
        SwitchedWorkspaceToken answer = co_await m_remote.switchToPersonal();
        switched = std::move(answer);
    }
    if (switched.accessToken.isEmpty())
        co_return;

    std::optional<QDateTime> expiresAt;
    // A lifetime of zero or less leaves the expiry unset instead of storing a moment already past;
    // 3600 gives one hour from now.
    if (switched.expiresIn >= 1)
        expiresAt = m_clock.nowUtc().addSecs(switched.expiresIn);
    co_await m_tokenStorage.saveAccessToken(switched.accessToken, expiresAt);
}

} // namespace korvane
