#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

// One file to queue for upload, as UploadQueueCubit::enqueue takes it.
struct UploadRequest {
    QString driveId;
    QString localPath;
    QString parentId;
    std::optional<QString> onConflict = std::nullopt;
    std::optional<QString> overrideName = std::nullopt;
};

// Queues files in their order (UploadQueueCubit::enqueueAll's shape): for each, the
// error that kept it out of the queue, or none.
using EnqueueUploads = std::function<QCoro::Task<std::vector<std::exception_ptr>>(std::vector<UploadRequest>)>;

} // namespace korvane
