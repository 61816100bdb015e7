/*
 * Builds a complete delta sync stack for one test: a fake HTTPS service, a client, a database in a
 * temporary directory, the stores and the sync service on top. start() has to return true before
 * the helpers are used, because they dereference pointers that it fills. A test then seeds rows
 * through the add helpers, changes the journal, calls runSync() and reads the outcome back from
 * the same database.
 */
#pragma once

#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/remote_snapshot_store.h"
#include "data_engine/sync_journal_store.h"
#include "features/sync/application/delta_sync_service.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/data/delta_sync_remote_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_delta_journal.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <memory>

namespace korvane::test {

// The delta sync over HTTPS against the loopback fake service's journal of drive "d1",
// on a real database file, with the conflict detector and the remote snapshot store.
struct ServerSyncFixture {
    static inline const QString kDrive = QStringLiteral("d1");
    static inline const QString kUser = QStringLiteral("user-7");

    // Members are destroyed in reverse order, so the sync service goes first, then the stores, the
    // database and the client, and this directory last. Keep that order when adding a member:
    // whatever is handed to another object must be declared above it.
    QTemporaryDir dir;
    FakeService service { FakeService::Tls };
    FakeDeltaJournal journal { kDrive };
    ManualClock clock;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<SyncJournalStore> outboxStore;
    std::unique_ptr<ConflictRecordStore> conflictStore;
    std::unique_ptr<DriveTreeStore> treeStore;
    std::unique_ptr<DeltaSyncRemoteDatasource> remote;
    std::unique_ptr<ConflictDetector> detector;
    std::unique_ptr<RemoteSnapshotStore> snapshots;
    std::unique_ptr<DeltaSyncService> sync;
    // Read through a callback when the sync service asks for the user, so a test can change or
    // clear it after start().
    std::optional<QString> signedInUser = kUser;

    // On a false return nothing has been built and the pointers are still null, so callers wrap
    // the call in QVERIFY, which leaves the test at once.
    bool start()
    {
        if (!dir.isValid() || !service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        // The database must exist before the stores, and conflictStore before the detector, since
        // each constructor call below dereferences the earlier pointer.
        database = std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("korvane_files.sqlite")));
        remote = std::make_unique<DeltaSyncRemoteDatasource>(*client);
        outboxStore = std::make_unique<SyncJournalStore>(*database);
        conflictStore = std::make_unique<ConflictRecordStore>(*database);
        treeStore = std::make_unique<DriveTreeStore>(*database);
        detector = std::make_unique<ConflictDetector>(*conflictStore, clock);
        snapshots = std::make_unique<RemoteSnapshotStore>(*database, clock);
        // The detector and the snapshot store are passed as plain pointers and stay owned by the
        // fixture. The lambda captures this, so the fixture must not be moved once started.
        sync = std::make_unique<DeltaSyncService>(
            *remote, *treeStore, clock, detector.get(), snapshots.get(), [this] { return signedInUser; });
        journal.serve(service);
        return true;
    }

    DeltaSyncResult runSync() { return runTask(sync->sync(kDrive)); }
    std::optional<DriveItemRow> row(const QString& id) { return runTask(database->findItem(id)); }
    SyncState state() { return runTask(database->readSyncState(kDrive)); }
    // Returns the first column of the result as an integer, so it suits a SELECT COUNT(*) query.
    // With no result row n keeps its 0.
    qint64 count(const QString& sql)
    {
        // The SQL text is captured by copy, so the query does not depend on the caller's string.
        std::function<qint64(DbConnection&)> query = [sql](DbConnection& db) {
            qint64 n = 0;
            db.query(sql, {}, [&](Statement& r) { n = r.columnInt64(0); });
            return n;
        };
        return runTask(database->run<qint64>(std::move(query)));
    }
    std::vector<ConflictRow> conflicts() { return runTask(conflictStore->all()); }
    std::vector<SyncJournalData> outbox() { return runTask(outboxStore->all()); }

    // A cached row of drive d1; dirty rows carry local edits not yet pushed.
    void addItem(const QString& id, const QString& name,
        const std::optional<QString>& parentId = QStringLiteral("root"), bool dirty = false,
        std::optional<qint64> remoteSeq = std::nullopt, const QString& kind = QStringLiteral("file"))
    {
        // The insert call takes the basic columns, and the optional ones are assigned afterwards.
        DriveItemsCompanion item = DriveItemsCompanion::insert({ .id = id,
            .driveId = kDrive,
            .name = name,
            .kind = kind,
            .createdAt = clock.nowUtc(),
            .updatedAt = clock.nowUtc() });
        item.parentId = parentId;
        item.localDirty = dirty;
        // Derived from dirty so that the flag and the status text agree.
        item.syncStatus = dirty ? QStringLiteral("pending") : QStringLiteral("synced");
        item.remoteSeq = remoteSeq;
        // Size and hash are the same for all rows added here, folders included, so a test cannot
        // tell two such items apart by content.
        item.sizeBytes = qint64(2048);
        item.contentHash = QStringLiteral("abcdef0123456789abcdef");
        runTask(database->upsertItem(std::move(item)));
    }
    qint64 addOutboxEntry(const QString& itemId, const QString& state,
        const QString& opType = QStringLiteral("update_content"),
        const QJsonObject& payload = { { "localPath", "/home/u/Korvane/notes.txt" } })
    {
        // The counter is raised before use, which gives op-1, op-2 and so on, unique within one
        // fixture.
        SyncJournalCompanion entry = SyncJournalCompanion::insert({ .opId = QStringLiteral("op-%1").arg(++m_ops),
            .driveId = kDrive,
            .opType = opType,
            .createdAt = clock.nowUtc() });
        entry.itemId = itemId;
        entry.state = state;
        // The entry looks as if it had already failed three times, whatever state is passed, so a
        // test can see whether these values are kept or reset.
        entry.attempts = qint64(3);
        entry.lastError = QStringLiteral("HTTP 409");
        entry.payload = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
        return runTask(outboxStore->append(std::move(entry)));
    }
    // The creation time is given in seconds since the epoch, in UTC, and does not come from the
    // fixture's clock, so a test can order conflicts freely.
    qint64 addConflict(const QString& itemId, const QString& kind, qint64 createdSecs)
    {
        return runTask(
            conflictStore->record(itemId, kind, std::nullopt, 5, QDateTime::fromSecsSinceEpoch(createdSecs, Qt::UTC)));
    }

private:
    int m_ops = 0;
};

} // namespace korvane::test
