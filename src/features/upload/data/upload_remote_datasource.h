#pragma once

#include "features/upload/data/chunk_upload_result.h"
#include "features/upload/data/upload_body.h"
#include "features/upload/data/upload_session_dto.h"
#include "services/network/cancel_token.h"
#include "services/network/request_options.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

class HttpClient;

// A child of a folder, as far as telling an earlier upload of a file goes.
struct UploadedChild {
    QString id;
    QString name;
    std::optional<QString> contentHash;
};

struct UploadedChildrenPage {
    QList<UploadedChild> items;
    bool hasMore = false;
};

// The REST calls of the resumable session and of the single-request upload. Errors of
// the HTTP client arrive as Failures (mapDioExceptionToFailure).
class UploadRemoteDatasource {
public:
    explicit UploadRemoteDatasource(HttpClient& client);

    // POST ApiRoutes::createUploadSession(driveId, parentId)
    QCoro::Task<UploadSessionDto> createSession(
        QString driveId, QString name, std::optional<QString> onConflict, QString parentId, qint64 totalSize);
    // GET ApiRoutes::uploadSession(sessionId): the bytes the service holds (0 when it does not say).
    QCoro::Task<qint64> getReceivedBytes(QString sessionId);
    // PUT ApiRoutes::uploadSession(sessionId) with "Content-Range: bytes <first>-<last>/<total>".
    QCoro::Task<ChunkUploadResult> putChunk(UploadBody slice, qint64 lastByte, QString sessionId, qint64 firstByte,
        qint64 totalSize, std::optional<CancelToken> cancel = std::nullopt);
    // PUT ApiRoutes::childContent(driveId, parentId, name): the new
    // item's id; json::JsonFormatError when the answer names none.
    QCoro::Task<QString> uploadSmall(UploadBody file, QString driveId, QString contentType, QString name,
        std::optional<QString> onConflict, ProgressCallback progress, QString parentId,
        std::optional<CancelToken> cancel = std::nullopt);
    // DELETE ApiRoutes::uploadSession(sessionId)
    QCoro::Task<> cancel(QString sessionId);
    // GET ApiRoutes::itemChildren(driveId, parentId) with "page" and "size".
    QCoro::Task<UploadedChildrenPage> listChildren(QString driveId, QString parentId, int page, int size);

private:
    HttpClient& m_client;
};

} // namespace korvane
