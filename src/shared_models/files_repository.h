/*
 * Declares the asynchronous item operations of a drive as an abstract interface, so callers depend
 * on it and not on how the service is reached. Operations return a coroutine task to await, and
 * single-item changes give back a DriveItem, except deletion, which has nothing left to return.
 * Arguments are taken by value because a coroutine copies such parameters into its frame, while a
 * reference could dangle once the caller moves on.
 */
#pragma once

#include "shared_models/batch_delete_result.h"
#include "shared_models/batch_operation_result.h"
#include "shared_models/blank_document_type.h"
#include "shared_models/children_result.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

// Item operations on the service. Every operation throws a Failure on error.
class FilesRepository {
public:
    virtual ~FilesRepository() = default;

    virtual QCoro::Task<DriveItem> getRoot(QString driveId) = 0;
    virtual QCoro::Task<DriveItem> getItem(QString driveId, QString itemId) = 0;
    // Default arguments bind to the static type of the call: through this interface an omitted
    // page is 1, whatever default an override declares.
    virtual QCoro::Task<ChildrenResult> listChildren(QString driveId, QString folderId, int pageSize, int page = 1) = 0;
    virtual QCoro::Task<DriveItem> createFolder(QString driveId, QString name, QString parentId) = 0;
    virtual QCoro::Task<DriveItem> renameItem(QString driveId, QString itemId, QString newName) = 0;
    virtual QCoro::Task<DriveItem> moveItem(QString driveId, QString itemId, QString newParentId) = 0;
    // A newName of std::nullopt means no name was given, which is distinct from an empty string.
    virtual QCoro::Task<DriveItem> copyItem(
        QString driveId, QString sourceItemId, std::optional<QString> newName, QString targetParentId)
        = 0;
    virtual QCoro::Task<void> deleteItem(QString driveId, QString itemId) = 0;
    virtual QCoro::Task<BatchDeleteResult> batchDelete(QString driveId, QStringList itemIds) = 0;
    virtual QCoro::Task<BatchOperationResult> batchMove(QString driveId, QStringList itemIds, QString targetParentId)
        = 0;
    virtual QCoro::Task<BatchOperationResult> batchCopy(QString driveId, QStringList itemIds, QString targetParentId)
        = 0;
    // localFilePath: the file whose content replaces the item's.
    virtual QCoro::Task<DriveItem> updateContent(
        QString driveId, QString localFilePath, QString itemId, std::optional<QString> mimeType = std::nullopt)
        = 0;
    virtual QCoro::Task<DriveItem> createBlankDocument(
        QString driveId, QString name, QString parentId, BlankDocumentType type)
        = 0;
};

} // namespace korvane
