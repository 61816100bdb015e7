/*
 * Sends local files to the service in sessions of slices, in one request or through the block
 * strategy, and looks for uploads that already arrived. uploadChunks and uploadSmall first take a
 * fingerprint of the file, then build bodies that open the file lazily and share a SliceReadState
 * with the caller. When a request throws, that state decides which exception leaves. The id from
 * createSession is what uploadChunks, getReceivedBytes and cancel work on.
 */
#include "features/upload/data/upload_repository_impl.h"

#include "features/upload/data/block_upload_strategy.h"
#include "features/upload/data/file_slice_device.h"
#include "features/upload/data/upload_remote_datasource.h"
#include "features/upload/domain/file_changed_error.h"
#include "features/upload/domain/local_file_error.h"
#include "features/upload/domain/upload_canceled_error.h"
#include "shared_models/failure.h"

#include "core/common/file_hasher.h"

#include <algorithm>
#include <exception>

namespace korvane {

namespace {

// Turns a missing fingerprint into LocalFileError; both callers run it first, so no request starts
// for such a file.
FileFingerprint fingerprintOrThrow(const QString& path)
{
    const std::optional<FileFingerprint> fingerprint = FileFingerprint::of(path);
    if (!fingerprint)
        throw LocalFileError(path, QStringLiteral("fichier introuvable"));
    return *fingerprint;
}

// The factory captures its arguments by value because it may run after this function has returned.
// Each call makes a fresh device over the same range, while the state stays shared, so the caller
// can still read it once the body has been moved away.
UploadBody fileSliceBody(const QString& path, qint64 offset, qint64 length, const FileFingerprint& fingerprint,
    const std::shared_ptr<SliceReadState>& state)
{
    DeviceFactory open = [path, offset, length, fingerprint, state]() -> std::unique_ptr<QIODevice> {
        auto device = std::make_unique<FileSliceDevice>(path, offset, length, fingerprint, state);
        // A null device tells the user of the body that opening failed; the reason, if the device
        // recorded one, is in the shared state.
        if (!device->open(QIODevice::ReadOnly))
            return nullptr;
        return device;
    };
    return UploadBody { std::move(open), length };
}

// A request that failed because its file changed under it is told apart from one the
// network broke.
[[noreturn]] void rethrowSliceError(std::exception_ptr error, const SliceReadState& state)
{
    // The flag outranks the caught exception, whatever its type.
    if (state.fileChanged)
        throw FileChangedError();
    std::rethrow_exception(error);
}

} // namespace

UploadRepositoryImpl::UploadRepositoryImpl(UploadRemoteDatasource& remote, BlockUploadStrategy& blocks)
    : m_remote(remote)
    , m_blocks(blocks)
{
}

QCoro::Task<QString> UploadRepositoryImpl::createSession(
    QString driveId, QString name, std::optional<QString> onConflict, QString parentId, qint64 totalSize)
{
    const UploadSessionDto session = co_await m_remote.createSession(driveId, name, onConflict, parentId, totalSize);
    co_return session.sessionId;
}

QCoro::Task<qint64> UploadRepositoryImpl::getReceivedBytes(QString sessionId)
{
    const qint64 received = co_await m_remote.getReceivedBytes(sessionId);
    co_return received;
}

QCoro::Task<std::optional<QString>> UploadRepositoryImpl::uploadChunks(QString localPath, UploadProgress progress,
    QString sessionId, qint64 startOffset, qint64 totalSize, UploadCancellation cancellation)
{
    // Taken once per call, so every slice is held to the same version of the file.
    const FileFingerprint fingerprint = fingerprintOrThrow(localPath);
    // The session was opened for totalSize bytes; a file of another size is another file.
    if (fingerprint.size != totalSize)
        throw FileChangedError();
    qint64 first = startOffset;
    int stalled = 0;
    while (first < totalSize) {
        if (cancellation.isCancelled())
            throw UploadCanceledError();
        // The last slice is shorter: with totalSize 2,500,000 and a start at 0, the slices cover
        // bytes 0-1048575, 1048576-2097151 and 2097152-2499999, the last one 402,848 bytes long.
        const qint64 length = std::min(kSliceSize, totalSize - first);
        const qint64 last = first + length - 1;
        // A new state for each slice, so the flag read after a failure concerns that request
        // alone.
        auto state = std::make_shared<SliceReadState>();
        UploadBody slice = fileSliceBody(localPath, first, length, fingerprint, state);
        std::optional<ChunkUploadResult> answer;
        std::exception_ptr error;
        try {
            const auto token = cancellation.token();
            ChunkUploadResult result
                = co_await m_remote.putChunk(std::move(slice), last, sessionId, first, totalSize, token);
            answer = result;
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            rethrowSliceError(error, *state);

        const qint64 received = answer->bytesReceived;
        // The count may be anything from 0 to the end of this slice. After bytes 0-1048575,
        // 1048576 is the most the service can hold; a larger count would make the loop skip bytes
        // that were never sent.
        if (received < 0 || received > last + 1) {
            throw ServerFailure(QStringLiteral("Session d'envoi incoherente : %1 octets annonces recus, %2 envoyes")
                                    .arg(received)
                                    .arg(last + 1));
        }
        // A count equal to or below first is accepted but counts as a stall, and real progress
        // resets the counter. With first at 1048576, three answers of 1048576 in a row give 1, 2,
        // 3 and end the upload.
        stalled = received > first ? 0 : stalled + 1;
        if (stalled >= kMaxStalledSlices)
            throw ServerFailure(QStringLiteral("Session d'envoi bloquee a l'octet %1").arg(received));
        // This can move backwards, in which case the next slice resends from there and the
        // reported progress drops too.
        first = received;
        if (progress)
            progress(first, totalSize);
        if (answer->completed)
            co_return answer->itemId;
    }
    // Reached when startOffset already covers totalSize, an empty file included, or when the
    // service holds all bytes without having announced completion. The caller then has no item id.
    co_return std::nullopt;
}

QCoro::Task<QString> UploadRepositoryImpl::uploadBlocks(QString driveId, QString localPath, QString mimeType,
    QString name, UploadProgress progress, QString parentId, std::optional<QString> onConflict,
    UploadCancellation cancellation)
{
    const QString itemId = co_await m_blocks.upload(
        driveId, localPath, mimeType, name, std::move(progress), parentId, onConflict, cancellation);
    co_return itemId;
}

QCoro::Task<QString> UploadRepositoryImpl::uploadSmall(QString driveId, QString localPath, QString contentType,
    QString name, std::optional<QString> onConflict, UploadProgress progress, QString parentId,
    UploadCancellation cancellation)
{
    const FileFingerprint fingerprint = fingerprintOrThrow(localPath);
    auto state = std::make_shared<SliceReadState>();
    // The whole file is one slice from offset 0, its length taken from the fingerprint so that
    // size and version agree.
    UploadBody file = fileSliceBody(localPath, 0, fingerprint.size, fingerprint, state);
    std::exception_ptr error;
    try {
        const auto token = cancellation.token();
        const QString itemId = co_await m_remote.uploadSmall(
            std::move(file), driveId, contentType, name, onConflict, std::move(progress), parentId, token);
        co_return itemId;
    } catch (...) {
        error = std::current_exception();
    }
    // Never returns, so the coroutine cannot run off its end without a value.
    rethrowSliceError(error, *state);
}

QCoro::Task<> UploadRepositoryImpl::cancel(QString sessionId)
{
    co_await m_remote.cancel(sessionId);
}

QCoro::Task<std::optional<QString>> UploadRepositoryImpl::findLanded(
    QString driveId, QString parentId, QString name, QString sha256)
{
    // Pages count from 1, so at most 50 * 200 = 10,000 children are requested; an empty result
    // means no match in the pages read, not in the whole folder.
    for (int page = 1; page <= kMaxLandedPages; ++page) {
        QCoro::Task<UploadedChildrenPage> listing = m_remote.listChildren(driveId, parentId, page, kLandedPageSize);
        const UploadedChildrenPage listed = co_await std::move(listing);
        for (const UploadedChild& child : listed.items) {
            // The name alone is not enough: a child without a hash is passed over, since it cannot
            // be shown to hold the same content.
            if (child.name == name && child.contentHash && FileHasher::sameSha256(*child.contentHash, sha256))
                co_return child.id;
        }
        // An empty page ends the search even if it announces more.
        if (!listed.hasMore || listed.items.isEmpty())
            break;
    }
    co_return std::nullopt;
}

} // namespace korvane
