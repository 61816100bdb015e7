/*
 * Ties the mirror engine and the files on demand to the sync folder of the signed-in account. A
 * bind sets the account key, restarts the engine and then starts the files on demand on the folder
 * that results; later folder changes signalled by the engine move the files on demand without
 * restarting it. m_followed remembers the folder last taken up, and m_binding keeps the signal
 * from acting while a bind runs.
 */
#include "app/root/local_sync_account_binder.h"

#include "core/common/fire_and_forget.h"
#include "features/files_on_demand/application/files_on_demand_service.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/local_folder_service.h"

#include <QScopeGuard>

namespace korvane {

LocalSyncAccountBinder::LocalSyncAccountBinder(
    LocalFolderService& folders, RealLocalSyncEngine& engine, FilesOnDemandService& filesOnDemand)
    : m_folders(folders)
    , m_engine(engine)
    , m_filesOnDemand(filesOnDemand)
{
    // A bind under way follows the folder when it ends.
    QObject::connect(&m_engine, &RealLocalSyncEngine::syncFolderChanged, &m_context, [this](const QString&) {
        if (!m_binding)
            fireAndForget(followFolderInUse(), QStringLiteral("dossier du drive actif"));
    });
}

QCoro::Task<> LocalSyncAccountBinder::bindToAccount(AuthUser user)
{
    m_binding = true;
    // Clears the flag however the coroutine ends, an exception included; left set, it would make
    // the signal handler ignore later folder changes.
    const auto bound = qScopeGuard([this] { m_binding = false; });
    m_folders.setAccountKey(user.sub);
    // Noted before the engine restarts, so that a move made meanwhile shows up in the comparison
    // below.
    m_followed = m_folders.currentPath();
    co_await m_folders.ensureExists();
    co_await m_engine.stop();
    co_await m_engine.start();
    // The active drive may have moved the mirror to its own folder meanwhile.
    if (m_folders.currentPath() != m_followed) {
        m_followed = m_folders.currentPath();
        co_await m_folders.ensureExists();
    }
    const bool started = co_await m_filesOnDemand.startForRoot(m_followed);
    Q_UNUSED(started);
}

QCoro::Task<> LocalSyncAccountBinder::followFolderInUse()
{
    const QString folder = m_folders.currentPath();
    if (folder.isEmpty() || folder == m_followed)
        co_return;
    // Recorded before the first suspension, so a second signal for the same folder returns at the
    // test above.
    m_followed = folder;
    co_await m_folders.ensureExists();
    // One root at a time: the previous drive's folder is let go first.
    co_await m_filesOnDemand.stop();
    const bool started = co_await m_filesOnDemand.startForRoot(folder);
    Q_UNUSED(started);
}

QCoro::Task<> LocalSyncAccountBinder::unbindFromAccount()
{
    co_await m_filesOnDemand.stop();
    co_await m_engine.stop();
    m_folders.setAccountKey(std::nullopt);
    m_followed.clear();
}

void LocalSyncAccountBinder::setPaused(bool paused)
{
    m_engine.setUserPaused(paused);
}

} // namespace korvane
