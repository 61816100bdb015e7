#pragma once

#include <QCoroTask>
#include <QString>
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
};

} // namespace korvane
