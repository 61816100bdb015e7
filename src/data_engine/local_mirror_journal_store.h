#pragma once

#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

class AppDatabase;
class Clock;
class DbConnection;
class PathRules;

// What the disk says of a path when legacy mappings are imported.
struct LocalPathProbe {
    bool isFolder = false;
    qint64 mtimeMs = 0; // last modification, in milliseconds since the Unix epoch
    qint64 size = 0; // 0 for a folder
};
// Nothing for a path that does not exist.
using LocalPathProber = std::function<std::optional<LocalPathProbe>(const QString& path)>;

// One entry for LocalMirrorJournalStore::recordAll, as record() takes it.
struct LocalMirrorRecord {
    QString driveId;
    QString localPath;
    QString itemId;
    QString itemType;
    qint64 localSize = 0;
    qint64 localMtimeMs = 0;
    QString serverContentHash;
};

// The local mirror journal: per drive, each local path matched with a drive item and
// the baseline at which the two last agreed. All writes to the table go through here.
// Paths are stored as given; subtrees are told apart by the separator of the path
// rules the store was built with (see LocalMirrorPaths).
class LocalMirrorJournalStore {
public:
    LocalMirrorJournalStore(AppDatabase& database, const Clock& clock, const PathRules& rules);

    // Inserts or replaces the entry: baseline verified, written now; an empty hash is
    // stored as NULL.
    QCoro::Task<> record(QString driveId, QString localPath, QString itemId, QString itemType, qint64 localSize,
        qint64 localMtimeMs, QString serverContentHash);
    // Records each entry as record() does, in order and in one transaction: all or
    // nothing.
    QCoro::Task<> recordAll(std::vector<LocalMirrorRecord> records);
    QCoro::Task<std::optional<LocalMirrorRow>> byPath(QString driveId, QString localPath);
    QCoro::Task<std::vector<LocalMirrorRow>> allForDrive(QString driveId);
    QCoro::Task<QHash<QString, QString>> pathToItemId(QString driveId);
    QCoro::Task<> removePath(QString driveId, QString localPath);
    // Deletes the entry of path and every entry below it, one statement each, outside a
    // transaction; returns how many were deleted.
    QCoro::Task<int> removeSubtree(QString driveId, QString path);
    // The paths at or below the folder that drives other than this one map.
    QCoro::Task<QStringList> pathsOfOtherDrivesBelow(QString driveId, QString folder);
    // Moves the entries of oldPath and below to newPath, keeping their item, baseline
    // and verification flag; an entry already at a destination is replaced. Content
    // updates of the outbox not yet sent follow their file. All or nothing.
    QCoro::Task<> rekeySubtree(QString driveId, QString oldPath, QString newPath);
    // Seeds unverified entries from a mapping file, in the given order, for the paths
    // that have no entry yet and that the probe finds on disk; returns how many were
    // inserted. The probe runs on the calling thread.
    QCoro::Task<int> importLegacyMappings(
        QString driveId, std::vector<std::pair<QString, QString>> mappings, LocalPathProber probe);
    // Entries of the drive with that size and modification time (a file renamed or
    // moved unseen); several may match.
    QCoro::Task<std::vector<LocalMirrorRow>> findByFingerprint(QString driveId, qint64 size, qint64 mtimeMs);

    // record() inside a job on the worker: for a write that must land with others.
    static void recordOn(DbConnection& db, LocalMirrorRecord record, const QDateTime& now);

    // The entry of path and those below it, as the statements above see them.
    static std::vector<LocalMirrorRow> subtreeOn(
        DbConnection& db, const PathRules& rules, const QString& driveId, const QString& path);

private:
    static void repointContentUpdatesOn(DbConnection& db, const PathRules& rules, const QString& driveId,
        const QString& oldPath, const QString& newPath);
    static LocalMirrorJournalCompanion verifiedEntry(LocalMirrorRecord record, const QDateTime& now);

    AppDatabase& m_database;
    const Clock& m_clock;
    const PathRules& m_rules;
};

} // namespace korvane
