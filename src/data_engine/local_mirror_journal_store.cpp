/*
 * Turns calls on the mirror journal into database jobs: the values a job needs are moved into a
 * lambda, which the database then runs with a connection. Rows that state an agreed baseline are
 * built by verifiedEntry, while moves and legacy imports fill theirs by hand because they carry
 * over or withhold the verified flag. Subtree work first narrows the rows by a key range in SQL,
 * then lets LocalMirrorPaths::inSubtree decide. The static helpers that take a connection join a
 * job already running, so their writes share its transaction if it has one. A move changes journal
 * rows and queued content updates together.
 */
#include "data_engine/local_mirror_journal_store.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/local_mirror_paths.h"
#include "platform_adapter/path_rules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace korvane {

namespace {
// The drive id is bound first and the local path second; callers list their values in that order.
const QString kByKey = QStringLiteral("\"drive_id\" = ? AND \"local_path\" = ?");
const QString kByDrive = QStringLiteral("\"drive_id\" = ?");

// Maps both a null and an empty string to NULL, so a missing hash has a single form in the rows
// built by verifiedEntry.
std::optional<QString> storedHash(const QString& hash)
{
    if (hash.isEmpty())
        return std::nullopt;
    return hash;
}
} // namespace

LocalMirrorJournalStore::LocalMirrorJournalStore(AppDatabase& database, const Clock& clock, const PathRules& rules)
    : m_database(database)
    , m_clock(clock)
    , m_rules(rules)
{
}

// Works on the caller's connection, so removeSubtree and rekeySubtree read the rows in the same
// job that changes them. The rows come back as a list of copies, which lets the caller delete from
// the table while looping over it.
std::vector<LocalMirrorRow> LocalMirrorJournalStore::subtreeOn(
    DbConnection& db, const PathRules& rules, const QString& driveId, const QString& path)
{
    // The range holds exactly the texts that begin with the prefix and reads the
    // primary key's index; the exact test below stays the one that decides.
    const QString prefix = LocalMirrorPaths::subtreePrefix(rules, path);
    // The path needs its own equality test because it is shorter than the prefix and sorts before
    // it. For "R\a" the prefix is "R\a\" and the bound "R\a]": "R\a\b.txt" lies inside, while
    // "R\ab.txt" lies past the bound since "b" sorts after "]".
    std::vector<LocalMirrorRow> rows = db.select<LocalMirrorJournalTable>(
        { QStringLiteral("\"drive_id\" = ? AND (\"local_path\" = ? OR (\"local_path\" >= ? AND \"local_path\" < ?))"),
            { driveId, path, prefix, LocalMirrorPaths::prefixUpperBound(prefix) } });
    std::erase_if(
        rows, [&](const LocalMirrorRow& row) { return !LocalMirrorPaths::inSubtree(rules, row.localPath, path); });
    return rows;
}

QCoro::Task<> LocalMirrorJournalStore::record(QString driveId, QString localPath, QString itemId, QString itemType,
    qint64 localSize, qint64 localMtimeMs, QString serverContentHash)
{
    // This method is not a coroutine: the entry is built and the clock read during the call, so
    // the stored time is that of the call and not of the write.
    LocalMirrorJournalCompanion entry = verifiedEntry(
        {
            .driveId = std::move(driveId),
            .localPath = std::move(localPath),
            .itemId = std::move(itemId),
            .itemType = std::move(itemType),
            .localSize = localSize,
            .localMtimeMs = localMtimeMs,
            .serverContentHash = std::move(serverContentHash),
        },
        m_clock.nowUtc());
    return m_database.run<void>(
        [entry = std::move(entry)](DbConnection& db) { db.upsert<LocalMirrorJournalTable>(entry); });
}

// The entries are built before the transaction starts, which leaves only the upserts inside it. If
// two records name the same drive and path, the later one wins because the order of the list is
// kept.
QCoro::Task<> LocalMirrorJournalStore::recordAll(std::vector<LocalMirrorRecord> records)
{
    std::vector<LocalMirrorJournalCompanion> entries;
    entries.reserve(records.size());
    for (LocalMirrorRecord& record : records)
        entries.push_back(verifiedEntry(std::move(record), m_clock.nowUtc()));
    return m_database.transaction<void>([entries = std::move(entries)](DbConnection& db) {
        for (const LocalMirrorJournalCompanion& entry : entries)
            db.upsert<LocalMirrorJournalTable>(entry);
    });
}

// The caller supplies the time, so rows written together in one job can carry the same one.
// Whether the write is undone with others depends on the transaction the caller has open.
void LocalMirrorJournalStore::recordOn(DbConnection& db, LocalMirrorRecord record, const QDateTime& now)
{
    db.upsert<LocalMirrorJournalTable>(verifiedEntry(std::move(record), now));
}

// Shared by record, recordAll and recordOn, so that the three store the same row for the same
// input. The key, item and time go in through insert(); the remaining columns are set afterwards.
LocalMirrorJournalCompanion LocalMirrorJournalStore::verifiedEntry(LocalMirrorRecord record, const QDateTime& now)
{
    LocalMirrorJournalCompanion entry = LocalMirrorJournalCompanion::insert({
        .driveId = std::move(record.driveId),
        .localPath = std::move(record.localPath),
        .itemId = std::move(record.itemId),
        .lastSyncAt = now,
    });
    entry.itemType = std::move(record.itemType);
    entry.localSize = record.localSize;
    entry.localMtimeMs = record.localMtimeMs;
    entry.serverContentHash = storedHash(record.serverContentHash);
    // Marks size, time and hash as a confirmed baseline, in contrast to importLegacyMappings,
    // which stores false.
    entry.baselineVerified = true;
    return entry;
}

QCoro::Task<std::optional<LocalMirrorRow>> LocalMirrorJournalStore::byPath(QString driveId, QString localPath)
{
    return m_database.run<std::optional<LocalMirrorRow>>(
        [driveId = std::move(driveId), localPath = std::move(localPath)](DbConnection& db) {
            return db.selectOne<LocalMirrorJournalTable>({ kByKey, { driveId, localPath } });
        });
}

QCoro::Task<std::vector<LocalMirrorRow>> LocalMirrorJournalStore::allForDrive(QString driveId)
{
    return m_database.run<std::vector<LocalMirrorRow>>([driveId = std::move(driveId)](DbConnection& db) {
        return db.select<LocalMirrorJournalTable>({ kByDrive, { driveId } });
    });
}

QCoro::Task<QHash<QString, QString>> LocalMirrorJournalStore::pathToItemId(QString driveId)
{
    return m_database.run<QHash<QString, QString>>([driveId = std::move(driveId)](DbConnection& db) {
        QHash<QString, QString> map;
        // The selected rows are this job's own copies, so their strings can be moved into the map.
        // A path occurs once per drive, so no insert replaces another.
        for (LocalMirrorRow& row : db.select<LocalMirrorJournalTable>({ kByDrive, { driveId } }))
            map.insert(std::move(row.localPath), std::move(row.itemId));
        return map;
    });
}

// Removes the one entry whose path matches exactly. Entries below a folder stay; removeSubtree
// takes those along.
QCoro::Task<> LocalMirrorJournalStore::removePath(QString driveId, QString localPath)
{
    return m_database.run<void>([driveId = std::move(driveId), localPath = std::move(localPath)](DbConnection& db) {
        db.deleteWhere<LocalMirrorJournalTable>({ kByKey, { driveId, localPath } });
    });
}

QCoro::Task<int> LocalMirrorJournalStore::removeSubtree(QString driveId, QString path)
{
    // The lambda holds a pointer to the path rules, not a copy, so the rules object has to outlive
    // the job.
    return m_database.run<int>(
        [rules = &m_rules, driveId = std::move(driveId), path = std::move(path)](DbConnection& db) {
            int deleted = 0;
            // Rows are deleted by their exact key rather than by the range, so only those that
            // passed the inSubtree test go.
            for (const LocalMirrorRow& row : subtreeOn(db, *rules, driveId, path))
                deleted += db.deleteWhere<LocalMirrorJournalTable>({ kByKey, { driveId, row.localPath } });
            return deleted;
        });
}

// Uses the same range and exact test as subtreeOn, but with the drive condition reversed. A path
// mapped by two other drives appears twice in the result, as each drive has its own row.
QCoro::Task<QStringList> LocalMirrorJournalStore::pathsOfOtherDrivesBelow(QString driveId, QString folder)
{
    return m_database.run<QStringList>(
        [rules = &m_rules, driveId = std::move(driveId), folder = std::move(folder)](DbConnection& db) {
            const QString prefix = LocalMirrorPaths::subtreePrefix(*rules, folder);
            const std::vector<LocalMirrorRow> rows = db.select<LocalMirrorJournalTable>(
                { QStringLiteral(
                      "\"drive_id\" <> ? AND (\"local_path\" = ? OR (\"local_path\" >= ? AND \"local_path\" < ?))"),
                    { driveId, folder, prefix, LocalMirrorPaths::prefixUpperBound(prefix) } });
            QStringList paths;
            for (const LocalMirrorRow& row : rows) {
                if (LocalMirrorPaths::inSubtree(*rules, row.localPath, folder))
                    paths.append(row.localPath);
            }
            return paths;
        });
}

QCoro::Task<> LocalMirrorJournalStore::rekeySubtree(QString driveId, QString oldPath, QString newPath)
{
    return m_database.transaction<void>(
        [rules = &m_rules, now = m_clock.nowUtc(), driveId = std::move(driveId), oldPath = std::move(oldPath),
            newPath = std::move(newPath)](DbConnection& db) {
            // Moving "R\a" to "R\a\b" shows why there are two loops: "R\a" becomes "R\a\b" while
            // the old "R\a\b" becomes "R\a\b\b". Handled row by row, the second delete would
            // remove the row just written for the first.
            const std::vector<LocalMirrorRow> moved = subtreeOn(db, *rules, driveId, oldPath);
            // Every old key goes before any new one is written, so a destination that is
            // itself one of the moved paths is never deleted after it was written.
            for (const LocalMirrorRow& row : moved)
                db.deleteWhere<LocalMirrorJournalTable>({ kByKey, { driveId, row.localPath } });
            for (const LocalMirrorRow& row : moved) {
                // Only the path and the sync time change. The baseline columns are copied as they
                // were, so an imported entry that was never verified stays unverified after a
                // move.
                LocalMirrorJournalCompanion entry = LocalMirrorJournalCompanion::insert({
                    .driveId = driveId,
                    .localPath = LocalMirrorPaths::rekeyed(*rules, row.localPath, oldPath, newPath),
                    .itemId = row.itemId,
                    .lastSyncAt = now,
                });
                entry.itemType = row.itemType;
                entry.localSize = row.localSize;
                entry.localMtimeMs = row.localMtimeMs;
                entry.serverContentHash = row.serverContentHash;
                entry.baselineVerified = row.baselineVerified;
                db.upsert<LocalMirrorJournalTable>(entry);
            }
            // Runs even when no journal row matched, so a queued update for a file without an
            // entry is still repointed. Being in the same transaction, rows and payloads cannot
            // end up on different paths.
            repointContentUpdatesOn(db, *rules, driveId, oldPath, newPath);
        });
}

void LocalMirrorJournalStore::repointContentUpdatesOn(
    DbConnection& db, const PathRules& rules, const QString& driveId, const QString& oldPath, const QString& newPath)
{
    // A content update not yet sent reads its file when it is pushed: left on the old
    // path it would fail for good and the edit would never reach the service. One that
    // failed for that reason may go again at once.
    struct OpenUpdate {
        qint64 seq;
        QJsonObject payload;
    };
    // The new payloads are collected first and written once the query is done, so the table is not
    // updated while it is being read.
    std::vector<OpenUpdate> moved;
    db.query(QStringLiteral("SELECT \"seq\", \"payload\" FROM \"sync_journal\" WHERE \"drive_id\" = ? "
                            "AND \"op_type\" = 'update_content' AND \"state\" IN ('pending', 'inflight', 'failed')"),
        { driveId }, [&](Statement& row) {
            // Text that is not a JSON object parses to an empty object, which yields an empty path
            // and is skipped below.
            QJsonObject payload = QJsonDocument::fromJson(row.columnText(1).toUtf8()).object();
            const QString path = payload.value(QStringLiteral("localPath")).toString();
            if (path.isEmpty() || !LocalMirrorPaths::inSubtree(rules, path, oldPath))
                return;
            // Replaces this one member and keeps the rest of the payload.
            payload.insert(QStringLiteral("localPath"), LocalMirrorPaths::rekeyed(rules, path, oldPath, newPath));
            moved.push_back({ row.columnInt64(0), std::move(payload) });
        });
    for (const OpenUpdate& update : moved) {
        const QString payload = QString::fromUtf8(QJsonDocument(update.payload).toJson(QJsonDocument::Compact));
        // Only a failed update has its retry time cleared; pending and inflight ones keep theirs.
        // The state column is left alone.
        db.execute(QStringLiteral("UPDATE \"sync_journal\" SET \"payload\" = ?, \"next_try_at\" = CASE "
                                  "\"state\" WHEN 'failed' THEN NULL ELSE \"next_try_at\" END WHERE \"seq\" = ?"),
            { payload, update.seq });
    }
}

// Works in three steps: read the known paths in one job, probe the disk between jobs, then insert
// in a second job. With mappings for a, b and c, where a is already known and b is gone from disk,
// only c is inserted and the result is 1.
QCoro::Task<int> LocalMirrorJournalStore::importLegacyMappings(
    QString driveId, std::vector<std::pair<QString, QString>> mappings, LocalPathProber probe)
{
    QCoro::Task<QSet<QString>> readKnown = m_database.run<QSet<QString>>([driveId](DbConnection& db) {
        QSet<QString> paths;
        db.query(QStringLiteral("SELECT \"local_path\" FROM \"local_mirror_journal\" WHERE \"drive_id\" = ?"),
            { driveId }, [&](Statement& row) { paths.insert(row.columnText(0)); });
        return paths;
    });
    const QSet<QString> known = co_await std::move(readKnown);
    const QDateTime now = m_clock.nowUtc();
    std::vector<LocalMirrorJournalCompanion> entries;
    for (auto& [path, itemId] : mappings) {
        // Checked before the probe, so paths that already have an entry cost no disk access and
        // keep their baseline.
        if (known.contains(path))
            continue;
        const std::optional<LocalPathProbe> found = probe(path);
        if (!found)
            continue;
        LocalMirrorJournalCompanion entry = LocalMirrorJournalCompanion::insert({
            .driveId = driveId,
            .localPath = std::move(path),
            .itemId = std::move(itemId),
            .lastSyncAt = now,
        });
        entry.itemType = found->isFolder ? QStringLiteral("folder") : QStringLiteral("file");
        entry.localSize = found->size;
        entry.localMtimeMs = found->mtimeMs;
        // The mapping gives only a path and an item id, and the probe only what is on disk, so
        // there is no server hash to store and the baseline cannot count as verified.
        entry.serverContentHash = std::nullopt;
        entry.baselineVerified = false;
        entries.push_back(std::move(entry));
    }
    if (entries.empty())
        co_return 0;
    // One statement each, without a transaction: what was inserted before an error stays.
    QCoro::Task<int> insert = m_database.run<int>([entries = std::move(entries)](DbConnection& db) {
        int count = 0;
        for (const LocalMirrorJournalCompanion& entry : entries) {
            // A path listed twice passes the check above both times, and a row may also have been
            // added since the known paths were read. In either case the existing row stays, and
            // changes() adds 0, so the count covers real inserts only.
            db.insert<LocalMirrorJournalTable>(entry, InsertMode::InsertOrIgnore);
            count += db.changes();
        }
        return count;
    });
    const int inserted = co_await std::move(insert);
    co_return inserted;
}

// Both values must match exactly, to the millisecond. The item type is not part of the test, so a
// folder entry with the same size and time is returned too.
QCoro::Task<std::vector<LocalMirrorRow>> LocalMirrorJournalStore::findByFingerprint(
    QString driveId, qint64 size, qint64 mtimeMs)
{
    return m_database.run<std::vector<LocalMirrorRow>>([driveId = std::move(driveId), size, mtimeMs](DbConnection& db) {
        return db.select<LocalMirrorJournalTable>(
            { QStringLiteral("\"drive_id\" = ? AND \"local_size\" = ? AND \"local_mtime_ms\" = ?"),
                { driveId, size, mtimeMs } });
    });
}

} // namespace korvane
