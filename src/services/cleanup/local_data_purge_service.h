#pragma once

#include "services/cleanup/unsynced_local_work.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace korvane {

class DiscardConfirmation;
class LocalDataStore;
class LocalSyncEngine;
class PlatformPaths;
class Preferences;

struct LocalDataPurgeOutcome {
    // The user kept the unsynced work: nothing was changed.
    bool declined = false;
    qint64 deletedRows = 0;
    // What was dropped with the user's consent.
    UnsyncedLocalWork discarded;
    // The download cache, whose files no row points at any more, is gone.
    bool downloadCacheCleared = false;

    bool operator==(const LocalDataPurgeOutcome&) const = default;
};

// Empties the local database so that the next start rebuilds it from the service, and
// forgets the last active drive. The mirror journal stays. Unsynced local work (outbox
// entries, unfinished uploads) is dropped only once the confirmation agreed to its
// count, and the mirror is paused for the whole purge.
class LocalDataPurgeService {
public:
    // In the order they are emptied.
    static const QStringList purgedTables;
    static inline const QString lastDriveIdKey = QStringLiteral("korvane.last_drive_id");
    static inline const QString downloadCacheFolderName = QStringLiteral("download_cache");

    // engine: the mirror to hold while purging; none when there is no sync engine.
    LocalDataPurgeService(
        LocalDataStore& store, Preferences& preferences, const PlatformPaths& paths, LocalSyncEngine* engine);

    QString downloadCacheDir() const;

    QCoro::Task<UnsyncedLocalWork> unsyncedWork();

    // Asks the confirmation when there is unsynced work, then in one transaction
    // deletes every row of the tables above and removes "korvane.last_drive_id", then
    // deletes the download cache. Fails, with every table and the preference as they
    // were, when the database work fails or when more unsynced work appeared than was
    // agreed to (UnsyncedWorkChangedError). Without a database file there is no row to
    // delete and none is created.
    QCoro::Task<LocalDataPurgeOutcome> purgeAll(DiscardConfirmation& confirmation);

private:
    bool hasDatabaseFile() const;
    QCoro::Task<LocalDataPurgeOutcome> purgeWhilePaused(DiscardConfirmation& confirmation);
    QCoro::Task<qint64> deleteRowsAndPreference(UnsyncedLocalWork approved);

    LocalDataStore& m_store;
    Preferences& m_preferences;
    const PlatformPaths& m_paths;
    LocalSyncEngine* m_engine;
};

} // namespace korvane
