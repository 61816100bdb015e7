/*
 * Deletes the local sync data: the rows of a fixed list of tables, one stored preference and the
 * download cache folder. purgeAll pauses the engine around purgeWhilePaused, which counts the
 * unsynced work, asks for confirmation when there is some, then hands over to
 * deleteRowsAndPreference. The approved count travels down into the delete transaction, which
 * counts again and refuses if the work no longer fits. The cache folder goes last, so a failed
 * transaction leaves it untouched.
 */
#include "core/cleanup/local_data_purge_service.h"

#include "core/cleanup/cleanup_log.h"
#include "core/cleanup/discard_confirmation.h"
#include "core/cleanup/unsynced_work_changed_error.h"
#include "core/local_sync/local_sync_engine.h"
#include "data_engine/app_database.h"
#include "platform_adapter/folder_tree_removal.h"
#include "platform_adapter/platform_paths.h"
#include "platform_adapter/preferences.h"

#include <QFileInfo>
#include <exception>
#include <functional>
#include <optional>

namespace korvane {

namespace {

// Meant for queries that yield a single number; the result stays 0 if no row comes back.
qint64 countRowsOn(DbConnection& db, const QString& sql)
{
    qint64 count = 0;
    db.query(sql, {}, [&count](Statement& row) { count = row.columnInt64(0); });
    return count;
}

// Every state other than done or canceled counts as unsynced. With five journal rows, two done and
// one canceled, unpushedEdits is 2.
UnsyncedLocalWork unsyncedWorkOn(DbConnection& db)
{
    UnsyncedLocalWork work;
    work.unpushedEdits = countRowsOn(
        db, QStringLiteral("SELECT COUNT(*) FROM \"sync_journal\" WHERE \"state\" NOT IN ('done', 'canceled')"));
    work.queuedUploads = countRowsOn(
        db, QStringLiteral("SELECT COUNT(*) FROM \"upload_queue\" WHERE \"state\" NOT IN ('done', 'canceled')"));
    return work;
}

qint64 purgeTablesOn(DbConnection& db, const UnsyncedLocalWork& approved)
{
    // Checked inside the transaction: nothing can be added between this count and the
    // deletes, so no work is dropped that the user was not told about.
    if (!unsyncedWorkOn(db).fitsWithin(approved))
        throw UnsyncedWorkChangedError();
    qint64 total = 0;
    for (const QString& table : LocalDataPurgeService::purgedTables) {
        // SQL cannot bind a table name as a parameter, so it is put into the text; the names come
        // only from the constant list.
        total += db.execute(QStringLiteral("DELETE FROM \"%1\"").arg(table));
        // Emptying a whole table skips SQLite's row hooks: tell live queries ourselves.
        db.markChanged(table);
    }
    return total;
}

} // namespace

// These tables are emptied whole, in this order. Both tables counted by unsyncedWorkOn are among
// them, which is why their pending rows need the user's consent first.
const QStringList LocalDataPurgeService::purgedTables = {
    QStringLiteral("drive_items"),
    QStringLiteral("sync_states"),
    QStringLiteral("sync_journal"),
    QStringLiteral("remote_snapshots"),
    QStringLiteral("conflict_records"),
    QStringLiteral("upload_queue"),
    QStringLiteral("download_queue"),
    QStringLiteral("upload_sessions_local"),
    QStringLiteral("download_sessions_local"),
    QStringLiteral("cached_files"),
    QStringLiteral("pinned_items"),
    QStringLiteral("hydration_states"),
};

LocalDataPurgeService::LocalDataPurgeService(
    AppDatabase& database, Preferences& preferences, const PlatformPaths& paths, LocalSyncEngine* engine)
    : m_database(database)
    , m_preferences(preferences)
    , m_paths(paths)
    , m_engine(engine)
{
}

QString LocalDataPurgeService::downloadCacheDir() const
{
    return m_paths.applicationSupportDir() + QLatin1Char('/') + downloadCacheFolderName;
}

bool LocalDataPurgeService::hasDatabaseFile() const
{
    return QFileInfo::exists(m_database.filePath());
}

QCoro::Task<UnsyncedLocalWork> LocalDataPurgeService::unsyncedWork()
{
    // Opening the database would create it, and a cleanup must not leave a new file.
    if (!hasDatabaseFile())
        co_return UnsyncedLocalWork {};
    std::function<UnsyncedLocalWork(DbConnection&)> count = unsyncedWorkOn;
    UnsyncedLocalWork work = co_await m_database.run<UnsyncedLocalWork>(std::move(count));
    co_return work;
}

QCoro::Task<LocalDataPurgeOutcome> LocalDataPurgeService::purgeAll(DiscardConfirmation& confirmation)
{
    // A mirror that keeps running would record new work under the purge's feet.
    const bool pausedHere = m_engine && !m_engine->isPaused();
    // An engine that was already paused stays paused afterwards, and a null engine skips both
    // steps. If pause() throws, the error leaves here before anything is deleted.
    if (pausedHere)
        co_await m_engine->pause();
    std::exception_ptr error;
    LocalDataPurgeOutcome outcome;
    try {
        LocalDataPurgeOutcome done = co_await purgeWhilePaused(confirmation);
        outcome = std::move(done);
    } catch (...) {
        // The error is kept for later because a catch handler cannot contain co_await, and the
        // engine has to resume before the caller sees the failure.
        error = std::current_exception();
    }
    if (pausedHere) {
        try {
            co_await m_engine->resume();
        } catch (const std::exception& resumeError) {
            // Only logged, so that a failed resume hides neither the purge's outcome nor its own
            // error.
            qCWarning(lcCleanup) << "Reprise de la synchronisation impossible apres la purge :" << resumeError.what();
        }
    }
    if (error)
        std::rethrow_exception(error);
    co_return outcome;
}

QCoro::Task<LocalDataPurgeOutcome> LocalDataPurgeService::purgeWhilePaused(DiscardConfirmation& confirmation)
{
    LocalDataPurgeOutcome outcome;
    const UnsyncedLocalWork work = co_await unsyncedWork();
    if (!work.isEmpty()) {
        const bool agreed = co_await confirmation.confirmDiscard(work);
        if (!agreed) {
            // Returns before any row, preference or cached file is touched.
            outcome.declined = true;
            co_return outcome;
        }
    }
    qint64 rows = 0;
    // Looked up again for the same reason as in unsyncedWork: opening would create the file.
    // Without one, only the preference is left to remove and the row count stays 0.
    if (hasDatabaseFile()) {
        const qint64 deleted = co_await deleteRowsAndPreference(work);
        rows = deleted;
    } else {
        m_preferences.remove(lastDriveIdKey);
    }
    outcome.deletedRows = rows;
    outcome.discarded = work;
    const FolderTreeRemoval cache = removeFolderTree(downloadCacheDir());
    // A folder that was never there counts as cleared. Any other result is reported as false, but
    // the rows already deleted stay deleted.
    outcome.downloadCacheCleared = cache == FolderTreeRemoval::removed || cache == FolderTreeRemoval::absent;
    co_return outcome;
}

// The approved count is taken by value, so the coroutine frame holds its own copy while the
// transaction is awaited.
QCoro::Task<qint64> LocalDataPurgeService::deleteRowsAndPreference(UnsyncedLocalWork approved)
{
    // The preference goes first and comes back when the transaction fails, so that a
    // failure leaves both as they were; a failing removal stops before any row goes.
    const std::optional<QString> lastDrive = m_preferences.getString(lastDriveIdKey);
    m_preferences.remove(lastDriveIdKey);
    std::exception_ptr error;
    try {
        std::function<qint64(DbConnection&)> purge
            = [approved](DbConnection& db) { return purgeTablesOn(db, approved); };
        const qint64 rows = co_await m_database.transaction<qint64>(std::move(purge));
        co_return rows;
    } catch (...) {
        error = std::current_exception();
    }
    // No value here means the preference was not set before, so there is nothing to put back.
    if (lastDrive) {
        try {
            m_preferences.setString(lastDriveIdKey, *lastDrive);
        } catch (const std::exception& restoreError) {
            qCWarning(lcCleanup) << "Dernier espace de travail non restaure apres l'echec de la purge :"
                                 << restoreError.what();
        }
    }
    // The caller gets the transaction's error, such as UnsyncedWorkChangedError, even when
    // restoring the preference failed too.
    std::rethrow_exception(error);
}

} // namespace korvane
