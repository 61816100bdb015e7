/*
 * Forwards the mirror's uploads and its question about pending paths to the shared upload queue,
 * which is held by reference and must outlive this object.
 */
#include "app/root/upload_queue_mirror_sink.h"

#include "features/upload/application/upload_queue_cubit.h"

#include <optional>

namespace korvane {

UploadQueueMirrorSink::UploadQueueMirrorSink(UploadQueueCubit& queue)
    : m_queue(queue)
{
}

QCoro::Task<> UploadQueueMirrorSink::enqueue(
    QString driveId, QString localPath, QString parentId, QString overrideName, QString onConflict)
{
    // The queue takes the conflict choice before the name, the reverse of this method's
    // parameters. Both are QString optionals, so swapping them would still compile.
    std::optional<QString> conflictChoice(std::move(onConflict));
    std::optional<QString> name(std::move(overrideName));
    co_await m_queue.enqueueReplacingFailed(
        std::move(driveId), std::move(localPath), std::move(parentId), std::move(conflictChoice), std::move(name));
}

QCoro::Task<QStringList> UploadQueueMirrorSink::pendingLocalPaths(QString driveId)
{
    QCoro::Task<QStringList> reading = m_queue.pendingLocalPaths(std::move(driveId));
    const QStringList paths = co_await std::move(reading);
    co_return paths;
}

} // namespace korvane
