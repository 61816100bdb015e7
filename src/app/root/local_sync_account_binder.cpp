#include "app/root/local_sync_account_binder.h"

#include "core/common/fire_and_forget.h"
#include "features/files_on_demand/application/files_on_demand_service.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/local_folder_service.h"

namespace korvane {

LocalSyncAccountBinder::LocalSyncAccountBinder(
    LocalFolderService& folders, RealLocalSyncEngine& engine, FilesOnDemandService& filesOnDemand)
    : m_folders(folders)
    , m_engine(engine)
    , m_filesOnDemand(filesOnDemand)
{
}

QCoro::Task<> LocalSyncAccountBinder::bindToAccount(AuthUser user)
{
    m_folders.setAccountKey(user.sub);
    co_await m_folders.ensureExists();
    co_await m_engine.stop();
    co_await m_engine.start();
    const QString root = m_folders.currentPath();
    const bool started = co_await m_filesOnDemand.startForRoot(root);
    Q_UNUSED(started);
}

QCoro::Task<> LocalSyncAccountBinder::unbindFromAccount()
{
    co_await m_filesOnDemand.stop();
    co_await m_engine.stop();
    m_folders.setAccountKey(std::nullopt);
}

void LocalSyncAccountBinder::setPaused(bool paused)
{
    if (paused)
        fireAndForget(m_engine.pause(), QStringLiteral("pause du miroir local"));
    else
        fireAndForget(m_engine.resume(), QStringLiteral("reprise du miroir local"));
}

} // namespace korvane
