/*
 * Maps a local path to an item id, and an item id to a local file with its content. materialize()
 * tries the cached file first, then looks the item up and hands it to download(), which queues the
 * request and waits for its outcome. Exceptions end in a debug log and an empty result. Parameters
 * are taken by value because a coroutine may outlive the caller's arguments once it suspends.
 */
#include "features/files_on_demand/application/on_demand_mirror_resolvers.h"

#include "data_engine/download_enqueuer.h"
#include "features/files_on_demand/application/download_outcome_waiter.h"

#include <QCoroSignal>
#include <QLoggingCategory>

namespace korvane {

namespace {
Q_LOGGING_CATEGORY(lcOnDemand, "korvane.files_on_demand")
} // namespace

OnDemandMirrorResolvers::OnDemandMirrorResolvers(ActiveDriveId activeDriveId, JournalLookup journal, ItemLookup items,
    DownloadEnqueuer& enqueuer, DownloadManager& downloads, std::chrono::milliseconds waitLimit)
    : m_activeDriveId(std::move(activeDriveId))
    , m_journal(std::move(journal))
    , m_items(std::move(items))
    , m_enqueuer(enqueuer)
    , m_downloads(downloads)
    , m_waitLimit(waitLimit)
{
}

QCoro::Task<std::optional<QString>> OnDemandMirrorResolvers::resolveItemId(QString localPath)
{
    try {
        const std::optional<QString> driveId = m_activeDriveId();
        // Without an active drive there is no journal to search.
        if (!driveId)
            co_return std::nullopt;
        const std::optional<QString> itemId = co_await m_journal(*driveId, localPath);
        co_return itemId;
    } catch (const std::exception& error) {
        qCDebug(lcOnDemand) << "chemin non resolu:" << error.what();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> OnDemandMirrorResolvers::materialize(QString itemId)
{
    try {
        const std::optional<QString> cached = co_await m_enqueuer.cachedPath(itemId);
        if (cached)
            co_return cached;
        const std::optional<DriveItem> item = co_await m_items(itemId);
        if (!item)
            co_return std::nullopt;
        // Awaited inside the try block, so what download() throws is caught here.
        const std::optional<QString> downloaded = co_await download(*item);
        co_return downloaded;
    } catch (const std::exception& error) {
        qCDebug(lcOnDemand) << "contenu non materialise:" << error.what();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> OnDemandMirrorResolvers::download(DriveItem item)
{
    // Listening before the request is queued, so that no outcome can slip by.
    DownloadOutcomeWaiter waiter(m_downloads, item.id, m_waitLimit);
    DownloadRequest request {
        .driveId = item.driveId, .itemId = item.id, .fileName = item.name, .totalBytes = item.size
    };
    const QString taskId = co_await m_enqueuer.enqueue(std::move(request));
    Q_UNUSED(taskId);
    waiter.arm();
    // A signal emitted before the wait begins would not wake it, so the state is checked first.
    if (!waiter.isSettled())
        co_await qCoro(&waiter, &DownloadOutcomeWaiter::settled);
    // Failure, cancellation and timeout all give no path; a timeout does not cancel the download
    // from here.
    if (!waiter.succeeded())
        co_return std::nullopt;
    // The waiter reports only success, so the path is asked of the enqueuer again.
    const std::optional<QString> path = co_await m_enqueuer.cachedPath(item.id);
    co_return path;
}

} // namespace korvane
