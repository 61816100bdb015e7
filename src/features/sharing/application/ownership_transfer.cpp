/*
 * Filters recipient suggestions down to users and runs the transfer of one item's ownership.
 * select() and setAcknowledged() prepare the request and submit() sends it. While it runs,
 * m_submitting freezes the selection and the acknowledgement, so what is displayed stays what was
 * sent. Accepted changes emit changed(), from which a view can read the state again.
 */
#include "features/sharing/application/ownership_transfer.h"

#include "features/files/application/permission_cache_service.h"
#include "features/sharing/application/sharing_log.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "services/network/failure_mapper.h"

namespace korvane {

RecipientSearchState ownershipCandidates(const RecipientSearchState& state)
{
    // A state other than a loaded list passes through untouched, so only a loaded list can turn
    // into RecipientSearchEmpty here.
    const auto* loaded = std::get_if<RecipientSearchLoaded>(&state);
    if (!loaded)
        return state;
    QList<Recipient> users;
    for (const Recipient& recipient : loaded->recipients) {
        if (recipient.type == SharePrincipalType::user)
            users.append(recipient);
    }
    if (users.isEmpty())
        return RecipientSearchEmpty {};
    return RecipientSearchLoaded { users };
}

OwnershipTransfer::OwnershipTransfer(ShareRemoteDatasource& remote, PermissionCacheService& permissions,
    QString driveId, QString itemId, QObject* parent)
    : QObject(parent)
    , m_remote(remote)
    , m_permissions(permissions)
    , m_driveId(std::move(driveId))
    , m_itemId(std::move(itemId))
{
}

void OwnershipTransfer::select(const Recipient& recipient)
{
    // An empty id is refused here because submit() sends the id without checking it again.
    if (m_submitting || recipient.type != SharePrincipalType::user || recipient.id.isEmpty())
        return;
    m_selected = recipient;
    m_failure.reset();
    Q_EMIT changed();
}

void OwnershipTransfer::dropSelection()
{
    if (m_submitting)
        return;
    m_selected.reset();
    Q_EMIT changed();
}

void OwnershipTransfer::setAcknowledged(bool acknowledged)
{
    // Setting the same value again emits nothing, so a view that writes back what it reads does
    // not loop.
    if (m_submitting || m_acknowledged == acknowledged)
        return;
    m_acknowledged = acknowledged;
    Q_EMIT changed();
}

QCoro::Task<bool> OwnershipTransfer::submit()
{
    if (!canSubmit())
        co_return false;
    m_submitting = true;
    m_failure.reset();
    Q_EMIT changed();
    // The object may be destroyed while the request runs. What is needed afterwards is therefore
    // held in locals, and members are touched again only once alive has been checked. The
    // datasource and the permission cache must outlive the request.
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    ShareRemoteDatasource& remote = m_remote;
    PermissionCacheService& permissions = m_permissions;
    const QString itemId = m_itemId;
    std::exception_ptr error;
    try {
        co_await remote.transferOwnership(m_driveId, itemId, m_selected->id);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        // The item's cached rights are the old owner's: they must not outlive the transfer.
        permissions.invalidate(itemId);
        if (alive) {
            m_submitting = false;
            Q_EMIT changed();
        }
        // The answer is true even when this object is gone, since the transfer itself succeeded.
        co_return true;
    }
    if (!alive)
        co_return false;
    const Failure failure = failureFromException(error);
    qCWarning(lcSharing).noquote() << "Echec du transfert de propriete:" << Failure::kindName(failure.kind());
    m_failure = failure;
    m_submitting = false;
    Q_EMIT changed();
    co_return false;
}

} // namespace korvane

#include "moc_ownership_transfer.cpp"
