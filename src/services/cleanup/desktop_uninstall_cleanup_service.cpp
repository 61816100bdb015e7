/*
 * Undoes what the application left on the machine, in a sequence of steps driven by run() that
 * record their outcomes in one UninstallCleanupResult. The unsynced work counted at the start
 * decides whether confirmation is asked, and later limits what the purge may drop. Sync folders
 * are listed from the stored locations, tested as text, then tested again on disk before removal.
 * The order matters: stored paths are forgotten only after the folders are handled, since the list
 * comes from them, and tokens are cleared only after the sign-out that uses one.
 */
#include "services/cleanup/desktop_uninstall_cleanup_service.h"

#include "core/local_sync/local_sync_engine.h"
#include "core/local_sync/sync_folder_locations.h"
#include "core/storage/secure_token_storage.h"
#include "platform_adapter/environment.h"
#include "platform_adapter/folder_tree_removal.h"
#include "platform_adapter/path_rules.h"
#include "platform_adapter/platform_paths.h"
#include "platform_adapter/secure_store.h"
#include "services/cleanup/discard_confirmation.h"
#include "services/cleanup/folder_deletion_policy.h"
#include "services/cleanup/local_data_purge_service.h"
#include "services/explorer/linux_file_manager_service.h"
#include "services/explorer/shell_status_publisher.h"
#include "services/explorer/windows_context_menu_service.h"
#include "services/explorer/windows_shell_namespace_service.h"

#include <QFile>
#include <QFileInfo>

namespace korvane {

namespace {

// skipped means that a check refused the folder; failed means that it should have gone but its
// removal could not be done. A folder that is already gone counts as deleted.
enum class SyncFolderFate { deleted, skipped, failed };

// The purge of a cleanup drops exactly the work agreed to at its start.
class AgreedDiscard final : public DiscardConfirmation {
public:
    explicit AgreedDiscard(UnsyncedLocalWork agreed)
        : m_agreed(agreed)
    {
    }
    // Asks no one, since run() settled the question before the first step; it only compares the
    // purge's own count with the agreed one.
    QCoro::Task<bool> confirmDiscard(UnsyncedLocalWork work) override { co_return work.fitsWithin(m_agreed); }

private:
    UnsyncedLocalWork m_agreed;
};

QStringList protectedFoldersOf(const PlatformPaths& paths)
{
    return { paths.applicationSupportDir(), paths.localApplicationDataDir(), paths.configDir(), paths.documentsDir() };
}

QString resolvedOrAsGiven(const QString& path)
{
    // canonicalFilePath() is empty for a path that does not exist; falling back to the given text
    // keeps such a folder in the protected list instead of turning it into a blank entry.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

// The text passed the policy; the disk gets the last word: a link is never followed, and
// the folder it really is (links above it resolved) must pass the policy too.
SyncFolderFate deleteSyncFolder(const QString& folder, const QString& profile, const QStringList& protectedFolders)
{
    const QFileInfo info(folder);
    // Tested before exists(), which looks at a link's target: a link whose target is missing would
    // otherwise be reported as deleted while the link is still there.
    if (info.isSymLink() || info.isJunction())
        return SyncFolderFate::skipped;
    if (!info.exists())
        return SyncFolderFate::deleted;
    // The profile and the protected folders are resolved like the candidate, so that like is
    // compared with like. If /home/alice is a link to /data/alice, the folder resolves to
    // /data/alice/Korvane, which is inside the resolved profile but not inside /home/alice.
    QStringList resolvedProtected;
    for (const QString& path : protectedFolders)
        resolvedProtected.append(resolvedOrAsGiven(path));
    const FolderDeletionPolicy resolvedPolicy(PathRules::native(), resolvedOrAsGiven(profile), resolvedProtected);
    if (!resolvedPolicy.allows(info.canonicalFilePath()))
        return SyncFolderFate::skipped;
    switch (removeFolderTree(folder)) {
    case FolderTreeRemoval::removed:
    // Covers a folder that disappeared between the exists() test and the removal.
    case FolderTreeRemoval::absent:
        return SyncFolderFate::deleted;
    case FolderTreeRemoval::refused:
        return SyncFolderFate::skipped;
    case FolderTreeRemoval::failed:
        break;
    }
    return SyncFolderFate::failed;
}

// True when no status file is left, including when there was none to remove.
bool removeStatusFile(const Environment& environment)
{
    const std::optional<QString> path = ShellStatusPublisher::statusFilePath(environment);
    if (!path)
        return true; // no place it could have been written to
    const QFileInfo info(*path);
    // exists() is false for a link with a missing target, so isSymLink() is needed for such a link
    // to be removed too.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(*path);
}

} // namespace

DesktopUninstallCleanupService::DesktopUninstallCleanupService(UninstallCleanupDependencies dependencies)
    : m_deps(std::move(dependencies))
{
}

bool DesktopUninstallCleanupService::isUninstallInvocation(const QStringList& args)
{
    return args.contains(uninstallFlag);
}

bool DesktopUninstallCleanupService::keepsFiles(const QStringList& args)
{
    return args.contains(keepFilesFlag);
}

bool DesktopUninstallCleanupService::isSafeToDeleteFolder(
    const QString& path, const QString& userProfile, const PathRules& rules)
{
    return FolderDeletionPolicy::isSafeToDeleteFolder(path, userProfile, rules);
}

QCoro::Task<UninstallCleanupResult> DesktopUninstallCleanupService::run(
    UninstallCleanupScope scope, bool keepSyncFolders, DiscardConfirmation& confirmation)
{
    UninstallCleanupResult result;
    // Lets the reader of the result tell empty folder lists from a run that had no folder
    // locations to work with.
    result.syncFoldersKnown = m_deps.folders != nullptr;

    // Asked before anything is touched: once folders are gone, keeping the database
    // would save nothing. A count that fails is taken as nothing to drop; the purge
    // then refuses to drop anything it finds.
    UnsyncedLocalWork work;
    try {
        UnsyncedLocalWork counted = co_await m_deps.purge.unsyncedWork();
        work = counted;
    } catch (...) {
    }
    if (!work.isEmpty()) {
        bool agreed = false;
        try {
            // A confirmation that throws leaves agreed at false and so counts as a refusal, at a
            // point where nothing has been removed yet.
            agreed = co_await confirmation.confirmDiscard(work);
        } catch (...) {
        }
        if (!agreed) {
            result.declined = true;
            co_return result;
        }
    }

    result.shellUnregistered = co_await unregisterShell();
    if (!keepSyncFolders)
        co_await deleteSyncFolders(scope, &result);
    co_await purgeLocalData(work, &result);
    co_await forgetSyncFolders(scope, &result);
    // Done here as well as in the purge, because purgeAll() leaves the cache in place when it is
    // declined or when deleting the rows throws.
    const FolderTreeRemoval cache = removeFolderTree(m_deps.purge.downloadCacheDir());
    result.downloadCacheDeleted = cache == FolderTreeRemoval::removed || cache == FolderTreeRemoval::absent;
    // With activeAccount, the stored tokens and the sign-in on the service are not touched by this
    // method.
    if (scope == UninstallCleanupScope::fullUninstall)
        co_await signOutAndWipeSecrets(&result);
    co_return result;
}

// Gives each removal its own try block, so that one failure does not keep the others from running;
// the result is true only when all of them succeeded.
QCoro::Task<bool> DesktopUninstallCleanupService::unregisterShell()
{
    bool complete = true;
    try {
        WindowsShellNamespaceService shellNamespace(m_deps.processRunner);
        const bool removed = co_await shellNamespace.unregister();
        complete = complete && removed;
    } catch (...) {
        complete = false;
    }
    try {
        WindowsContextMenuService contextMenu(m_deps.processRunner);
        const bool removed = co_await contextMenu.unregister();
        complete = complete && removed;
    } catch (...) {
        complete = false;
    }
#ifndef Q_OS_WIN
    try {
        LinuxFileManagerService fileManagers(LinuxFileManagerService::locationsFrom(m_deps.environment));
        // The call stands to the left of && so that it runs even when an earlier removal failed;
        // with complete first, short-circuit evaluation would skip it. The status file below
        // follows the same rule.
        complete = fileManagers.unregister() && complete;
    } catch (...) {
        complete = false;
    }
#endif
    try {
        complete = removeStatusFile(m_deps.environment) && complete;
    } catch (...) {
        complete = false;
    }
    co_return complete;
}

// Needs m_deps.folders to be set; deleteSyncFolders() checks that before calling.
QStringList DesktopUninstallCleanupService::syncFolderCandidates(UninstallCleanupScope scope) const
{
    QStringList candidates;
    const auto add = [&candidates](const QString& path) {
        // Drops empty paths and repeats while keeping the order. The comparison is on exact text,
        // letter case included, so two spellings of one folder both stay in the list.
        if (!path.isEmpty() && !candidates.contains(path))
            candidates.append(path);
    };
    // The drives' folders hold what the account's one folder held before each drive had
    // its own; they pass the same checks.
    if (scope == UninstallCleanupScope::activeAccount) {
        add(m_deps.folders->currentPath());
        for (const QString& path : m_deps.folders->driveSyncPaths(false))
            add(path);
    } else {
        add(m_deps.folders->defaultPath());
        for (const QString& path : m_deps.folders->allStoredSyncPaths())
            add(path);
        for (const QString& path : m_deps.folders->driveSyncPaths(true))
            add(path);
    }
    return candidates;
}

QCoro::Task<> DesktopUninstallCleanupService::deleteSyncFolders(
    UninstallCleanupScope scope, UninstallCleanupResult* result)
{
    if (!m_deps.folders)
        co_return;
    QStringList candidates;
    try {
        candidates = syncFolderCandidates(scope);
    } catch (...) {
        // Without a list there is nothing to delete: this step ends and run() goes on with the
        // purge.
        co_return;
    }
    // The mirror must not write into, or restore, what is being deleted.
    bool engineStopped = true;
    // With no candidates the engine is left running, as no folder is about to be removed under it.
    if (m_deps.engine && !candidates.isEmpty()) {
        try {
            co_await m_deps.engine->stop();
        } catch (...) {
            engineStopped = false;
        }
    }
    // When this is blank the policy refuses every candidate, so they all end up in skipped and
    // nothing is deleted.
    const QString profile = m_deps.environment.variableOr(QStringLiteral("USERPROFILE"));
    const QStringList protectedFolders = protectedFoldersOf(m_deps.paths);
    const FolderDeletionPolicy policy(PathRules::native(), profile, protectedFolders);
    for (const QString& candidate : candidates) {
        // The text test comes first, so a path it refuses is never looked up on disk.
        if (!policy.allows(candidate)) {
            result->skipped.append(candidate);
            continue;
        }
        // Starts as failed, so that when the engine could not be stopped each allowed candidate is
        // left on disk and reported as failed.
        SyncFolderFate fate = SyncFolderFate::failed;
        try {
            if (engineStopped)
                fate = deleteSyncFolder(candidate, profile, protectedFolders);
        } catch (...) {
            fate = SyncFolderFate::failed;
        }
        switch (fate) {
        case SyncFolderFate::deleted:
            result->deleted.append(candidate);
            break;
        case SyncFolderFate::skipped:
            result->skipped.append(candidate);
            break;
        case SyncFolderFate::failed:
            result->failed.append(candidate);
            break;
        }
    }
}

QCoro::Task<> DesktopUninstallCleanupService::purgeLocalData(UnsyncedLocalWork approved, UninstallCleanupResult* result)
{
    try {
        AgreedDiscard agreed(approved);
        const LocalDataPurgeOutcome outcome = co_await m_deps.purge.purgeAll(agreed);
        // Declined here means that the purge found work beyond what was agreed to; the rows are
        // then kept, and the later cleanup steps still run.
        result->databasePurged = !outcome.declined;
        result->purgedRows = outcome.deletedRows;
        result->discardedWork = outcome.discarded;
    } catch (...) {
        result->databasePurged = false;
        result->purgedRows = 0;
    }
}

QCoro::Task<> DesktopUninstallCleanupService::forgetSyncFolders(
    UninstallCleanupScope scope, UninstallCleanupResult* result)
{
    if (!m_deps.folders)
        co_return;
    try {
        // Follows the same scope as the candidate list, so unlinking one account does not clear
        // the paths stored for others.
        if (scope == UninstallCleanupScope::activeAccount)
            co_await m_deps.folders->clearStoredPathForActiveAccount();
        else
            co_await m_deps.folders->clearAllStoredPaths();
        result->storedPathsForgotten = true;
    } catch (...) {
        result->storedPathsForgotten = false;
    }
}

QCoro::Task<> DesktopUninstallCleanupService::signOutAndWipeSecrets(UninstallCleanupResult* result)
{
    // Read before clear() below drops it. If reading fails, the sign-out is still attempted,
    // without a token.
    std::optional<QString> refreshToken;
    try {
        std::optional<QString> stored = co_await m_deps.tokens.readRefreshToken();
        refreshToken = std::move(stored);
    } catch (...) {
    }
    // The callback is optional, and calling an empty std::function would throw; without one,
    // signedOutOnServer keeps its initial value.
    if (m_deps.signOut) {
        try {
            QCoro::Task<bool> signOut = m_deps.signOut(refreshToken);
            const bool accepted = co_await std::move(signOut);
            result->signedOutOnServer = accepted;
        } catch (...) {
            result->signedOutOnServer = false;
        }
    }
    // Runs whatever the sign-out gave, so an unreachable service does not keep the secrets on the
    // machine.
    try {
        // Drops the tokens this process still holds in memory, then every key of the store.
        co_await m_deps.tokens.clear();
        // Without a store only the tokens are cleared, and secretsWiped keeps its initial value.
        if (m_deps.secureStore) {
            const bool wiped = co_await m_deps.secureStore->deleteAll();
            result->secretsWiped = wiped;
        }
    } catch (...) {
        result->secretsWiped = false;
    }
}

} // namespace korvane
