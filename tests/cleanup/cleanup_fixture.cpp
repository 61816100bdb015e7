#include "cleanup_fixture.h"

#include "core/common/clock.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/download_task_store.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/hydration_state_store.h"
#include "data_engine/local_mirror_journal_store.h"
#include "data_engine/pinned_item_store.h"
#include "data_engine/remote_snapshot_store.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/upload_task_store.h"
#include "platform_adapter/path_rules.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QFileInfo>
#include <functional>
#include <utility>

namespace korvane::test {

QCoro::Task<> RecordingEngine::pause()
{
    calls << QStringLiteral("pause");
    paused = true;
    co_return;
}

QCoro::Task<> RecordingEngine::resume()
{
    calls << QStringLiteral("resume");
    paused = false;
    co_return;
}

// Leaves paused false, just as resume does, so the flag cannot tell the two apart; the calls list
// can.
QCoro::Task<> RecordingEngine::stop()
{
    calls << QStringLiteral("stop");
    paused = false;
    co_return;
}

QCoro::Task<> ListedSyncFolders::clearStoredPathForActiveAccount()
{
    calls << QStringLiteral("clearActive");
    // Removes every entry equal to current and leaves the paths of other accounts alone. Nothing
    // changes if current is not in the list.
    stored.removeAll(current);
    co_return;
}

QCoro::Task<> ListedSyncFolders::clearAllStoredPaths()
{
    calls << QStringLiteral("clearAll");
    stored.clear();
    co_return;
}

// Notes the question first, then may change the journal, and answers last. The caller therefore
// gets its answer when the work it passed in may already be out of date.
QCoro::Task<bool> ScriptedConfirmation::confirmDiscard(UnsyncedLocalWork work)
{
    asked.append(work);
    // Taken at the moment of the question, as the engine may be resumed later. Without an engine
    // nothing is added, so this list can be shorter than asked.
    if (engine)
        engineWasPaused.append(engine->isPaused());
    // Plays a user who renames something while the question is still open: the new journal entry
    // is stored before the answer is returned.
    if (editWhileAsked) {
        SyncJournalStore journal(*editWhileAsked);
        SyncJournalCompanion late = SyncJournalCompanion::insert({ .opId = QStringLiteral("late"),
            .driveId = QStringLiteral("d1"),
            .opType = QStringLiteral("rename"),
            .createdAt = QDateTime::fromSecsSinceEpoch(1, Qt::UTC) });
        const qint64 seq = co_await journal.append(std::move(late));
        Q_UNUSED(seq);
    }
    co_return answer;
}

// Creates missing parent folders and replaces existing content. A failed folder, a failed open or
// a short write gives false; a write error returns -1, which never equals the size.
bool writeFile(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

DatabaseFixture::DatabaseFixture()
{
    // The store is built on the database, so the database has to exist first.
    database = std::make_unique<AppDatabase>(databasePath());
    store = std::make_unique<LocalDataStore>(*database);
}

// Only forms the path. The seed uses it both for the completed download's record and for the file
// on disk, so the two agree.
QString DatabaseFixture::cacheFile() const
{
    return paths.applicationSupportDir() + QStringLiteral("/download_cache/i1__a.txt");
}

namespace {

// A fixed time keeps the seeded rows the same on every run.
const QDateTime kSeededAt = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);

// Sets neither state nor item; callers that need them fill them in before appending.
SyncJournalCompanion seededJournalEntry(const QString& opId, const QString& opType)
{
    return SyncJournalCompanion::insert(
        { .opId = opId, .driveId = QStringLiteral("d1"), .opType = opType, .createdAt = kSeededAt });
}

// The local path is only text in the row; no file is created there.
UploadQueueCompanion seededUpload(const QString& id, const QString& name)
{
    return UploadQueueCompanion::insert({ .id = id,
        .driveId = QStringLiteral("d1"),
        .parentId = QStringLiteral("root"),
        .fileName = name,
        .localPath = QStringLiteral("/tmp/") + name,
        .createdAt = kSeededAt });
}

} // namespace

void DatabaseFixture::addUnpushedEdit(const QString& opId, const QString& opType)
{
    // The temporary store lives until the end of the full statement, so it outlasts the task that
    // runTask drives.
    runTask(SyncJournalStore(*database).append(seededJournalEntry(opId, opType)));
}

void DatabaseFixture::addQueuedUpload(const QString& id)
{
    runTask(UploadTaskStore(*database).enqueue(seededUpload(id, QStringLiteral("f.txt"))));
}

// Adds one finished entry to both the journal and the upload queue on top of the counts asked for.
// For example, seed(2, 1) writes op0, op1 and sent to the journal, and u0 and up-done to the
// queue. With zeros only the finished ones remain, so stored rows and unsynced work can be told
// apart.
void DatabaseFixture::seed(int pendingEdits, int queuedUploads)
{
    ManualClock clock(kSeededAt);
    // i1 gets the edits, snapshot, conflict and download below, and i2 the pin and hydration; i3
    // stays a plain item.
    for (const QString& id : { QStringLiteral("i1"), QStringLiteral("i2"), QStringLiteral("i3") }) {
        runTask(database->upsertItem(DriveItemsCompanion::insert({ .id = id,
            .driveId = QStringLiteral("d1"),
            .name = id + QStringLiteral(".txt"),
            .kind = QStringLiteral("file"),
            .createdAt = kSeededAt,
            .updatedAt = kSeededAt })));
    }
    SyncJournalStore journal(*database);
    for (int i = 0; i < pendingEdits; ++i) {
        SyncJournalCompanion edit = seededJournalEntry(QStringLiteral("op%1").arg(i), QStringLiteral("update_content"));
        edit.itemId = QStringLiteral("i1");
        runTask(journal.append(std::move(edit)));
    }
    SyncJournalCompanion sent = seededJournalEntry(QStringLiteral("sent"), QStringLiteral("rename"));
    sent.state = toStoredText(SyncJournalState::Done);
    runTask(journal.append(std::move(sent)));

    UploadTaskStore uploads(*database);
    for (int i = 0; i < queuedUploads; ++i)
        addQueuedUpload(QStringLiteral("u%1").arg(i));
    UploadQueueCompanion uploaded = seededUpload(QStringLiteral("up-done"), QStringLiteral("g.txt"));
    uploaded.state = QStringLiteral("done");
    runTask(uploads.enqueue(std::move(uploaded)));

    runTask(DriveTreeStore(*database).writeSyncState(SyncStatesCompanion::insert({ .driveId = QStringLiteral("d1") })));
    runTask(RemoteSnapshotStore(*database, clock).record(QStringLiteral("i1"), std::nullopt, std::nullopt, 1));
    runTask(ConflictRecordStore(*database).record(
        QStringLiteral("i1"), QStringLiteral("update_update"), std::nullopt, std::nullopt, kSeededAt));

    // The download of i1 completed into the cache (its task and cached copy), and a
    // later one of the same item left its resume state.
    DownloadTaskStore downloads(*database, clock);
    // The id returned here is what links the completion below to this task.
    const QString task = runTask(downloads.enqueue(DownloadRequest {
        .driveId = QStringLiteral("d1"), .itemId = QStringLiteral("i1"), .fileName = QStringLiteral("a.txt") }));
    runTask(downloads.complete(
        DownloadCompletion { .taskId = task, .itemId = QStringLiteral("i1"), .cachedPath = cacheFile(), .size = 1 }));
    runTask(downloads.upsertSession(DownloadSessionsLocalCompanion::insert(
        { .itemId = QStringLiteral("i1"), .tmpPath = QStringLiteral("/tmp/a.part") })));
    // No store writes the upload sessions yet: a typed row stands in for the one the
    // resumable upload will keep.
    std::function<void(DbConnection&)> session = [](DbConnection& db) {
        // u0 is the id that the loop above gives to the first queued upload.
        db.insert<UploadSessionsLocalTable>(UploadSessionsLocalCompanion::insert(
            { .sessionId = QStringLiteral("s1"), .uploadId = QStringLiteral("u0") }));
    };
    runTask(database->run<void>(std::move(session)));

    runTask(PinnedItemStore(*database, clock).pin(QStringLiteral("i2"), QStringLiteral("d1"), false));
    runTask(HydrationStateStore(*database).beginHydration(QStringLiteral("i2")));
    // The Windows rules are named outright, so the backslash path is handled by them whatever
    // system runs the test.
    runTask(LocalMirrorJournalStore(*database, clock, PathRules::windows())
                .record(QStringLiteral("d1"), QStringLiteral("C:\\Sync\\a.txt"), QStringLiteral("i1"),
                    QStringLiteral("file"), 0, 0, QString()));
    writeFile(cacheFile());
    preferences.setString(LocalDataPurgeService::lastDriveIdKey, QStringLiteral("d1"));
}

// A table name cannot be bound as a parameter, so it goes into the text as a quoted identifier;
// callers pass plain table names. COUNT(*) gives one row even for an empty table.
qint64 DatabaseFixture::rowsIn(const QString& table)
{
    // Captures the name by value, so the function does not depend on the caller's string.
    std::function<qint64(DbConnection&)> count = [table](DbConnection& db) {
        qint64 rows = 0;
        db.query(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table), {},
            [&rows](Statement& row) { rows = row.columnInt64(0); });
        return rows;
    };
    return runTask(database->run<qint64>(std::move(count)));
}

// Each table is counted by its own query, so nothing should write to the database in between if
// the numbers are to be compared.
QHash<QString, qint64> DatabaseFixture::rowCounts()
{
    QHash<QString, qint64> counts;
    // Follows the service's own list, so a table added there is counted here too.
    for (const QString& table : LocalDataPurgeService::purgedTables)
        counts.insert(table, rowsIn(table));
    counts.insert(QStringLiteral("local_mirror_journal"), rowsIn(QStringLiteral("local_mirror_journal")));
    return counts;
}

} // namespace korvane::test
