#pragma once

#include "core/common/lifetime_guard.h"
#include "features/upload/data/block_preparation.h"
#include "features/upload/domain/upload_repository.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <optional>

namespace korvane {

class BlockUploadDatasource;
class FilesRepository;

// Uploads a file as content-defined blocks named by their SHA-256: asks the service
// which blocks it lacks (1,000 hashes per question), sends only those, one at a time in
// file order, then has it assemble the file from the ordered hashes. Cutting and hashing
// run on one worker thread of its own; every block sent is read again and checked
// against the hash it was listed under.
//
// The finalize call has no conflict mode: the service alone decides what becomes of an
// item already under the name. So that "keep both" never ends in a replaced file, the
// conflict mode "rename" is settled here: just before the finalize call the parent is
// listed and the first free name of "name (1)", "name (2)"... is sent instead.
class BlockUploadStrategy {
public:
    static constexpr int kCheckBatchSize = 1000;
    // The SHA-256 of no bytes: the one block of an empty file.
    static inline const QString kEmptyBlockHash
        = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    static inline const QString renameMode = QStringLiteral("rename");
    // The names of a folder's children; fails as the service does.
    using ChildNames = std::function<QCoro::Task<QSet<QString>>(QString driveId, QString parentId)>;

    // Without a way to list names, an upload in the mode "rename" fails rather than risk
    // the service replacing the item under the name.
    explicit BlockUploadStrategy(BlockUploadDatasource& datasource, ChildNames childNames = {});
    ~BlockUploadStrategy();

    // Every child's name, page by page (200 a page, at most 500 pages).
    static QCoro::Task<QSet<QString>> childNamesOf(FilesRepository& files, QString driveId, QString parentId);

    // The created item's id.
    QCoro::Task<QString> upload(QString driveId, QString localPath, QString mimeType, QString name,
        UploadProgress progress, QString parentId, std::optional<QString> onConflict = std::nullopt,
        UploadCancellation cancellation = {});

private:
    QCoro::Task<PreparedFile> prepareOnWorker(QString localPath, UploadCancellation cancellation);
    QCoro::Task<QByteArray> readOnWorker(
        QString localPath, PreparedBlock block, FileFingerprint fingerprint, UploadCancellation cancellation);

    BlockUploadDatasource& m_datasource;
    ChildNames m_childNames;
    QThreadPool m_worker;
    LifetimeGuard m_guard;
};

} // namespace korvane
