#pragma once

#include "shared_models/files_repository.h"

#include <QPointer>
#include <functional>

namespace korvane {

class AppDatabase;
class Clock;
class DeletionBroadcaster;
class FilesRemoteDatasource;

// FilesRepository over the REST data source. With a database and a broadcaster, an
// item (or listed folder) the service answers 404 for is removed from the cache and
// announced as permanently deleted before the NotFoundFailure goes on to the caller.
class FilesRepositoryImpl final : public FilesRepository {
public:
    // Receives every converted listing, without being awaited (the shared-items
    // store's applyListing).
    using ListingObserver = std::function<void(const QList<DriveItem>&)>;

    explicit FilesRepositoryImpl(FilesRemoteDatasource& remote, AppDatabase* database = nullptr,
        DeletionBroadcaster* deletions = nullptr, ListingObserver listingObserver = {});
    FilesRepositoryImpl(FilesRemoteDatasource& remote, const Clock& clock, AppDatabase* database = nullptr,
        DeletionBroadcaster* deletions = nullptr, ListingObserver listingObserver = {});

    QCoro::Task<DriveItem> getRoot(QString driveId) override;
    QCoro::Task<DriveItem> getItem(QString driveId, QString itemId) override;
    QCoro::Task<ChildrenResult> listChildren(QString driveId, QString folderId, int pageSize, int page = 1) override;
    QCoro::Task<DriveItem> createFolder(QString driveId, QString name, QString parentId) override;
    QCoro::Task<DriveItem> renameItem(QString driveId, QString itemId, QString newName) override;
    QCoro::Task<DriveItem> moveItem(QString driveId, QString itemId, QString newParentId) override;
    QCoro::Task<DriveItem> copyItem(
        QString driveId, QString sourceItemId, std::optional<QString> newName, QString targetParentId) override;
    QCoro::Task<void> deleteItem(QString driveId, QString itemId) override;
    QCoro::Task<BatchDeleteResult> batchDelete(QString driveId, QStringList itemIds) override;
    QCoro::Task<BatchOperationResult> batchMove(QString driveId, QStringList itemIds, QString targetParentId) override;
    QCoro::Task<BatchOperationResult> batchCopy(QString driveId, QStringList itemIds, QString targetParentId) override;
    QCoro::Task<DriveItem> updateContent(QString driveId, QString localFilePath, QString itemId,
        std::optional<QString> mimeType = std::nullopt) override;
    QCoro::Task<DriveItem> createBlankDocument(
        QString driveId, QString name, QString parentId, BlankDocumentType type) override;

private:
    QCoro::Task<> purgeStaleItem(QString driveId, QString itemId);

    FilesRemoteDatasource& m_remote;
    const Clock& m_clock;
    QPointer<AppDatabase> m_database;
    QPointer<DeletionBroadcaster> m_deletions;
    ListingObserver m_listingObserver;
};

} // namespace korvane
