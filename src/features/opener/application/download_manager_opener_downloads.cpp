/*
 * Gives the file opener its cache lookups, download requests and progress by forwarding them to
 * the download manager, which must outlive this object.
 */
#include "features/opener/application/download_manager_opener_downloads.h"

#include "features/download/application/download_manager.h"

namespace korvane {

DownloadManagerOpenerDownloads::DownloadManagerOpenerDownloads(DownloadManager& manager, QObject* parent)
    : OpenerDownloads(parent)
    , m_manager(manager)
{
    // Joined signal to signal, so listeners here receive the manager's progress with its arguments
    // unchanged.
    connect(&m_manager, &DownloadManager::progress, this, &OpenerDownloads::progress);
}

QCoro::Task<std::optional<QString>> DownloadManagerOpenerDownloads::cachedPath(
    QString itemId, std::optional<QString> expectedHash)
{
    return m_manager.cachedPath(std::move(itemId), std::move(expectedHash));
}

QCoro::Task<QString> DownloadManagerOpenerDownloads::enqueue(DownloadRequest request)
{
    return m_manager.enqueue(std::move(request));
}

} // namespace korvane

#include "moc_download_manager_opener_downloads.cpp"
