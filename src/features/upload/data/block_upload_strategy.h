#pragma once

#include "core/common/lifetime_guard.h"
#include "features/upload/data/block_preparation.h"
#include "features/upload/domain/upload_repository.h"

#include <QCoroTask>
#include <QString>
#include <QThreadPool>
#include <optional>

namespace korvane {

class BlockUploadDatasource;

// Uploads a file as content-defined blocks named by their SHA-256: asks the service
// which blocks it lacks (1,000 hashes per question), sends only those, one at a time in
// file order, then has it assemble the file from the ordered hashes. Cutting and hashing
// run on one worker thread of its own; every block sent is read again and checked
// against the hash it was listed under. The conflict mode, when one was chosen, goes
// with the finalize call.
class BlockUploadStrategy {
public:
    static constexpr int kCheckBatchSize = 1000;
    // The SHA-256 of no bytes: the one block of an empty file.
    static inline const QString kEmptyBlockHash
        = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    explicit BlockUploadStrategy(BlockUploadDatasource& datasource);
    ~BlockUploadStrategy();

    // The created item's id.
    QCoro::Task<QString> upload(QString driveId, QString localPath, QString mimeType, QString name,
        UploadProgress progress, QString parentId, std::optional<QString> onConflict = std::nullopt,
        UploadCancellation cancellation = {});

private:
    QCoro::Task<PreparedFile> prepareOnWorker(QString localPath, UploadCancellation cancellation);
    QCoro::Task<QByteArray> readOnWorker(
        QString localPath, PreparedBlock block, FileFingerprint fingerprint, UploadCancellation cancellation);

    BlockUploadDatasource& m_datasource;
    QThreadPool m_worker;
    LifetimeGuard m_guard;
};

} // namespace korvane
