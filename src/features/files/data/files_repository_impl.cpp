#include "features/files/data/files_repository_impl.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/data/files_log.h"
#include "features/files/data/files_remote_datasource.h"
#include "shared_models/failure.h"

namespace korvane {

FilesRepositoryImpl::FilesRepositoryImpl(FilesRemoteDatasource& remote, AppDatabase* database,
    DeletionBroadcaster* deletions, ListingObserver listingObserver)
    : FilesRepositoryImpl(remote, SystemClock::instance(), database, deletions, std::move(listingObserver))
{
}

FilesRepositoryImpl::FilesRepositoryImpl(FilesRemoteDatasource& remote, const Clock& clock, AppDatabase* database,
    DeletionBroadcaster* deletions, ListingObserver listingObserver)
    : m_remote(remote)
    , m_clock(clock)
    , m_database(database)
    , m_deletions(deletions)
    , m_listingObserver(std::move(listingObserver))
{
}

QCoro::Task<> FilesRepositoryImpl::purgeStaleItem(QString driveId, QString itemId)
{
    if (m_database) {
        try {
            const int deleted = co_await m_database->deleteItemById(itemId);
            Q_UNUSED(deleted);
        } catch (const std::exception& error) {
            qCDebug(lcFiles) << "Suppression locale de l'element introuvable impossible:" << error.what();
        }
    }
    if (m_deletions)
        m_deletions->emitEvent(DeletionEvent { driveId, { itemId }, DeletionOperation::PermanentlyDeleted });
}

QCoro::Task<DriveItem> FilesRepositoryImpl::getRoot(QString driveId)
{
    const DriveItemDto dto = co_await m_remote.getRoot(driveId);
    co_return dto.toDomain(m_clock);
}

QCoro::Task<DriveItem> FilesRepositoryImpl::getItem(QString driveId, QString itemId)
{
    std::optional<NotFoundFailure> notFound;
    try {
        const DriveItemDto dto = co_await m_remote.getItem(driveId, itemId);
        co_return dto.toDomain(m_clock);
    } catch (const NotFoundFailure& failure) {
        notFound = failure;
    }
    co_await purgeStaleItem(driveId, itemId);
    throw *notFound;
}

QCoro::Task<ChildrenResult> FilesRepositoryImpl::listChildren(QString driveId, QString folderId, int pageSize, int page)
{
    std::optional<NotFoundFailure> notFound;
    try {
        const ChildrenPage children = co_await m_remote.listReadableChildren(driveId, folderId, page, pageSize);
        ChildrenResult result;
        result.items.reserve(children.items.size());
        for (const DriveItemDto& dto : children.items)
            result.items.append(dto.toDomain(m_clock));
        result.hasMore = children.hasMore;
        result.totalElements = children.total;
        result.leftOut = children.leftOut;
        if (m_listingObserver)
            m_listingObserver(result.items);
        co_return result;
    } catch (const NotFoundFailure& failure) {
        notFound = failure;
    }
    // The folder itself is gone: drop its row, not its children's.
    co_await purgeStaleItem(driveId, folderId);
    throw *notFound;
}

QCoro::Task<DriveItem> FilesRepositoryImpl::createFolder(QString driveId, QString name, QString parentId)
{
    const DriveItemDto dto = co_await m_remote.createFolder(driveId, name, parentId);
    co_return dto.toDomain(m_clock);
}

QCoro::Task<DriveItem> FilesRepositoryImpl::renameItem(QString driveId, QString itemId, QString newName)
{
    const DriveItemDto dto = co_await m_remote.patchItem(driveId, itemId, newName, std::nullopt);
    co_return dto.toDomain(m_clock);
}

QCoro::Task<DriveItem> FilesRepositoryImpl::moveItem(QString driveId, QString itemId, QString newParentId)
{
    const DriveItemDto dto = co_await m_remote.patchItem(driveId, itemId, std::nullopt, newParentId);
    co_return dto.toDomain(m_clock);
}

QCoro::Task<DriveItem> FilesRepositoryImpl::copyItem(
    QString driveId, QString sourceItemId, std::optional<QString> newName, QString targetParentId)
{
    const DriveItemDto dto = co_await m_remote.copyItem(driveId, sourceItemId, newName, targetParentId);
    co_return dto.toDomain(m_clock);
}

QCoro::Task<void> FilesRepositoryImpl::deleteItem(QString driveId, QString itemId)
{
    co_await m_remote.deleteItem(driveId, itemId);
}

QCoro::Task<BatchDeleteResult> FilesRepositoryImpl::batchDelete(QString driveId, QStringList itemIds)
{
    const BatchDeleteResult result = co_await m_remote.batchDelete(driveId, itemIds);
    co_return result;
}

QCoro::Task<BatchOperationResult> FilesRepositoryImpl::batchMove(
    QString driveId, QStringList itemIds, QString targetParentId)
{
    const BatchOperationResult result = co_await m_remote.batchMove(driveId, itemIds, targetParentId);
    co_return result;
}

QCoro::Task<BatchOperationResult> FilesRepositoryImpl::batchCopy(
    QString driveId, QStringList itemIds, QString targetParentId)
{
    const BatchOperationResult result = co_await m_remote.batchCopy(driveId, itemIds, targetParentId);
    co_return result;
}

QCoro::Task<DriveItem> FilesRepositoryImpl::updateContent(
    QString driveId, QString localFilePath, QString itemId, std::optional<QString> mimeType)
{
    const DriveItemDto dto = co_await m_remote.updateContent(driveId, localFilePath, itemId, mimeType);
    co_return dto.toDomain(m_clock);
}

QCoro::Task<DriveItem> FilesRepositoryImpl::createBlankDocument(
    QString driveId, QString name, QString parentId, BlankDocumentType type)
{
    const DriveItemDto dto = co_await m_remote.createBlankDocument(driveId, name, parentId, type);
    co_return dto.toDomain(m_clock);
}

} // namespace korvane
