#pragma once

#include "features/upload/domain/upload_repository.h"

namespace korvane {

class BlockUploadStrategy;
class UploadRemoteDatasource;

// The queue's transports over the network: file bodies stream from disk (a single
// request or 1 MiB slices), never read whole into memory, and each request is checked
// to carry one version of the file. Blocks go to BlockUploadStrategy.
class UploadRepositoryImpl : public UploadRepository {
public:
    static constexpr qint64 kSliceSize = 1'048'576;
    // Answers in a row that do not move the service's offset forward before the session
    // is given up as broken.
    static constexpr int kMaxStalledSlices = 3;
    static constexpr int kLandedPageSize = 200;
    // Pages of the parent read at most while looking for an upload that landed, so that
    // a service announcing one more page each time cannot keep the queue waiting.
    static constexpr int kMaxLandedPages = 50;

    UploadRepositoryImpl(UploadRemoteDatasource& remote, BlockUploadStrategy& blocks);

    QCoro::Task<QString> createSession(
        QString driveId, QString name, std::optional<QString> onConflict, QString parentId, qint64 totalSize) override;
    QCoro::Task<qint64> getReceivedBytes(QString sessionId) override;
    // Each slice starts where the service says its received bytes end, so that a
    // service that kept less (or more) than was sent is never handed mislabelled bytes.
    QCoro::Task<std::optional<QString>> uploadChunks(QString localPath, UploadProgress progress, QString sessionId,
        qint64 startOffset, qint64 totalSize, UploadCancellation cancellation) override;
    QCoro::Task<QString> uploadBlocks(QString driveId, QString localPath, QString mimeType, QString name,
        UploadProgress progress, QString parentId, std::optional<QString> onConflict,
        UploadCancellation cancellation) override;
    QCoro::Task<QString> uploadSmall(QString driveId, QString localPath, QString contentType, QString name,
        std::optional<QString> onConflict, UploadProgress progress, QString parentId,
        UploadCancellation cancellation) override;
    QCoro::Task<> cancel(QString sessionId) override;
    QCoro::Task<std::optional<QString>> findLanded(
        QString driveId, QString parentId, QString name, QString sha256) override;

private:
    UploadRemoteDatasource& m_remote;
    BlockUploadStrategy& m_blocks;
};

} // namespace korvane
