#pragma once

#include "core/local_sync/local_sync_engine.h"
#include "core/local_sync/sync_folder_locations.h"
#include "data_engine/app_database.h"
#include "data_engine/local_data_store.h"
#include "platform_adapter/fake_platform_paths.h"
#include "platform_adapter/in_memory_preferences.h"
#include "services/cleanup/discard_confirmation.h"
#include "services/cleanup/local_data_purge_service.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace korvane::test {

// Records what the maintenance services ask of the mirror.
class RecordingEngine final : public LocalSyncEngine {
public:
    QStringList calls;
    bool paused = false;

    bool isPaused() const override { return paused; }
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<> stop() override;
};

// Sync folders kept in a list, as the sync folder service keeps them in preferences.
class ListedSyncFolders final : public SyncFolderLocations {
public:
    QString current;
    QString defaultFolder;
    QStringList stored;
    // The drives' folders of the bound account, and of every account.
    QStringList accountDriveFolders;
    QStringList allDriveFolders;
    QStringList calls;

    QString currentPath() const override { return current; }
    QString defaultPath() const override { return defaultFolder; }
    QStringList allStoredSyncPaths() const override { return stored; }
    QStringList driveSyncPaths(bool allAccounts) const override
    {
        return allAccounts ? allDriveFolders : accountDriveFolders;
    }
    QCoro::Task<> clearStoredPathForActiveAccount() override;
    QCoro::Task<> clearAllStoredPaths() override;
};

// Answers the discard question as told, remembering what it was asked. While asked it
// can record one more local edit, as a user still working would.
class ScriptedConfirmation final : public DiscardConfirmation {
public:
    bool answer = true;
    AppDatabase* editWhileAsked = nullptr;
    QList<UnsyncedLocalWork> asked;
    // What the engine said while the question was open.
    QList<bool> engineWasPaused;
    const LocalSyncEngine* engine = nullptr;

    QCoro::Task<bool> confirmDiscard(UnsyncedLocalWork work) override;
};

// A local database file with one or more rows in each of the thirteen tables.
struct DatabaseFixture {
    QTemporaryDir folder;
    FakePlatformPaths paths { folder.path() };
    InMemoryPreferences preferences;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<LocalDataStore> store;

    DatabaseFixture();
    QString databasePath() const { return paths.applicationSupportDir() + QStringLiteral("/korvane_files.sqlite"); }
    QString cacheFile() const;

    // 3 drive items; journal entries (pendingEdits "pending" and one "done"); uploads
    // (queuedUploads "queued" and one "done"); one row in every other table, the mirror
    // journal included; a cached file on disk; the last drive.
    void seed(int pendingEdits, int queuedUploads);
    // An outbox entry still to push, of no item.
    void addUnpushedEdit(const QString& opId, const QString& opType);
    void addQueuedUpload(const QString& id);
    QHash<QString, qint64> rowCounts();
    qint64 rowsIn(const QString& table);
};

bool writeFile(const QString& path, const QByteArray& content = "x");

} // namespace korvane::test
