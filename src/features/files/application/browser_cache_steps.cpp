/*
 * Wraps calls to the local repository so that a std::exception from them ends in the log instead
 * of reaching the caller. Reads answer with an empty result in that case, and writes simply
 * finish. Strings, items and lists are taken by value, so each coroutine keeps its own copies
 * while it waits; the repository is only referenced and must outlive them.
 */
#include "features/files/application/browser_cache_steps.h"

#include "data_engine/local_drive_repository.h"
#include "features/files/data/files_log.h"

#include <exception>
#include <utility>

namespace korvane::browser_cache {

QCoro::Task<QList<DriveItem>> childrenOf(LocalDriveRepository& local, QString driveId, QString folderId)
{
    try {
        QList<DriveItem> children = co_await local.readFolder(std::move(driveId), std::move(folderId));
        co_return children;
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "Lecture du dossier en cache impossible:" << error.what();
        // The caller cannot tell this from a folder that really is empty; only the log shows the
        // difference.
        co_return QList<DriveItem>();
    }
}

QCoro::Task<std::optional<DriveItem>> rootOf(LocalDriveRepository& local, QString driveId)
{
    try {
        std::optional<DriveItem> root = co_await local.cachedRoot(std::move(driveId));
        co_return root;
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "Lecture de la racine en cache impossible:" << error.what();
        co_return std::nullopt;
    }
}

QCoro::Task<> storeQuietly(LocalDriveRepository& local, DriveItem item)
{
    try {
        co_await local.upsertItem(std::move(item));
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "Ecriture de l'element en cache impossible:" << error.what();
    }
}

QCoro::Task<> refreshQuietly(LocalDriveRepository& local, QString driveId, QString folderId)
{
    try {
        co_await local.hydrateFolder(std::move(driveId), std::move(folderId));
    } catch (const std::exception& error) {
        qCInfo(lcFiles) << "Actualisation du dossier interrompue:" << error.what();
    }
}

QCoro::Task<> forgetQuietly(LocalDriveRepository& local, QStringList itemIds)
{
    // One try surrounds the whole loop: if the second of three deletions fails, the first item is
    // gone and the third is not attempted.
    try {
        for (const QString& itemId : itemIds)
            co_await local.deleteItem(itemId);
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "Suppression des elements en cache interrompue:" << error.what();
    }
}

QCoro::Task<> reparentQuietly(LocalDriveRepository& local, QList<DriveItem> items, QString parentId)
{
    for (DriveItem item : items) {
        item.parentId = parentId;
        // Each item is stored through its own guarded step, so unlike in forgetQuietly() a failure
        // skips that item alone and the next ones are still written.
        co_await storeQuietly(local, std::move(item));
    }
}

} // namespace korvane::browser_cache
