/*
 * Turns the progress reports of one item, or a timeout, into a single settled() signal. Reports
 * count once arm() has been called, and the first ending wins.
 */
#include "features/files_on_demand/application/download_outcome_waiter.h"

#include "data_engine/download_progress.h"
#include "features/download/application/download_manager.h"

namespace korvane {

DownloadOutcomeWaiter::DownloadOutcomeWaiter(
    DownloadManager& downloads, QString itemId, std::chrono::milliseconds limit)
    : m_itemId(std::move(itemId))
{
    connect(&downloads, &DownloadManager::progress, this, &DownloadOutcomeWaiter::onProgress);
    m_limit.setSingleShot(true);
    m_limit.setInterval(limit);
    connect(&m_limit, &QTimer::timeout, this, [this] { settle(false); });
}

void DownloadOutcomeWaiter::arm()
{
    m_armed = true;
    // The limit runs from here and is not extended by later reports, so time spent queued or
    // paused counts too.
    m_limit.start();
}

void DownloadOutcomeWaiter::onProgress(const DownloadProgress& progress)
{
    if (!m_armed || progress.itemId != m_itemId)
        return;
    switch (progress.state) {
    case DownloadState::Done:
        settle(true);
        break;
    case DownloadState::Failed:
    case DownloadState::Canceled:
        settle(false);
        break;
    case DownloadState::Queued:
    case DownloadState::Running:
    case DownloadState::Paused:
        break;
    }
}

void DownloadOutcomeWaiter::settle(bool success)
{
    // A second ending changes nothing, so the first result stands.
    if (m_settled)
        return;
    m_settled = true;
    m_succeeded = success;
    m_limit.stop();
    // Emitted last, so that a listener already reads the final result from succeeded().
    Q_EMIT settled();
}

} // namespace korvane

#include "moc_download_outcome_waiter.cpp"
