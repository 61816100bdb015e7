/*
 * Keeps the trash listing of one drive as a published state and runs the operations started from
 * it. load stores the drive id that loading further pages, emptying and restoring everything
 * depend on. An operation that changes the trash marks the shown list busy, asks the service,
 * updates the local cache, announces the change as a deletion event and then loads the first page
 * anew. Events sent from here are noted beforehand, so that onDeletion can drop them when they
 * come back. The work runs in coroutines that may resume after the page has closed, hence the
 * watches.
 */
#include "features/trash/application/trash_cubit.h"

#include "core/common/fire_and_forget.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/trash/application/trash_restore_service.h"
#include "features/trash/data/trash_remote_datasource.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <exception>

namespace korvane {

namespace {

bool trashHasFurtherPage(const TrashListPage& page)
{
    // Pages count from 1, so page 2 of 3 has a further one and page 3 of 3 has not. An answer
    // without pagination is taken as complete.
    return page.pagination && page.pagination->page < page.pagination->totalPages;
}

} // namespace

TrashCubit::TrashCubit(TrashRemoteDatasource& remote, DeletionBroadcaster& deletions, LocalDriveRepository& local,
    TrashRestoreService& restorer, QObject* parent)
    : StateHolder<TrashState>(TrashInitial {}, parent)
    , m_remote(remote)
    , m_deletions(deletions)
    , m_local(local)
    , m_restorer(restorer)
{
    m_deletionSub = connect(&deletions, &DeletionBroadcaster::events, this, &TrashCubit::onDeletion);
}

TrashCubit::~TrashCubit()
{
    disconnect(m_deletionSub);
}

void TrashCubit::close()
{
    // Stops listening before the base class closes, so that no event starts a load meanwhile. The
    // destructor disconnects again, which merely returns false for a connection already cut.
    disconnect(m_deletionSub);
    StateHolder<TrashState>::close();
}

QCoro::Task<> TrashCubit::load(QString driveId)
{
    m_driveId = driveId;
    m_page = 1;
    const LifetimeGuard::Watch alive = watch();
    publish(TrashLoading {});
    // The handlers just record the error, and the lines after them publish it. A Failure is kept
    // as it is; another standard exception becomes an UnknownFailure carrying its text.
    std::optional<Failure> failure;
    try {
        const TrashListPage page = co_await m_remote.listTrashed(driveId, 1);
        if (!alive)
            co_return;
        publish(TrashLoaded { page.items, trashHasFurtherPage(page), false });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    } catch (const std::exception& caught) {
        failure = UnknownFailure(QString::fromUtf8(caught.what()));
    }
    if (alive)
        fail(*failure);
}

QCoro::Task<> TrashCubit::loadMore()
{
    const auto* loaded = as<TrashLoaded>();
    if (!loaded || !loaded->hasMore || !m_driveId)
        co_return;
    const QList<DriveItem> listed = loaded->items;
    const QString driveId = *m_driveId;
    markBusy();
    // Advanced without a step back on error: a failure publishes TrashError, from which loadMore
    // returns at once, and load resets the page to 1.
    const int page = ++m_page;
    const LifetimeGuard::Watch alive = watch();
    std::optional<Failure> failure;
    try {
        const TrashListPage next = co_await m_remote.listTrashed(driveId, page);
        if (!alive)
            co_return;
        publish(TrashLoaded { listed + next.items, trashHasFurtherPage(next), false });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    } catch (const std::exception& caught) {
        failure = UnknownFailure(QString::fromUtf8(caught.what()));
    }
    if (alive)
        fail(*failure);
}

QCoro::Task<bool> TrashCubit::restore(DriveItem item)
{
    markBusy();
    const LifetimeGuard::Watch alive = watch();
    QPointer<TrashCubit> self(this);
    // restoreAll calls this just before it broadcasts, which lets onDeletion recognise the event.
    // The QPointer covers a holder destroyed while the service is still answering.
    TrashRestoreService::BeforeBroadcast markOwn = [self](const DeletionEvent& event) {
        if (self)
            self->markSelfEmitted(event);
    };
    QList<DriveItem> items { item };
    const TrashRestoreOutcome outcome = co_await m_restorer.restoreAll(items, markOwn);
    if (!alive)
        co_return outcome.failures.isEmpty();
    if (!outcome.failures.isEmpty()) {
        fail(outcome.failures.first().second);
        co_return false;
    }
    // The result stays true even if this reload fails, since the item did leave the trash; load
    // has then published the error.
    co_await reload();
    co_return true;
}

QCoro::Task<> TrashCubit::remove(DriveItem item)
{
    markBusy();
    const LifetimeGuard::Watch alive = watch();
    // The deletion is done on the service once the call returns: the cache and the
    // other views learn of it even if the page closed meanwhile.
    LocalDriveRepository& local = m_local;
    DeletionBroadcaster& deletions = m_deletions;
    std::optional<Failure> failure;
    try {
        // The service comes first: if it refuses, the exception skips both the cache and the
        // event, and the item stays cached.
        co_await m_remote.permanentlyDelete(item.driveId, item.id);
        co_await local.deleteItem(item.id);
        const DeletionEvent event { item.driveId, { item.id }, DeletionOperation::PermanentlyDeleted };
        // With the holder gone there is no own-event list to fill and nothing to reload, so the
        // event goes out through the local reference.
        if (!alive) {
            deletions.emitEvent(event);
            co_return;
        }
        publishOwn(event);
        co_await reload();
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    } catch (const std::exception& caught) {
        failure = UnknownFailure(QString::fromUtf8(caught.what()));
    }
    if (alive)
        fail(*failure);
}

QCoro::Task<std::optional<BatchDeleteResult>> TrashCubit::emptyTrash()
{
    if (!m_driveId)
        co_return std::nullopt;
    const QString driveId = *m_driveId;
    markBusy();
    const LifetimeGuard::Watch alive = watch();
    LocalDriveRepository& local = m_local;
    DeletionBroadcaster& deletions = m_deletions;
    std::optional<Failure> failure;
    try {
        const BatchDeleteResult result = co_await m_remote.emptyTrash(driveId);
        for (const QString& id : result.deleted)
            co_await local.deleteItem(id);
        // If the service names no deleted id, no event is sent, but the list is still reloaded and
        // the result returned.
        if (!result.deleted.isEmpty()) {
            const QStringList& deleted = result.deleted;
            const DeletionEvent event { driveId, QSet<QString>(deleted.begin(), deleted.end()),
                DeletionOperation::PermanentlyDeleted };
            if (alive)
                publishOwn(event);
            else
                deletions.emitEvent(event);
        }
        if (!alive)
            co_return std::nullopt;
        co_await reload();
        co_return result;
    } catch (const Failure& caught) {
        failure = caught;
    } catch (const std::exception& caught) {
        failure = UnknownFailure(QString::fromUtf8(caught.what()));
    }
    if (alive)
        fail(*failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<TrashRestoreCounts>> TrashCubit::restoreAllListed()
{
    const auto* loaded = as<TrashLoaded>();
    if (!loaded || loaded->items.isEmpty() || !m_driveId)
        co_return std::nullopt;
    const QString driveId = *m_driveId;
    const LifetimeGuard::Watch alive = watch();
    QSet<QString> failedIds;
    QSet<QString> restoredIds;
    TrashRestoreCounts counts;
    try {
        // Each reload brings back the first page, so later passes reach items not listed at the
        // start. With 45 trashed items and one page of 20 shown, the passes take 20, 20 and 5,
        // provided the service stops listing restored items, and the empty list then ends the
        // loop.
        for (int pass = 0; pass < kMaxRestorePasses; ++pass) {
            const auto* listed = as<TrashLoaded>();
            if (!listed || listed->items.isEmpty())
                break;
            QList<DriveItem> candidates;
            QSet<QString> taken;
            for (const DriveItem& item : listed->items) {
                if (failedIds.contains(item.id) || restoredIds.contains(item.id) || taken.contains(item.id))
                    continue;
                taken.insert(item.id);
                candidates.append(item);
            }
            if (candidates.isEmpty())
                break;
            markBusy();
            const int restored = co_await restorePass(driveId, candidates, &failedIds, &counts.failed, &restoredIds);
            if (!alive)
                co_return std::nullopt;
            co_await reload();
            // load reports its errors as a state instead of throwing them, so the state has to be
            // checked here.
            if (!alive || is<TrashError>())
                co_return std::nullopt;
            counts.restored += restored;
            if (restored == 0)
                break;
        }
    } catch (const Failure& caught) {
        if (alive)
            fail(caught);
        co_return std::nullopt;
    } catch (const std::exception& caught) {
        if (alive)
            fail(UnknownFailure(QString::fromUtf8(caught.what())));
        co_return std::nullopt;
    }
    co_return counts;
}

// One pass over the candidates in chunks; answers how many of them the service newly
// restored. Only candidates count, each once, so ids the service names again or never
// listed cannot inflate the total or keep the passes going.
QCoro::Task<int> TrashCubit::restorePass(QString driveId, QList<DriveItem> candidates, QSet<QString>* failedIds,
    int* failures, QSet<QString>* restoredIds)
{
    // The three pointers lead into the coroutine frame of restoreAllListed, which stays in place
    // because it awaits this pass.
    const LifetimeGuard::Watch alive = watch();
    LocalDriveRepository& local = m_local;
    DeletionBroadcaster& deletions = m_deletions;
    QHash<QString, DriveItem> byId;
    for (const DriveItem& item : candidates)
        byId.insert(item.id, item);
    int restoredNow = 0;
    // 250 candidates make chunks of 100, 100 and 50; mid shortens the last one by itself.
    for (qsizetype start = 0; start < candidates.size(); start += kRestoreChunk) {
        QStringList ids;
        for (const DriveItem& item : candidates.mid(start, kRestoreChunk))
            ids.append(item.id);
        const TrashRestoreBatchResult answer = co_await m_remote.restoreBatch(driveId, ids);
        for (const BatchDeleteFailure& refused : answer.failed) {
            if (!failedIds->contains(refused.id)) {
                failedIds->insert(refused.id);
                ++*failures;
            }
        }
        QSet<QString> newlyRestored;
        for (const QString& id : answer.restored) {
            // If a is the sole candidate, an answer naming a, a and x adds 1 to the total. An id
            // both refused and restored counts as refused, because the refusals were recorded
            // above.
            if (byId.contains(id) && !restoredIds->contains(id) && !failedIds->contains(id))
                newlyRestored.insert(id);
        }
        if (newlyRestored.isEmpty())
            continue;
        for (const QString& id : answer.restored) {
            if (newlyRestored.contains(id)) {
                const auto restoredItem = byId.value(id);
                co_await local.upsertItem(restoredItem);
            }
        }
        restoredIds->unite(newlyRestored);
        restoredNow += int(newlyRestored.size());
        const DeletionEvent event { driveId, newlyRestored, DeletionOperation::Restored };
        if (alive)
            publishOwn(event);
        else
            deletions.emitEvent(event);
    }
    co_return restoredNow;
}

QCoro::Task<> TrashCubit::reload()
{
    if (!m_driveId)
        co_return;
    const QString driveId = *m_driveId;
    // Starts over at page 1, so pages appended by loadMore leave the list until they are asked for
    // again.
    co_await load(driveId);
}

void TrashCubit::markBusy()
{
    if (const auto* loaded = as<TrashLoaded>()) {
        TrashLoaded busy = *loaded;
        busy.busy = true;
        publish(std::move(busy));
    }
}

void TrashCubit::markSelfEmitted(const DeletionEvent& event)
{
    m_ownEvents.append(event);
}

void TrashCubit::publishOwn(const DeletionEvent& event)
{
    // Noted before it is sent: a directly connected onDeletion runs inside emitEvent and would
    // otherwise take the event for a foreign one.
    markSelfEmitted(event);
    m_deletions.emitEvent(event);
}

void TrashCubit::onDeletion(const DeletionEvent& event)
{
    if (m_ownEvents.removeOne(event))
        return;
    if (m_driveId && !isClosed())
        fireAndForget(load(*m_driveId), QStringLiteral("rechargement de la corbeille"));
}

void TrashCubit::fail(const Failure& failure)
{
    publish(TrashError { failure });
}

} // namespace korvane

#include "moc_trash_cubit.cpp"
