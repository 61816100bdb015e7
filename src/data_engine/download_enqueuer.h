#pragma once

#include "data_engine/download_request.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

// What pinning and the files-on-demand resolvers need of the download manager.
class DownloadEnqueuer {
public:
    virtual ~DownloadEnqueuer() = default;
    // Queues the file (or puts the item's existing task back in the queue); completes
    // with the task id once the task is stored.
    virtual QCoro::Task<QString> enqueue(DownloadRequest request) = 0;
    // The path of a stored copy of the item's content ready for use, if any.
    virtual QCoro::Task<std::optional<QString>> cachedPath(QString itemId) = 0;
};

} // namespace korvane
