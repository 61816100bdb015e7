/*
 * Keeps the share list of an item and runs the changes made to it. The change methods share one
 * path: beginChange takes the flag and a snapshot, the service call is started, and runChange
 * awaits it and turns an exception into a value for finishChange. finishChange then either drops
 * the cached permission and reloads, or restores the snapshot and reports the failure. Calls must
 * be created after beginChange succeeds, because QCoro tasks start running as soon as they are
 * called, not when they are awaited.
 */
#include "features/sharing/application/item_shares_cubit.h"

#include "features/files/application/permission_cache_service.h"
#include "features/sharing/application/sharing_log.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "services/network/failure_mapper.h"

namespace korvane {

ItemSharesCubit::ItemSharesCubit(ShareRemoteDatasource& remote, PermissionCacheService& permissions, QObject* parent)
    : StateHolder<ItemSharesState>(ItemSharesInitial {}, parent)
    , m_remote(remote)
    , m_permissions(permissions)
{
}

QCoro::Task<> ItemSharesCubit::load(QString driveId, QString itemId)
{
    const LifetimeGuard::Watch alive = watch();
    const LifetimeGuard::Watch latest = m_loads.renew();
    publish(ItemSharesLoading {});
    ShareRemoteDatasource& remote = m_remote;
    std::exception_ptr error;
    try {
        QList<Share> shares = co_await remote.list(driveId, itemId);
        if (!alive || !latest)
            co_return;
        publish(ItemSharesLoaded { std::move(shares), false });
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive || !latest)
        co_return;
    const Failure failure = failureFromException(error);
    qCWarning(lcSharing).noquote() << "Echec du chargement des partages:" << Failure::kindName(failure.kind())
                                   << failure.message();
    publish(ItemSharesError { failure });
}

bool ItemSharesCubit::beginChange()
{
    if (m_mutating) {
        if (!isClosed())
            Q_EMIT mutationFailed(ValidationFailure(kBusyMessage));
        return false;
    }
    m_mutating = true;
    // The snapshot is taken before the mutating mark is published. If the state is not a loaded
    // list, there is nothing to put back and finishChange shows the failure itself.
    m_beforeChange = state();
    if (const auto* loaded = as<ItemSharesLoaded>())
        publish(loaded->withMutating(true));
    return true;
}

QCoro::Task<bool> ItemSharesCubit::finishChange(QString driveId, QString itemId, std::exception_ptr error)
{
    if (!error) {
        // Dropped before the reload, so whoever asks the cache while the list is loading does not
        // get the old permission.
        m_permissions.invalidate(itemId);
        // The reload awaits the service again, so the object can go in the meantime; the watch
        // guards the write to m_mutating. Until then the flag stays set and a further change is
        // refused.
        const LifetimeGuard::Watch exists = m_object.watch();
        // A failed reload is shown by the list; the change itself succeeded.
        QCoro::Task<> reload = load(driveId, itemId);
        co_await std::move(reload);
        if (exists)
            m_mutating = false;
        co_return true;
    }
    // Cleared before anything is published or emitted, so a listener may start a new change at
    // once.
    m_mutating = false;
    const Failure failure = failureFromException(error);
    qCWarning(lcSharing).noquote() << "Echec de la modification des partages:" << Failure::kindName(failure.kind())
                                   << failure.message();
    if (const auto* before = std::get_if<ItemSharesLoaded>(&m_beforeChange))
        publish(before->withMutating(false));
    else
        publish(ItemSharesError { failure });
    if (!isClosed())
        Q_EMIT mutationFailed(failure);
    co_return false;
}

namespace {

// Turns a Task<Share> into the Task<> that runChange takes. The returned share is not needed, as
// the reload brings the whole list; an exception passes through to runChange.
QCoro::Task<> awaitShareCall(QCoro::Task<Share> call)
{
    const Share answer = co_await std::move(call);
    Q_UNUSED(answer);
}

// Writes through out only on success, so a throwing call leaves it empty. out must outlive the
// task: grantBatch keeps it in its own coroutine frame and awaits runChange before it returns.
QCoro::Task<> awaitBatchCall(QCoro::Task<BatchShareResult> call, std::optional<BatchShareResult>* out)
{
    BatchShareResult answer = co_await std::move(call);
    *out = std::move(answer);
}

} // namespace

QCoro::Task<bool> ItemSharesCubit::runChange(QCoro::Task<> call, QString driveId, QString itemId)
{
    const LifetimeGuard::Watch exists = m_object.watch();
    // Taken by reference before the await, because the members cannot be reached once the holder
    // is gone. The cache service must therefore outlive the call, not only the holder.
    PermissionCacheService& permissions = m_permissions;
    std::exception_ptr error;
    try {
        co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    if (!exists) {
        // The holder went with its view; the service changed all the same.
        if (!error)
            permissions.invalidate(itemId);
        co_return !error;
    }
    const bool done = co_await finishChange(driveId, itemId, error);
    co_return done;
}

QCoro::Task<bool> ItemSharesCubit::grant(QString driveId, QString itemId, SharePermission permission,
    QString principalId, SharePrincipalType principalType, QString recipientName, std::optional<QString> note,
    bool disableDownload)
{
    if (!beginChange())
        co_return false;
    QCoro::Task<> call = awaitShareCall(
        m_remote.grant(driveId, itemId, permission, principalId, principalType, recipientName, note, disableDownload));
    const bool done = co_await runChange(std::move(call), driveId, itemId);
    co_return done;
}

QCoro::Task<std::optional<BatchShareResult>> ItemSharesCubit::grantBatch(QString driveId, QString itemId,
    SharePermission permission, QList<BatchShareRecipient> recipients, std::optional<QString> note,
    bool disableDownload)
{
    // The empty list is tested first, so it returns without taking the flag or reporting a
    // refusal.
    if (recipients.isEmpty() || !beginChange())
        co_return std::nullopt;
    std::optional<BatchShareResult> result;
    QCoro::Task<> call = awaitBatchCall(
        m_remote.createSharesBatch(driveId, itemId, permission, recipients, note, disableDownload), &result);
    const bool done = co_await runChange(std::move(call), driveId, itemId);
    if (!done)
        co_return std::nullopt;
    co_return result;
}

QCoro::Task<> ItemSharesCubit::updatePermission(
    QString driveId, QString itemId, QString shareId, SharePermission permission)
{
    if (!beginChange())
        co_return;
    QCoro::Task<> call = m_remote.update(driveId, itemId, shareId, permission);
    const bool done = co_await runChange(std::move(call), driveId, itemId);
    Q_UNUSED(done);
}

QCoro::Task<> ItemSharesCubit::editShare(QString driveId, QString itemId, QString shareId,
    std::optional<QDateTime> expiresAt, std::optional<bool> disableDownload, std::optional<QString> note)
{
    if (!beginChange())
        co_return;
    // The empty fourth argument is the permission, which updatePermission sends instead.
    QCoro::Task<> call = m_remote.update(driveId, itemId, shareId, std::nullopt, expiresAt, disableDownload, note);
    const bool done = co_await runChange(std::move(call), driveId, itemId);
    Q_UNUSED(done);
}

QCoro::Task<> ItemSharesCubit::revoke(QString driveId, QString itemId, QString shareId)
{
    if (!beginChange())
        co_return;
    QCoro::Task<> call = m_remote.revoke(driveId, itemId, shareId);
    const bool done = co_await runChange(std::move(call), driveId, itemId);
    Q_UNUSED(done);
}

QCoro::Task<> ItemSharesCubit::denyAccess(
    QString driveId, QString itemId, QString principalId, SharePrincipalType principalType)
{
    if (!beginChange())
        co_return;
    QCoro::Task<> call = awaitShareCall(m_remote.createDenyRule(driveId, itemId, principalId, principalType));
    const bool done = co_await runChange(std::move(call), driveId, itemId);
    Q_UNUSED(done);
}

} // namespace korvane

#include "moc_item_shares_cubit.cpp"
