#pragma once

#include "features/sync/application/mirror_upload_queue.h"

namespace korvane {

class UploadQueueCubit;

// The mirror's new files go through the application's one upload queue, so that they
// show in the transfers panel and their completion maps them.
class UploadQueueMirrorSink final : public MirrorUploadQueue {
public:
    explicit UploadQueueMirrorSink(UploadQueueCubit& queue);

    QCoro::Task<> enqueue(
        QString driveId, QString localPath, QString parentId, QString overrideName, QString onConflict) override;
    QCoro::Task<QStringList> pendingLocalPaths(QString driveId) override;

private:
    UploadQueueCubit& m_queue;
};

} // namespace korvane
