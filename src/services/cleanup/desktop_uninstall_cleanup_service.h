#pragma once

#include "services/cleanup/uninstall_cleanup_result.h"
#include "services/cleanup/uninstall_cleanup_scope.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

class DiscardConfirmation;
class Environment;
class LocalDataPurgeService;
class LocalSyncEngine;
class PathRules;
class PlatformPaths;
class ProcessRunner;
class SecureStore;
class SecureTokenStorage;
class SyncFolderLocations;

// Signs out on the service with the refresh token, or without one; true when the
// service accepted it.
using ServerSignOut = std::function<QCoro::Task<bool>(std::optional<QString>)>;

struct UninstallCleanupDependencies {
    LocalDataPurgeService& purge;
    // None without a sync engine: then no sync folder is known and none is deleted.
    SyncFolderLocations* folders = nullptr;
    LocalSyncEngine* engine = nullptr;
    ServerSignOut signOut;
    std::shared_ptr<SecureStore> secureStore;
    SecureTokenStorage& tokens;
    ProcessRunner& processRunner; // reg.exe
    const Environment& environment;
    const PlatformPaths& paths;
};

// Removes what the application put on the machine: at uninstall (the uninstaller runs
// the application with "--uninstall-cleanup", and "--keep-files" to keep the sync
// folders) and when the device is unlinked from the account. Steps, one after another,
// each guarded so that a failing one never stops the next:
//   0. with unsynced local work, the confirmation is asked first; a refusal stops here
//   1. the Explorer navigation-pane entry, the context-menu verbs with HKCU\Software\Korvane,
//      the same entries in the file managers of a Linux desktop, and the Explorer status file
//   2. unless kept: the sync folders (the bound account's, or the default and every stored
//      one), each only when FolderDeletionPolicy allows it, the sync engine stopped first
//   3. the local database purge, the stored sync folder paths, the download cache
//   4. full uninstall only: sign-out on the service, then every secret of the store
// Writes nothing to the log; the result tells what happened.
class DesktopUninstallCleanupService {
public:
    static inline const QString uninstallFlag = QStringLiteral("--uninstall-cleanup");
    static inline const QString keepFilesFlag = QStringLiteral("--keep-files");

    explicit DesktopUninstallCleanupService(UninstallCleanupDependencies dependencies);

    // Anywhere in the command line.
    static bool isUninstallInvocation(const QStringList& args);
    static bool keepsFiles(const QStringList& args);

    // FolderDeletionPolicy::isSafeToDeleteFolder: the test applied to each sync folder.
    static bool isSafeToDeleteFolder(const QString& path, const QString& userProfile, const PathRules& rules);

    // Never throws.
    QCoro::Task<UninstallCleanupResult> run(
        UninstallCleanupScope scope, bool keepSyncFolders, DiscardConfirmation& confirmation);

private:
    QCoro::Task<bool> unregisterShell();
    QCoro::Task<> deleteSyncFolders(UninstallCleanupScope scope, UninstallCleanupResult* result);
    QStringList syncFolderCandidates(UninstallCleanupScope scope) const;
    QCoro::Task<> purgeLocalData(UnsyncedLocalWork approved, UninstallCleanupResult* result);
    QCoro::Task<> forgetSyncFolders(UninstallCleanupScope scope, UninstallCleanupResult* result);
    QCoro::Task<> signOutAndWipeSecrets(UninstallCleanupResult* result);

    UninstallCleanupDependencies m_deps;
};

} // namespace korvane
