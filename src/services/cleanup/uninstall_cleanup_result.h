#pragma once

#include "services/cleanup/unsynced_local_work.h"

#include <QStringList>

namespace korvane {

// What a cleanup really did, step by step: a step that failed or could not run says so.
struct UninstallCleanupResult {
    // The user kept the unsynced local work: the cleanup stopped before its first step.
    bool declined = false;
    // The navigation-pane entry, the context-menu verbs, the application key and the
    // status file are all gone.
    bool shellUnregistered = false;
    // A sync folder service was there to list and forget the sync folders; without one
    // no folder is deleted or forgotten.
    bool syncFoldersKnown = false;
    // Sync folders deleted, or found absent, in the order handled.
    QStringList deleted;
    // Sync folders refused by the safety test, or that turned out to be links.
    QStringList skipped;
    // Sync folders that could not be checked or deleted entirely.
    QStringList failed;
    // The local database was emptied, dropping purgedRows rows and this unsynced work.
    bool databasePurged = false;
    qint64 purgedRows = 0;
    UnsyncedLocalWork discardedWork;
    // The stored sync folder paths of the scope are forgotten.
    bool storedPathsForgotten = false;
    // The download cache (plain copies of the user's files) is gone.
    bool downloadCacheDeleted = false;
    // Full uninstall only: the service accepted the sign-out, and the secure store
    // (session tokens, app token, private keys) is empty.
    bool signedOutOnServer = false;
    bool secretsWiped = false;

    bool operator==(const UninstallCleanupResult&) const = default;
};

} // namespace korvane
