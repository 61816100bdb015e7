#pragma once

#include "features/sync/application/mirror_upload_queue.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

namespace korvane::test {

// Takes the mirror's uploads and records them with the file's size at that moment, so
// a test can tell a file sent half written from one sent once complete.
class RecordingUploadQueue final : public MirrorUploadQueue {
public:
    struct Upload {
        QString driveId;
        QString localPath;
        QString parentId;
        QString overrideName;
        QString onConflict;
        qint64 sizeWhenQueued = 0;
    };

    QCoro::Task<> enqueue(
        QString driveId, QString localPath, QString parentId, QString overrideName, QString onConflict) override
    {
        const qint64 size = QFileInfo(localPath).size();
        uploads.append({ driveId, localPath, parentId, overrideName, onConflict, size });
        co_return;
    }

    // What the queue holds from an earlier run of the process, read in pendingReadTime.
    QCoro::Task<QStringList> pendingLocalPaths(QString) override
    {
        ++pendingReads;
        if (pendingReadTime.count() > 0)
            co_await QCoro::sleepFor(pendingReadTime);
        co_return pending;
    }

    QStringList names() const
    {
        QStringList all;
        for (const Upload& upload : uploads)
            all.append(upload.overrideName);
        return all;
    }

    QList<Upload> uploads;
    QStringList pending;
    std::chrono::milliseconds pendingReadTime { 0 };
    int pendingReads = 0;
};

} // namespace korvane::test
