/*
 * Answers from the local cache whether an item has edits or a content update waiting, and turns
 * the first answer into the decision to keep a local file. Both queries log a std::exception and
 * answer false, so the decision treats a failed query as no edits.
 */
#include "features/sync/application/unsynced_edits_guard.h"

#include "data_engine/local_drive_repository.h"
#include "features/sync/domain/sync_log.h"

#include <exception>
#include <utility>

namespace korvane {

// The id is taken by value so the coroutine frame owns it across suspensions; cache is only
// referenced and must outlive the task.
QCoro::Task<bool> UnsyncedEditsGuard::editWaits(LocalDriveRepository& cache, QString itemId)
{
    try {
        QCoro::Task<bool> asking = cache.hasUnsyncedLocalEdits(itemId);
        const bool edited = co_await std::move(asking);
        co_return edited;
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "etat des modifications locales illisible:" << itemId << error.what();
    }
    co_return false;
}

QCoro::Task<bool> UnsyncedEditsGuard::contentUpdateWaits(LocalDriveRepository& cache, QString itemId)
{
    try {
        QCoro::Task<bool> asking = cache.hasContentUpdateUnderWay(itemId);
        const bool waiting = co_await std::move(asking);
        co_return waiting;
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "file d'envoi illisible:" << itemId << error.what();
    }
    co_return false;
}

QCoro::Task<bool> UnsyncedEditsGuard::keepsLocalFile(LocalDriveRepository& cache, QString itemId, QString path)
{
    QCoro::Task<bool> asking = editWaits(cache, itemId);
    const bool edited = co_await std::move(asking);
    if (!edited)
        co_return false;
    qCInfo(lcLocalSync) << "modifications locales en attente, fichier conserve:" << path;
    // No try block here: if recording throws, the caller gets the exception instead of true.
    co_await cache.recordDeleteConflict(itemId);
    co_return true;
}

} // namespace korvane
