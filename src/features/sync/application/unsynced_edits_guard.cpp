#include "features/sync/application/unsynced_edits_guard.h"

#include "data_engine/local_drive_repository.h"
#include "features/sync/domain/sync_log.h"

#include <exception>

namespace korvane {

QCoro::Task<bool> UnsyncedEditsGuard::keepsLocalFile(LocalDriveRepository& cache, QString itemId, QString path)
{
    bool edited = false;
    try {
        edited = co_await cache.hasUnsyncedLocalEdits(itemId);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "etat des modifications locales illisible:" << itemId << error.what();
        co_return false;
    }
    if (!edited)
        co_return false;
    qCInfo(lcLocalSync) << "modifications locales en attente, fichier conserve:" << path;
    co_await cache.recordDeleteConflict(itemId);
    co_return true;
}

} // namespace korvane
