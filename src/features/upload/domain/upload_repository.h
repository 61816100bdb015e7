#pragma once

#include "features/upload/domain/upload_cancellation.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

// (bytes done, total bytes)
using UploadProgress = std::function<void(qint64, qint64)>;

// What the upload queue asks of the network: the three transports and the resumable
// session's calls. Errors of the service arrive as Failures; a local file that cannot
// be read as LocalFileError, one that changed while it was read as FileChangedError.
class UploadRepository {
public:
    virtual ~UploadRepository() = default;

    // The new session's id (the empty text when the answer carried none).
    virtual QCoro::Task<QString> createSession(
        QString driveId, QString name, std::optional<QString> onConflict, QString parentId, qint64 totalSize)
        = 0;
    virtual QCoro::Task<qint64> getReceivedBytes(QString sessionId) = 0;
    // Sends the file from startOffset in slices; the created item's id, or none when no
    // slice completed the upload.
    virtual QCoro::Task<std::optional<QString>> uploadChunks(QString localPath, UploadProgress progress,
        QString sessionId, qint64 startOffset, qint64 totalSize, UploadCancellation cancellation)
        = 0;
    // Content-defined blocks, only those the service lacks; the created item's id.
    virtual QCoro::Task<QString> uploadBlocks(QString driveId, QString localPath, QString mimeType, QString name,
        UploadProgress progress, QString parentId, std::optional<QString> onConflict, UploadCancellation cancellation)
        = 0;
    // The whole file in one request; the created item's id.
    virtual QCoro::Task<QString> uploadSmall(QString driveId, QString localPath, QString contentType, QString name,
        std::optional<QString> onConflict, UploadProgress progress, QString parentId, UploadCancellation cancellation)
        = 0;
    virtual QCoro::Task<> cancel(QString sessionId) = 0;
    // The item an earlier send of this file may have made in the folder: under exactly
    // the name given and holding the file's SHA-256. None when the folder holds no such
    // item. A numbered sibling ("a (2).txt") is never taken: with the same bytes it may
    // as well be another file of the user's, which would then stand for two files.
    virtual QCoro::Task<std::optional<QString>> findLanded(
        QString driveId, QString parentId, QString name, QString sha256)
    {
        Q_UNUSED(driveId);
        Q_UNUSED(parentId);
        Q_UNUSED(name);
        Q_UNUSED(sha256);
        co_return std::nullopt;
    }
};

} // namespace korvane
