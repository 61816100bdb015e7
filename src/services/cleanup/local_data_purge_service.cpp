/*
 * Empties the local database, forgets the last drive and clears the download cache, once the loss
 * of any unsent work has been agreed to. purgeAll() keeps the sync engine paused around the whole
 * purge, purgeWhilePaused() counts, asks and removes, and deleteRowsAndPreference() hands the
 * store a last check against the agreed count. An error from the purge reaches the caller only
 * after resuming the engine has been tried.
 */
#include "services/cleanup/local_data_purge_service.h"

#include "core/local_sync/local_sync_engine.h"
#include "data_engine/local_data_store.h"
#include "platform_adapter/folder_tree_removal.h"
#include "platform_adapter/platform_paths.h"
#include "platform_adapter/preferences.h"
#include "services/cleanup/cleanup_log.h"
#include "services/cleanup/discard_confirmation.h"
#include "services/cleanup/unsynced_work_changed_error.h"

#include <QFileInfo>
#include <exception>
#include <functional>
#include <optional>

namespace korvane {

namespace {

UnsyncedLocalWork unsyncedWorkFrom(const UnsentLocalWorkCounts& counts)
{
    return UnsyncedLocalWork { .unpushedEdits = counts.unpushedEdits, .queuedUploads = counts.queuedUploads };
}

} // namespace

const QStringList LocalDataPurgeService::purgedTables = LocalDataStore::emptiedTables();

LocalDataPurgeService::LocalDataPurgeService(
    LocalDataStore& store, Preferences& preferences, const PlatformPaths& paths, LocalSyncEngine* engine)
    : m_store(store)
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
    return QFileInfo::exists(m_store.filePath());
}

QCoro::Task<UnsyncedLocalWork> LocalDataPurgeService::unsyncedWork()
{
    // Opening the database would create it, and a cleanup must not leave a new file.
    if (!hasDatabaseFile())
        co_return UnsyncedLocalWork {};
    const UnsentLocalWorkCounts counts = co_await m_store.unsentWork();
    co_return unsyncedWorkFrom(counts);
}

QCoro::Task<LocalDataPurgeOutcome> LocalDataPurgeService::purgeAll(DiscardConfirmation& confirmation)
{
    // A mirror that keeps running would record new work under the purge's feet.
    const bool pausedHere = m_engine && !m_engine->isPaused();
    if (pausedHere)
        co_await m_engine->pause();
    std::exception_ptr error;
    LocalDataPurgeOutcome outcome;
    try {
        LocalDataPurgeOutcome done = co_await purgeWhilePaused(confirmation);
        outcome = std::move(done);
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the error is stored and rethrown after
        // the engine has been resumed.
        error = std::current_exception();
    }
    // An engine that was already paused before the call stays paused; only a pause made here is
    // undone.
    if (pausedHere) {
        try {
            co_await m_engine->resume();
        } catch (const std::exception& resumeError) {
            // Only logged, so that a failed resume neither hides the purge's own error nor turns a
            // completed purge into a failed one.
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
    // Counted afresh, after the pause: the engine may have recorded more work since a caller last
    // looked.
    const UnsyncedLocalWork work = co_await unsyncedWork();
    if (!work.isEmpty()) {
        const bool agreed = co_await confirmation.confirmDiscard(work);
        if (!agreed) {
            // Returns before the first removal, so the rows, the preference and the cache all
            // stay.
            outcome.declined = true;
            co_return outcome;
        }
    }
    qint64 rows = 0;
    if (hasDatabaseFile()) {
        const qint64 deleted = co_await deleteRowsAndPreference(work);
        rows = deleted;
    } else {
        // With no database file there is no transaction to pair the preference with, so it is
        // simply removed and the row count stays 0.
        m_preferences.remove(lastDriveIdKey);
    }
    outcome.deletedRows = rows;
    outcome.discarded = work;
    const FolderTreeRemoval cache = removeFolderTree(downloadCacheDir());
    outcome.downloadCacheCleared = cache == FolderTreeRemoval::removed || cache == FolderTreeRemoval::absent;
    co_return outcome;
}

QCoro::Task<qint64> LocalDataPurgeService::deleteRowsAndPreference(UnsyncedLocalWork approved)
{
    // The preference goes first and comes back when the transaction fails, so that a
    // failure leaves both as they were; a failing removal stops before any row goes.
    const std::optional<QString> lastDrive = m_preferences.getString(lastDriveIdKey);
    m_preferences.remove(lastDriveIdKey);
    std::exception_ptr error;
    try {
        // Work can be added while the confirmation is awaited. The store passes the counts it
        // finds to this test, which refuses them when they no longer fit within what was approved.
        std::function<bool(const UnsentLocalWorkCounts&)> stillAgreed
            = [approved](const UnsentLocalWorkCounts& counts) { return unsyncedWorkFrom(counts).fitsWithin(approved); };
        const std::optional<qint64> rows = co_await m_store.emptyAll(std::move(stillAgreed));
        // No row count means that the emptying was refused; throwing sends this case down the same
        // path as a failed transaction, so the preference is put back.
        if (!rows)
            throw UnsyncedWorkChangedError();
        co_return *rows;
    } catch (...) {
        error = std::current_exception();
    }
    // A preference that was absent beforehand is not created. A failure to restore it is logged,
    // and the purge's error is still the one thrown.
    if (lastDrive) {
        try {
            m_preferences.setString(lastDriveIdKey, *lastDrive);
        } catch (const std::exception& restoreError) {
            qCWarning(lcCleanup) << "Dernier espace de travail non restaure apres l'echec de la purge :"
                                 << restoreError.what();
        }
    }
    // Reached only with error set, since success has already returned from inside the try block.
    std::rethrow_exception(error);
}

} // namespace korvane
