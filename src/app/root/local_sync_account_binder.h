#pragma once

#include "app/root/sync_account_binder.h"

#include <QObject>
#include <QString>

namespace korvane {

class FilesOnDemandService;
class LocalFolderService;
class RealLocalSyncEngine;

// Points the sync folder at the signed-in account and restarts the local mirror there;
// at sign-out stops it and forgets the account. The root view runs these one at a time.
// The Explorer entry and the files on demand follow the folder in use, which changes
// with the active drive.
class LocalSyncAccountBinder final : public SyncAccountBinder {
public:
    LocalSyncAccountBinder(
        LocalFolderService& folders, RealLocalSyncEngine& engine, FilesOnDemandService& filesOnDemand);

    QCoro::Task<> bindToAccount(AuthUser user) override;
    QCoro::Task<> unbindFromAccount() override;
    void setPaused(bool paused) override;

private:
    QCoro::Task<> followFolderInUse();

    LocalFolderService& m_folders;
    RealLocalSyncEngine& m_engine;
    FilesOnDemandService& m_filesOnDemand;
    // The folder the Explorer entry and the files on demand were last given.
    QString m_followed;
    bool m_binding = false;
    // Ends the connection to the engine with the binder.
    QObject m_context;
};

} // namespace korvane
