#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace korvane {

// Where the sync folders are: the one in use by the account bound to the mirror, the
// default one, the drives' folders, and every one an account chose, kept in the preferences
// ("korvane.local_sync_path" and "korvane.local_sync_path.<account id>"). The sync
// folder service implements it and registers it in the service locator; without one
// the application knows no sync folder.
class SyncFolderLocations {
public:
    virtual ~SyncFolderLocations();

    // The bound account's folder; empty when no account is bound.
    virtual QString currentPath() const = 0;
    // The profile folder joined with "Korvane".
    virtual QString defaultPath() const = 0;
    // Every stored, non-blank folder, without duplicates, in the order of their keys.
    virtual QStringList allStoredSyncPaths() const = 0;
    // The folders the mirror made or took for drives (one per drive and account): the
    // bound account's, or every account's.
    virtual QStringList driveSyncPaths(bool allAccounts) const = 0;
    // Forgets the bound account's folder; nothing when no account is bound.
    virtual QCoro::Task<> clearStoredPathForActiveAccount() = 0;
    // Forgets every stored folder.
    virtual QCoro::Task<> clearAllStoredPaths() = 0;
};

} // namespace korvane
