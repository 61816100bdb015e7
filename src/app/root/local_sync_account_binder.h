#pragma once

#include "app/root/sync_account_binder.h"

namespace korvane {

class FilesOnDemandService;
class LocalFolderService;
class RealLocalSyncEngine;

// Points the sync folder at the signed-in account and restarts the local mirror there;
// at sign-out stops it and forgets the account. The root view runs these one at a time.
class LocalSyncAccountBinder final : public SyncAccountBinder {
public:
    LocalSyncAccountBinder(
        LocalFolderService& folders, RealLocalSyncEngine& engine, FilesOnDemandService& filesOnDemand);

    QCoro::Task<> bindToAccount(AuthUser user) override;
    QCoro::Task<> unbindFromAccount() override;
    void setPaused(bool paused) override;

private:
    LocalFolderService& m_folders;
    RealLocalSyncEngine& m_engine;
    FilesOnDemandService& m_filesOnDemand;
};

} // namespace korvane
