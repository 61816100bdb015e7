/*
 * Passes download requests and cached-copy lookups straight on to a DownloadManager held by
 * reference, returning the manager's tasks without awaiting them, so the manager must outlive this
 * object.
 */
#include "features/pinning/application/download_manager_enqueuer.h"

#include "features/download/application/download_manager.h"

namespace korvane {

DownloadManagerEnqueuer::DownloadManagerEnqueuer(DownloadManager& manager)
    : m_manager(manager)
{
}

QCoro::Task<QString> DownloadManagerEnqueuer::enqueue(DownloadRequest request)
{
    return m_manager.enqueue(std::move(request));
}

QCoro::Task<std::optional<QString>> DownloadManagerEnqueuer::cachedPath(QString itemId)
{
    return m_manager.cachedPath(std::move(itemId));
}

} // namespace korvane
