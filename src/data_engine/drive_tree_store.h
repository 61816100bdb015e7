#pragma once

#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

class AppDatabase;
class DbConnection;

// The cached tree of the drives (drive_items) as the pull, the conflict choices and the
// status readers see it, with each drive's pull progress (sync_states).
class DriveTreeStore {
public:
    explicit DriveTreeStore(AppDatabase& database);

    // The drive's progress; a drive never pulled gets its first row.
    QCoro::Task<SyncState> syncState(QString driveId);
    QCoro::Task<> writeSyncState(SyncStatesCompanion state);
    // Runs one page of the pull, built from the statements below, in one transaction:
    // a restart resumes after the last committed page.
    QCoro::Task<QSet<QString>> commitPage(std::function<QSet<QString>(DbConnection&)> apply);
    QCoro::Task<> commit(std::function<void(DbConnection&)> apply);
    // The account the cached trees belong to now (see AccountStateStore).
    QCoro::Task<std::optional<QString>> tablesOwner();
    // The cached rows of these items, read in one job; items without a row are left out.
    QCoro::Task<std::vector<DriveItemRow>> findAll(QSet<QString> itemIds);
    // Every row directly under the folder, trashed ones too, in the order they were
    // cached.
    QCoro::Task<std::vector<DriveItemRow>> folderRows(QString driveId, QString parentId);

    // The same statements inside a job on the worker.
    static std::optional<DriveItemRow> findOn(DbConnection& db, const QString& itemId);
    static std::vector<DriveItemRow> findAllOn(DbConnection& db, const QStringList& itemIds);
    static void upsertOn(DbConnection& db, const DriveItemsCompanion& item);
    static void setTrashedOn(DbConnection& db, const QString& itemId, bool trashed);
    static void setRemoteSeqOn(DbConnection& db, const QString& itemId, qint64 remoteSeq);
    // The service's answer to this client's own content update: the row takes its hash,
    // version and size, unless it already holds that version or a later one (a pull that
    // brought another client's write after it). Nothing without a version.
    static void adoptPushedContentOn(
        DbConnection& db, const QString& itemId, const QString& contentHash, qint64 version, qint64 size);
    static void setSyncStatusOn(DbConnection& db, const QString& itemId, const QString& syncStatus, bool dirty);
    static void removeOn(DbConnection& db, const QString& itemId);
    // Removes the drive's cached rows not in keep, except the root, rows with local
    // edits and rows with outbox entries still to push or in conflict. Returns how many.
    static int removeAllButOn(DbConnection& db, const QString& driveId, const QSet<QString>& keep);
    static void writeSyncStateOn(DbConnection& db, const SyncStatesCompanion& state);

private:
    AppDatabase& m_database;
};

} // namespace korvane
