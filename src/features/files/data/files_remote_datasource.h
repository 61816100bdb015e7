#pragma once

#include "features/files/data/children_page.h"
#include "features/files/data/drive_item_dto.h"
#include "features/files/data/permalink_target.h"
#include "services/network/cancel_token.h"
#include "shared_models/batch_delete_result.h"
#include "shared_models/batch_operation_result.h"
#include "shared_models/blank_document_type.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class QIODevice;

namespace korvane {

class Clock;
class HttpClient;

// The REST client of the items of a drive. Errors of the HTTP client arrive as
// Failures (404 NotFoundFailure, 403 ForbiddenFailure, 409 ConflictFailure, ...);
// an unreadable answer raises InvalidResponseError and a wrong JSON type
// json::JsonFormatError. Identifiers are percent-encoded as single path segments.
class FilesRemoteDatasource {
public:
    explicit FilesRemoteDatasource(HttpClient& client);
    FilesRemoteDatasource(HttpClient& client, const Clock& clock);

    // One page of a folder's children for a reader that takes what is not listed as gone
    // (the mirror's pull): each entry it cannot read is named in `unreadable` instead,
    // without a log line (the reader says once what it leaves), so that the reader keeps
    // whatever that entry may stand for.
    QCoro::Task<ChildrenPage> listChildren(QString driveId, QString itemId, int page, int size);
    // The same page with its unreadable entries left out (logged, counted in leftOut),
    // for what the user is shown; a page none of whose entries can be read still fails.
    QCoro::Task<ChildrenPage> listReadableChildren(QString driveId, QString itemId, int page, int size);
    QCoro::Task<DriveItemDto> getItem(QString driveId, QString itemId);
    QCoro::Task<DriveItemDto> getRoot(QString driveId);
    QCoro::Task<DriveItemDto> createFolder(QString driveId, QString name, QString parentId);
    // Sends "name" only with newName and "parentId" only with newParentId.
    QCoro::Task<DriveItemDto> patchItem(QString driveId, QString itemId, std::optional<QString> newName = std::nullopt,
        std::optional<QString> newParentId = std::nullopt);
    // Moves the item to the service's trash.
    QCoro::Task<> deleteItem(QString driveId, QString itemId);
    QCoro::Task<DriveItemDto> copyItem(
        QString driveId, QString sourceItemId, std::optional<QString> newName, QString parentId);
    // Replaces the content with the local file, streamed from it in one request.
    QCoro::Task<DriveItemDto> updateContent(
        QString driveId, QString localFilePath, QString itemId, std::optional<QString> contentType = std::nullopt);
    // Downloads into targetPath, resuming after the bytes already there; returns
    // targetPath.
    // A cancelled token ends the transfer with the bytes written so far left in place.
    QCoro::Task<QString> downloadContent(
        QString targetPath, QString driveId, QString itemId, std::optional<CancelToken> cancel = std::nullopt);
    QCoro::Task<DriveItemDto> createShortcut(QString driveId, QString name, QString parentId, QString targetItemId);
    // Streams the archive of the items into the open sink as it arrives; an archive is
    // never held whole in memory.
    QCoro::Task<> downloadSelectionZip(QString driveId, QString archiveName, QStringList itemIds, QIODevice* sink);

    QCoro::Task<BatchDeleteResult> batchDelete(QString driveId, QStringList itemIds);
    QCoro::Task<BatchOperationResult> batchMove(QString driveId, QStringList itemIds, QString targetParentId);
    QCoro::Task<BatchOperationResult> batchCopy(QString driveId, QStringList itemIds, QString targetParentId);
    QCoro::Task<DriveItemDto> createBlankDocument(
        QString driveId, QString name, QString parentId, BlankDocumentType type);
    // The item a permalink token names, read from the service's redirect (not followed);
    // a location without "/drives/<d>" and "/items/<i>" raises InvalidResponseError.
    QCoro::Task<PermalinkTarget> resolvePermalink(QString token);

private:
    QCoro::Task<ChildrenPage> listChildrenPage(
        QString driveId, QString itemId, int page, int size, bool leaveOutUnreadable);

    HttpClient& m_client;
    const Clock& m_clock;
};

} // namespace korvane
