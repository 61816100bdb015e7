#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

// The one thing the mirror asks of the upload queue: take a file of the sync folder.
// The queue announces the finished upload to the engine, which maps the file then.
class MirrorUploadQueue {
public:
    virtual ~MirrorUploadQueue() = default;

    // Completes once the upload is queued; throws when it cannot be.
    virtual QCoro::Task<> enqueue(
        QString driveId, QString localPath, QString parentId, QString overrideName, QString onConflict)
        = 0;

    // The local files of the drive the queue still holds to send, an earlier run's
    // included: a queue that keeps its tasks across restarts resumes them on its own, so
    // the mirror must not queue them a second time.
    virtual QCoro::Task<QStringList> pendingLocalPaths(QString driveId)
    {
        Q_UNUSED(driveId);
        co_return QStringList();
    }
};

} // namespace korvane
