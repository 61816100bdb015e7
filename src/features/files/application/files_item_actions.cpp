/*
 * Carries out what the user does to items of the open folder, showing an effect before the service
 * has answered. A handler begins an OptimisticAction with one of two effects: PendingEffect marks
 * the listing as busy, HidingEffect takes the items out of it; takeBack() undoes either and
 * reports the failure. The service call then runs through attempt(), and the local database is
 * brought in line with the answer. After waiting, a handler checks alive() before it touches the
 * browser, since the user may have left meanwhile.
 */
#include "features/files/application/files_item_actions.h"

#include "core/common/lifetime_guard.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/application/browser_cache_steps.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/optimistic_action.h"
#include "features/files/domain/deletion_event.h"
#include "shared_models/batch_delete_failure.h"
#include "shared_models/files_repository.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace korvane {

namespace {

using browser_cache::forgetQuietly;
using browser_cache::refreshQuietly;
using browser_cache::reparentQuietly;
using browser_cache::storeQuietly;

// The error code stands in as the text when the service sent no message; it is also passed on as
// the code in both cases.
Failure failureOfRefusal(const BatchDeleteFailure& entry)
{
    return ValidationFailure(entry.message.isEmpty() ? entry.errorCode : entry.message, entry.errorCode);
}

QSet<QString> idsOfRefusals(const QList<BatchDeleteFailure>& refused)
{
    QSet<QString> ids;
    for (const BatchDeleteFailure& entry : refused)
        ids.insert(entry.id);
    return ids;
}

// The items of the listing among ids, in the listing's order: what a refused batch puts
// back (a selection may also hold items of a sub-folder, which never belonged to it).
QList<DriveItem> listedAmong(const QList<DriveItem>& listing, const QSet<QString>& ids)
{
    QList<DriveItem> listed;
    for (const DriveItem& item : listing) {
        if (ids.contains(item.id))
            listed.append(item);
    }
    return listed;
}

QList<DriveItem> itemsWithoutIds(const QList<DriveItem>& items, const QSet<QString>& ids)
{
    QList<DriveItem> kept;
    kept.reserve(items.size());
    for (const DriveItem& item : items) {
        if (!ids.contains(item.id))
            kept.append(item);
    }
    return kept;
}

QStringList idsOfItems(const QList<DriveItem>& items)
{
    QStringList ids;
    ids.reserve(items.size());
    for (const DriveItem& item : items)
        ids.append(item.id);
    return ids;
}

QSet<QString> idSetOf(const QList<DriveItem>& items)
{
    QSet<QString> ids;
    for (const DriveItem& item : items)
        ids.insert(item.id);
    return ids;
}

// An item the service created is stored at once, so the listing shows it before the
// folder's refresh comes back. Any failure counts: a creation that did not happen never
// looks done.
QCoro::Task<DriveItem> createdAndListed(
    LocalDriveRepository& local, QCoro::Task<DriveItem> create, QString driveId, QString parentId)
{
    DriveItem created = co_await std::move(create);
    // A failure of either local step fails the whole task, so folderCreated and documentCreated
    // are emitted only once both have finished.
    co_await local.upsertItem(created);
    co_await local.hydrateFolder(std::move(driveId), std::move(parentId));
    co_return created;
}

// An item the service changed is stored and the open folder refreshed; only the
// service's answer can fail the action.
QCoro::Task<DriveItem> changedAndRefreshed(
    LocalDriveRepository& local, QCoro::Task<DriveItem> change, QString driveId, QString folderId)
{
    // When the service refuses, its exception leaves here, before the cache or the folder is
    // touched.
    DriveItem changed = co_await std::move(change);
    co_await storeQuietly(local, changed);
    co_await refreshQuietly(local, std::move(driveId), std::move(folderId));
    co_return changed;
}

// What chunked deletions gave: a chunk that fails stops the next ones, and what earlier
// chunks deleted stays deleted.
struct ChunkedDeletion {
    QSet<QString> deleted;
    QList<BatchDeleteFailure> refused;
    // Empty when all chunks were answered, even if items in them were refused.
    std::optional<Failure> stoppedBy;
};

QCoro::Task<ChunkedDeletion> deleteInChunks(FilesRepository& files, QString driveId, QStringList requested)
{
    const QSet<QString> requestedSet(requested.cbegin(), requested.cend());
    ChunkedDeletion outcome;
    // The loop ends with the list or at the first failed call. If a chunk held 2 ids, 5 ids would
    // take three calls; a failure of the second would keep what the first deleted and never send
    // the fifth id.
    for (qsizetype from = 0; from < requested.size() && !outcome.stoppedBy;
         from += FilesBrowserBloc::kDeleteChunkSize) {
        const QStringList chunk = requested.mid(from, FilesBrowserBloc::kDeleteChunkSize);
        try {
            BatchDeleteResult result = co_await files.batchDelete(driveId, chunk);
            for (const QString& id : result.deleted) {
                // Only what was asked: an id the service adds on its own is not ours.
                if (requestedSet.contains(id))
                    outcome.deleted.insert(id);
            }
            outcome.refused.append(result.failed);
        } catch (const std::exception& error) {
            // Turned into a value here, so the deletions of earlier chunks still reach the caller;
            // an exception let through would lose them.
            outcome.stoppedBy = failureOfCall(error);
        }
    }
    co_return outcome;
}

} // namespace

FilesItemActions::FilesItemActions(
    FilesBrowserBloc& browser, FilesRepository& files, LocalDriveRepository& local, DeletionBroadcaster& deletions)
    : m_browser(browser)
    , m_files(files)
    , m_local(local)
    , m_deletions(deletions)
{
}

std::optional<FilesBrowserLoaded> FilesItemActions::PendingEffect::show()
{
    const auto* loaded = actions->m_browser.as<FilesBrowserLoaded>();
    if (!loaded)
        return std::nullopt;
    // Changed as a copy and then published, so the change goes out through the browser and not
    // behind its back.
    FilesBrowserLoaded pending = *loaded;
    pending.actionPending = true;
    actions->m_browser.publish(pending);
    return pending;
}

void FilesItemActions::PendingEffect::takeBack(const Failure& failure)
{
    actions->failAction(failure);
}

// `hidden` comes in as the selection and leaves as the listing's own entries; folderId and
// position are recorded along with it for takeBack().
std::optional<FilesBrowserLoaded> FilesItemActions::HidingEffect::show()
{
    const auto* loaded = actions->m_browser.as<FilesBrowserLoaded>();
    if (!loaded)
        return std::nullopt;
    const FilesBrowserLoaded snapshot = *loaded;
    folderId = snapshot.current.id;
    const QSet<QString> ids = idSetOf(hidden);
    // Only items of the listing are hidden and put back: a selection may also hold items
    // of a sub-folder, which never belonged to this listing.
    hidden.clear();
    for (qsizetype i = 0; i < snapshot.items.size(); ++i) {
        if (!ids.contains(snapshot.items.at(i).id))
            continue;
        // Only the first match sets the position. Deleting C from A, B, C, D records 2, the index
        // where restoreItems() puts it back.
        if (hidden.isEmpty() && inPlace)
            position = i;
        hidden.append(snapshot.items.at(i));
    }
    // A single deletion of an item that is not listed ends here, before anything is published. A
    // batch goes on, because its items may lie in a sub-folder.
    if (inPlace && hidden.isEmpty())
        return std::nullopt;
    FilesBrowserLoaded next = snapshot;
    next.items = itemsWithoutIds(snapshot.items, ids);
    next.actionPending = false;
    actions->m_browser.publish(std::move(next));
    // The state from before the hiding: its full item list is what refused entries are later
    // looked up in.
    return snapshot;
}

// The items return before the error is emitted, so a receiver finds them listed again if the same
// folder is still open.
void FilesItemActions::HidingEffect::takeBack(const Failure& failure)
{
    actions->restoreItems(hidden, folderId, position);
    Q_EMIT actions->m_browser.actionErrors(failure);
}

void FilesItemActions::failAction(const Failure& failure)
{
    settlePending();
    Q_EMIT m_browser.actionErrors(failure);
}

void FilesItemActions::settlePending()
{
    // Publishes nothing when no folder is open or the flag is already down, so a repeated call
    // does no harm.
    if (const auto* loaded = m_browser.as<FilesBrowserLoaded>(); loaded && loaded->actionPending) {
        FilesBrowserLoaded next = *loaded;
        next.actionPending = false;
        m_browser.publish(std::move(next));
    }
}

void FilesItemActions::restoreItems(
    const QList<DriveItem>& items, const QString& folderId, std::optional<qsizetype> position)
{
    const auto* loaded = m_browser.as<FilesBrowserLoaded>();
    // After a move to another folder the items would land in a listing they never
    // belonged to; that folder's own listing shows them as they are.
    if (!loaded || items.isEmpty() || loaded->current.id != folderId)
        return;
    FilesBrowserLoaded next = *loaded;
    // The listing follows the database and may have regained an item while the call ran; the set
    // keeps it from appearing twice.
    QSet<QString> shown = idSetOf(next.items);
    for (const DriveItem& item : items) {
        if (shown.contains(item.id))
            continue;
        if (position) {
            // The listing may have shrunk meanwhile. With position 5 and 3 items left, the item
            // goes in at 3 and the position becomes 4, so a second item would follow it in order.
            const qsizetype at = std::clamp<qsizetype>(*position, 0, next.items.size());
            next.items.insert(at, item);
            *position = at + 1;
        } else {
            // Batches record no position. Their items go to the end, which is enough because the
            // view sorts them for display.
            next.items.append(item);
        }
        shown.insert(item.id);
    }
    m_browser.publish(std::move(next));
}

// The listing update that follows the new item clears actionPending.
QCoro::Task<> FilesItemActions::onCreateFolder(CreateFolderRequested event)
{
    auto action = OptimisticAction<PendingEffect>::begin(PendingEffect { this }, m_browser.watch());
    if (!action)
        co_return;
    // Both ids come from the snapshot, so the new folder is created where the user asked for it,
    // whatever is opened during the call.
    const QString driveId = action->snapshot().driveId;
    const QString parentId = action->snapshot().current.id;
    QCoro::Task<DriveItem> create = m_files.createFolder(driveId, event.name, parentId);
    QCoro::Task<DriveItem> call = createdAndListed(m_local, std::move(create), driveId, parentId);
    const std::optional<DriveItem> created = co_await action->attempt(std::move(call));
    if (!action->alive() || !created)
        co_return;
    Q_EMIT m_browser.folderCreated(*created);
}

QCoro::Task<> FilesItemActions::onCreateDocument(CreateDocumentRequested event)
{
    auto action = OptimisticAction<PendingEffect>::begin(PendingEffect { this }, m_browser.watch());
    if (!action)
        co_return;
    const QString driveId = action->snapshot().driveId;
    const QString parentId = action->snapshot().current.id;
    QCoro::Task<DriveItem> create = m_files.createBlankDocument(driveId, event.name, parentId, event.type);
    QCoro::Task<DriveItem> call = createdAndListed(m_local, std::move(create), driveId, parentId);
    const std::optional<DriveItem> created = co_await action->attempt(std::move(call));
    if (!action->alive() || !created)
        co_return;
    Q_EMIT m_browser.documentCreated(*created);
}

QCoro::Task<> FilesItemActions::onRename(RenameRequested event)
{
    auto action = OptimisticAction<PendingEffect>::begin(PendingEffect { this }, m_browser.watch());
    if (!action)
        co_return;
    const FilesBrowserLoaded& snapshot = action->snapshot();
    QCoro::Task<DriveItem> rename = m_files.renameItem(snapshot.driveId, event.item.id, event.newName);
    QCoro::Task<DriveItem> call
        = changedAndRefreshed(m_local, std::move(rename), snapshot.driveId, snapshot.current.id);
    const std::optional<DriveItem> renamed = co_await action->attempt(std::move(call));
    if (!action->alive() || !renamed || event.item.name == event.newName)
        co_return;
    // The undo is itself a rename request: after "a" becomes "b", it carries the renamed item and
    // the name "a". Run through this method, it offers the way back to "b" in turn. A rename to
    // the same name offers none.
    Q_EMIT m_browser.undoableActions(UndoableAction {
        QStringLiteral("« %1 » renommé en « %2 »").arg(event.item.name, event.newName),
        RenameRequested { *renamed, event.item.name },
    });
}

QCoro::Task<> FilesItemActions::onMove(MoveRequested event)
{
    auto action = OptimisticAction<PendingEffect>::begin(PendingEffect { this }, m_browser.watch());
    if (!action)
        co_return;
    const FilesBrowserLoaded& snapshot = action->snapshot();
    QCoro::Task<DriveItem> move = m_files.moveItem(snapshot.driveId, event.item.id, event.targetParentId);
    QCoro::Task<DriveItem> call = changedAndRefreshed(m_local, std::move(move), snapshot.driveId, snapshot.current.id);
    const std::optional<DriveItem> moved = co_await action->attempt(std::move(call));
    // An undo needs a known parent that differs from the target; an item without a parentId, or
    // one moved to where it already was, offers none.
    if (!action->alive() || !moved || !event.item.parentId || *event.item.parentId == event.targetParentId)
        co_return;
    // The old parent is read from the event, which still describes the item as it was before the
    // move.
    Q_EMIT m_browser.undoableActions(UndoableAction {
        QStringLiteral("« %1 » déplacé").arg(event.item.name),
        MoveRequested { *moved, *event.item.parentId },
    });
}

// The copy lands in the folder on screen, wherever the original lies; the listing update
// that shows it clears actionPending.
QCoro::Task<> FilesItemActions::onDuplicate(DuplicateRequested event)
{
    auto action = OptimisticAction<PendingEffect>::begin(PendingEffect { this }, m_browser.watch());
    if (!action)
        co_return;
    const FilesBrowserLoaded& snapshot = action->snapshot();
    // The name is optional: without one, the copy is requested as in onCopyTo.
    const std::optional<QString> name = FilesBrowserBloc::duplicateName(event.item);
    QCoro::Task<DriveItem> copy = m_files.copyItem(snapshot.driveId, event.item.id, name, snapshot.current.id);
    QCoro::Task<DriveItem> call = changedAndRefreshed(m_local, std::move(copy), snapshot.driveId, snapshot.current.id);
    const std::optional<DriveItem> copied = co_await action->attempt(std::move(call));
    Q_UNUSED(copied);
}

QCoro::Task<> FilesItemActions::onCopyTo(CopyToRequested event)
{
    auto action = OptimisticAction<PendingEffect>::begin(PendingEffect { this }, m_browser.watch());
    if (!action)
        co_return;
    const FilesBrowserLoaded& snapshot = action->snapshot();
    const std::optional<QString> keepName;
    QCoro::Task<DriveItem> copy = m_files.copyItem(snapshot.driveId, event.item.id, keepName, event.targetParentId);
    QCoro::Task<DriveItem> call = changedAndRefreshed(m_local, std::move(copy), snapshot.driveId, snapshot.current.id);
    const std::optional<DriveItem> copied = co_await action->attempt(std::move(call));
    if (!action->alive() || !copied)
        co_return;
    // The copy went elsewhere: the folder on screen may not change at all.
    settlePending();
}

QCoro::Task<> FilesItemActions::onDelete(DeleteRequested event)
{
    const QSet<QString> requested { event.item.id };
    // The last argument asks for an in-place effect: the index is remembered, so a refused item
    // returns to its old place instead of the end.
    auto action = OptimisticAction<HidingEffect>::begin(HidingEffect { this, { event.item }, true }, m_browser.watch());
    if (!action)
        co_return;
    const FilesBrowserLoaded& snapshot = action->snapshot();
    // These references are taken before the first co_await. This object may be gone when the call
    // returns, and the steps that run regardless must not read its members.
    LocalDriveRepository& local = m_local;
    DeletionBroadcaster& deletions = m_deletions;
    QCoro::Task<> call = m_files.deleteItem(snapshot.driveId, event.item.id);
    const bool trashed = co_await action->attempt(std::move(call));
    if (!trashed)
        co_return;
    // The service trashed it: the cache and the other screens learn it even when the
    // browser has gone meanwhile.
    const QStringList trashedIds { event.item.id };
    // The cache forgets the item before the event goes out, so a screen that reads the cache on
    // hearing it does not meet the old entry.
    co_await forgetQuietly(local, trashedIds);
    deletions.emitEvent(DeletionEvent { snapshot.driveId, requested, DeletionOperation::Trashed });
    if (!action->alive())
        co_return;
    Q_EMIT m_browser.undoableDeletions({ event.item });
    co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
}

QCoro::Task<> FilesItemActions::onDeleteMany(DeleteManyRequested event)
{
    if (event.items.isEmpty())
        co_return;
    auto action = OptimisticAction<HidingEffect>::begin(HidingEffect { this, event.items }, m_browser.watch());
    if (!action)
        co_return;
    const FilesBrowserLoaded& snapshot = action->snapshot();
    LocalDriveRepository& local = m_local;
    DeletionBroadcaster& deletions = m_deletions;
    QCoro::Task<ChunkedDeletion> call = deleteInChunks(m_files, snapshot.driveId, idsOfItems(event.items));
    // The chunks never fail as a whole: what each one did is settled below.
    const std::optional<ChunkedDeletion> outcome = co_await action->attempt(std::move(call));
    if (!outcome)
        co_return;

    // Built from the selection, not the listing, so trashed items of a sub-folder are also
    // forgotten and offered for undo.
    QList<DriveItem> trashed;
    for (const DriveItem& item : event.items) {
        if (outcome->deleted.contains(item.id))
            trashed.append(item);
    }
    // A stop leaves every item not yet trashed; otherwise only the refused ones come back.
    QSet<QString> back = outcome->stoppedBy ? idSetOf(event.items) : idsOfRefusals(outcome->refused);
    // Deleted wins over refused when an id is in both. With a, b, c, d selected and a stop after a
    // and b were deleted, c and d are left to come back; without a stop and with only c refused,
    // just c is.
    back.subtract(outcome->deleted);
    // The intersection drops refused ids that were not in the selection, and listedAmong() drops
    // those this folder did not list.
    const QList<DriveItem> toRestore = listedAmong(snapshot.items, back.intersect(idSetOf(event.items)));
    if (!trashed.isEmpty()) {
        const QStringList trashedIds = idsOfItems(trashed);
        co_await forgetQuietly(local, trashedIds);
        deletions.emitEvent(DeletionEvent { snapshot.driveId, outcome->deleted, DeletionOperation::Trashed });
        if (action->alive())
            Q_EMIT m_browser.undoableDeletions(trashed);
    }
    if (!action->alive())
        co_return;
    restoreItems(toRestore, snapshot.current.id);
    // At most one error is emitted: a stop takes precedence over refusals from earlier chunks, and
    // among several refusals only the first is reported.
    if (outcome->stoppedBy)
        Q_EMIT m_browser.actionErrors(*outcome->stoppedBy);
    else if (!outcome->refused.isEmpty())
        Q_EMIT m_browser.actionErrors(failureOfRefusal(outcome->refused.first()));
    else
        co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
}

QCoro::Task<> FilesItemActions::onMoveMany(MoveManyRequested event)
{
    if (event.items.isEmpty())
        co_return;
    auto action = OptimisticAction<HidingEffect>::begin(HidingEffect { this, event.items }, m_browser.watch());
    if (!action)
        co_return;
    const FilesBrowserLoaded& snapshot = action->snapshot();
    LocalDriveRepository& local = m_local;
    const QStringList requested = idsOfItems(event.items);
    QCoro::Task<BatchOperationResult> call = m_files.batchMove(snapshot.driveId, requested, event.targetParentId);
    const std::optional<BatchOperationResult> result = co_await action->attempt(std::move(call));
    // Without an answer nothing is reparented in the cache; the folder is only refreshed, and only
    // while the action is alive.
    if (!result) {
        if (action->alive())
            co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
        co_return;
    }
    // The answer is read for its refusals, and the rest counts as moved: with a, b, c selected and
    // b refused, a and c are reparented and b returns to the listing.
    const QSet<QString> refusedIds = idsOfRefusals(result->failed);
    QList<DriveItem> moved;
    for (const DriveItem& item : event.items) {
        if (!refusedIds.contains(item.id))
            moved.append(item);
    }
    // Comes before the alive() check, so the cache learns of the move even when the browser has
    // gone; hence `local` and not m_local.
    co_await reparentQuietly(local, moved, event.targetParentId);
    if (!action->alive())
        co_return;
    if (!result->failed.isEmpty()) {
        QSet<QString> back(requested.cbegin(), requested.cend());
        restoreItems(listedAmong(snapshot.items, back.intersect(refusedIds)), snapshot.current.id);
        Q_EMIT m_browser.actionErrors(failureOfRefusal(result->failed.first()));
    }
    // Also runs after a partial refusal, since the other items did move.
    co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
}

QCoro::Task<> FilesItemActions::onCopyMany(CopyManyRequested event)
{
    if (event.items.isEmpty())
        co_return;
    auto action = OptimisticAction<PendingEffect>::begin(PendingEffect { this }, m_browser.watch());
    if (!action)
        co_return;
    const FilesBrowserLoaded& snapshot = action->snapshot();
    LocalDriveRepository& local = m_local;
    const QStringList ids = idsOfItems(event.items);
    QCoro::Task<BatchOperationResult> call = m_files.batchCopy(snapshot.driveId, ids, event.targetParentId);
    const std::optional<BatchOperationResult> result = co_await action->attempt(std::move(call));
    if (!action->alive() || !result)
        co_return;
    co_await refreshQuietly(local, snapshot.driveId, snapshot.current.id);
    // Checked again because the refresh suspends as well, and both branches below use this object.
    if (!action->alive())
        co_return;
    // Either branch clears actionPending. The copies may have gone to another folder, so no
    // listing update can be counted on to do it.
    if (!result->failed.isEmpty())
        failAction(failureOfRefusal(result->failed.first()));
    else
        settlePending();
}

} // namespace korvane
