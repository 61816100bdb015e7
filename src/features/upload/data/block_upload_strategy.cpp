/*
 * Runs a block upload from the local file to the created item's id. A worker thread cuts and
 * hashes the file, the datasource is asked which hashes are missing, those blocks are read again
 * and posted one by one, and the finalize call lists the hashes of the whole file. The fingerprint
 * taken during preparation ties the steps together: block reads receive it, and it is compared
 * once more before finalizing. Cancellation and the strategy's own lifetime are tested again after
 * the waits, since both can change while the coroutine is suspended.
 */
#include "features/upload/data/block_upload_strategy.h"

#include "features/upload/data/block_upload_datasource.h"
#include "features/upload/domain/file_changed_error.h"
#include "features/upload/domain/upload_canceled_error.h"
#include "core/common/numbered_name.h"
#include "shared_models/children_result.h"
#include "shared_models/drive_item.h"
#include "shared_models/files_repository.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace korvane {

namespace {

// What a job of the worker thread hands back: QFuture carries only its own exception
// type, so errors travel as values.
template <typename T> struct BlockJobOutcome {
    // Just one of the two is set after a job: the value when it returned, the error when it threw.
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T, typename Job> BlockJobOutcome<T> runBlockJob(Job job)
{
    BlockJobOutcome<T> outcome;
    try {
        outcome.value.emplace(job());
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

void throwIfCanceled(const UploadCancellation& cancellation)
{
    if (cancellation.isCancelled())
        throw UploadCanceledError();
}

} // namespace

BlockUploadStrategy::BlockUploadStrategy(BlockUploadDatasource& datasource, ChildNames childNames)
    : m_datasource(datasource)
    , m_childNames(std::move(childNames))
{
    // One thread: blocks are prepared one file at a time.
    m_worker.setMaxThreadCount(1);
}

BlockUploadStrategy::~BlockUploadStrategy()
{
    // Blocks the destroying thread until the worker has finished its jobs. An upload still
    // suspended then finds out through its lifetime watch.
    m_worker.waitForDone();
}

// Pages are counted from 1. The walk ends at a page that announces no more or is empty, and in any
// case after 500 pages of 200, which is 100,000 names. It uses no member, so it can serve as a
// ChildNames source without a strategy; the repository must outlive the task.
QCoro::Task<QSet<QString>> BlockUploadStrategy::childNamesOf(FilesRepository& files, QString driveId, QString parentId)
{
    constexpr int pageSize = 200;
    constexpr int maxPages = 500;
    QSet<QString> names;
    for (int page = 1; page <= maxPages; ++page) {
        const ChildrenResult result = co_await files.listChildren(driveId, parentId, pageSize, page);
        for (const DriveItem& item : result.items)
            names.insert(item.name);
        if (!result.hasMore || result.items.isEmpty())
            break;
    }
    co_return names;
}

QCoro::Task<PreparedFile> BlockUploadStrategy::prepareOnWorker(QString localPath, UploadCancellation cancellation)
{
    std::shared_ptr<const std::atomic<bool>> cancelled = cancellation.flag();
    // The job captures copies and the shared flag, never this, so it stays valid whatever happens
    // to the waiting coroutine. The flag lets the caller's cancellation reach the worker thread.
    QFuture<BlockJobOutcome<PreparedFile>> job = QtConcurrent::run(&m_worker, [localPath, cancelled] {
        return runBlockJob<PreparedFile>([&] { return prepareFileBlocks(localPath, *cancelled); });
    });
    BlockJobOutcome<PreparedFile> outcome = co_await job;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    // Without an error the value is present, so it can be moved out unchecked.
    co_return std::move(*outcome.value);
}

QCoro::Task<QByteArray> BlockUploadStrategy::readOnWorker(
    QString localPath, PreparedBlock block, FileFingerprint fingerprint, UploadCancellation cancellation)
{
    std::shared_ptr<const std::atomic<bool>> cancelled = cancellation.flag();
    QFuture<BlockJobOutcome<QByteArray>> job = QtConcurrent::run(&m_worker, [localPath, block, fingerprint, cancelled] {
        return runBlockJob<QByteArray>([&] { return readVerifiedBlock(localPath, block, fingerprint, *cancelled); });
    });
    BlockJobOutcome<QByteArray> outcome = co_await job;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

QCoro::Task<QString> BlockUploadStrategy::upload(QString driveId, QString localPath, QString mimeType, QString name,
    UploadProgress progress, QString parentId, std::optional<QString> onConflict, UploadCancellation cancellation)
{
    // The watch lives in the coroutine frame and can be tested even when the strategy is gone.
    // Test it after a wait and before using a member again.
    const LifetimeGuard::Watch alive = m_guard.watch();
    const bool keepBoth = onConflict == renameMode;
    // Checked before any file or network work, so a "rename" that cannot be settled costs nothing.
    if (keepBoth && !m_childNames)
        throw std::runtime_error("Aucun nom libre n'a pu être choisi pour garder les deux fichiers.");
    PreparedFile prepared = co_await prepareOnWorker(localPath, cancellation);
    if (!alive)
        throw UploadCanceledError();
    throwIfCanceled(cancellation);
    const qint64 total = prepared.fingerprint.size;
    // An empty file gives no blocks. One block of length 0 is added so that the finalize call
    // still has a hash to list.
    if (prepared.blocks.empty())
        prepared.blocks.push_back(PreparedBlock { 0, 0, kEmptyBlockHash.toLatin1() });

    // For blocks with hashes A, B, A the ordered list keeps A, B, A, which rebuilds the file,
    // while the distinct list holds A, B, so a repeated block is asked about and sent once.
    QStringList orderedHashes;
    QStringList distinctHashes;
    QHash<QString, PreparedBlock> firstBlockOf;
    for (const PreparedBlock& block : prepared.blocks) {
        const QString hash = QString::fromLatin1(block.sha256);
        orderedHashes.append(hash);
        if (!firstBlockOf.contains(hash)) {
            firstBlockOf.insert(hash, block);
            distinctHashes.append(hash);
        }
    }

    QSet<QString> missing;
    // 2,500 distinct hashes make batches of 1,000, 1,000 and 500; mid() stops at the end of the
    // list.
    for (qsizetype from = 0; from < distinctHashes.size(); from += kCheckBatchSize) {
        const QStringList batch = distinctHashes.mid(from, kCheckBatchSize);
        const QStringList lacking = co_await m_datasource.checkMissing(batch);
        if (!alive)
            throw UploadCanceledError();
        throwIfCanceled(cancellation);
        for (const QString& hash : lacking)
            missing.insert(hash);
    }

    if (progress)
        progress(0, total);
    QSet<QString> sent;
    qint64 done = 0;
    for (const PreparedBlock& block : prepared.blocks) {
        const QString hash = QString::fromLatin1(block.sha256);
        if (missing.contains(hash) && !sent.contains(hash)) {
            const auto firstBlock = firstBlockOf.value(hash);
            QByteArray bytes = co_await readOnWorker(localPath, firstBlock, prepared.fingerprint, cancellation);
            if (!alive)
                throw UploadCanceledError();
            throwIfCanceled(cancellation);
            // The token is fetched for this one request, so that a cancellation can also reach a
            // block being sent.
            const auto token = cancellation.token();
            co_await m_datasource.putBlock(hash, std::move(bytes), token);
            if (!alive)
                throw UploadCanceledError();
            throwIfCanceled(cancellation);
            sent.insert(hash);
        }
        // Blocks the service already has count as done too. With lengths 4, 4 and 2 the progress
        // is 4, 8 and 10 of 10 even if only the second is sent.
        done += block.length;
        if (progress)
            progress(std::clamp<qint64>(done, 0, total), total);
    }
    if (progress)
        progress(total, total);
    // The service is about to assemble the version the blocks were listed from.
    if (FileFingerprint::of(localPath) != prepared.fingerprint)
        throw FileChangedError();
    QString finalName = name;
    if (keepBoth) {
        // Listed as late as possible: the name must still be free when the service
        // assembles the file.
        const QSet<QString> taken = co_await m_childNames(driveId, parentId);
        if (!alive)
            throw UploadCanceledError();
        throwIfCanceled(cancellation);
        finalName = firstFreeName(name, taken);
    }
    // The repeated hashes go along, in file order. Cancellation is not tested afterwards: once the
    // service has answered, the item exists and its id is returned.
    const QString itemId
        = co_await m_datasource.finalizeBlocks(driveId, mimeType, finalName, orderedHashes, parentId, total);
    co_return itemId;
}

} // namespace korvane
