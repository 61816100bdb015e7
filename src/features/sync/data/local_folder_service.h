#pragma once

#include "core/local_sync/sync_folder_locations.h"
#include "features/sync/data/reveal_command.h"
#include "features/sync/data/sync_folder_owners.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvane {

class Environment;
class LinuxFileManagerService;
class PathRules;
class PlatformPaths;
class Preferences;
class ProcessRunner;
class WindowsContextMenuService;
class WindowsShellNamespaceService;

// Where the signed-in account's sync folders are. Each drive has its own folder, owned
// by one account and one drive (recorded in SyncFolderOwners): the personal drive the
// folder stored for the account, else "Korvane" in the user's home; an organization's
// drive a folder beside it named after the drive ("Korvane - Acme"). A folder owned by
// another account is never taken: the account gets a free name ("Korvane (2)"). A
// folder without an owner, made by an earlier version, goes to the first account's
// personal drive that asks. Nothing writes the stored folder; it is read, listed and
// removed (by the uninstall cleanup) only.
class LocalFolderService final : public SyncFolderLocations {
public:
    static inline const QString preferenceKey = QStringLiteral("korvane.local_sync_path");

    struct Services {
        Preferences& preferences;
        const PlatformPaths& paths;
        const Environment& environment;
        ProcessRunner& processes;
        WindowsShellNamespaceService& shellNamespace;
        WindowsContextMenuService& contextMenu;
        const PathRules& rules;
        // The file managers of a Linux desktop, given the same entries; none elsewhere.
        LinuxFileManagerService* fileManagers = nullptr;
    };

    explicit LocalFolderService(Services services);

    void setAccountKey(std::optional<QString> accountKey);
    std::optional<QString> accountKey() const { return m_accountKey; }

    // The folder in use: the active drive's once the mirror took it, else the account's
    // personal folder; "" while no account is bound.
    QString currentPath() const override;
    QString defaultPath() const override;
    // The bound account's personal folder, as it would be taken now; "" without account.
    QString personalFolder() const;
    // The drive's folder for the bound account: recorded as its owner, created and made
    // the folder in use; "" without account.
    QString takeFolderForDrive(const QString& driveId, const QString& driveName, bool personal);
    // Every folder owned by the bound account, or by anyone.
    QStringList driveSyncPaths(bool allAccounts) const override;
    SyncFolderOwners& owners() { return m_owners; }

    // The name of an organization drive's folder beside the personal one: the drive's
    // name made safe as one file name, else its id, else a fixed word.
    static QString driveFolderName(const QString& personalName, const QString& driveName, const QString& driveId);
    // "name (n)" for n from 2.
    static QString numberedName(const QString& name, int number);
    // Creates the folder and registers it with Explorer and the desktop's file managers;
    // every step is best effort.
    QCoro::Task<> ensureExists();
    QCoro::Task<bool> revealInExplorer(QString path);
    static RevealCommand revealCommandFor(const QString& path);
    QCoro::Task<bool> openInExplorer();
    QCoro::Task<> clearStoredPathForActiveAccount() override;
    QCoro::Task<> clearAllStoredPaths() override;
    QStringList allStoredSyncPaths() const override;

private:
    // Explorer, or the desktop's stand-in for it: done only when the opener says it
    // handed the path to a file manager (its exit status within 20 s off Windows).
    QCoro::Task<bool> runFileManager(QString program, QStringList arguments);

    std::optional<QString> applicationIcon() const;
    QStringList storedPathKeys() const;
    QString accountBasePath() const;
    // The first of the name and its numbered forms that the test accepts.
    QString firstFree(const QString& folder, const std::function<bool(const QString&)>& accepts) const;
    // No owner, and nothing there or an empty folder.
    bool unclaimedAndEmpty(const QString& folder) const;

    Services m_services;
    SyncFolderOwners m_owners;
    std::optional<QString> m_accountKey;
    std::optional<QString> m_folderInUse;
};

} // namespace korvane
