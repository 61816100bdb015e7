/*
 * Hands each caller a separate subscription and keeps no track of it; with an empty scheduler the
 * subscription uses its own timer.
 */
#include "features/sync/data/sse_sync_client.h"

namespace korvane {

SseSyncClient::SseSyncClient(HttpClient& http, const Clock& clock, SseSubscription::Scheduler scheduler)
    : m_http(http)
    , m_clock(clock)
    , m_scheduler(std::move(scheduler))
{
}

std::unique_ptr<SseSubscription> SseSyncClient::signals(const QString& driveId) const
{
    return std::make_unique<SseSubscription>(m_http, m_clock, m_scheduler, driveId);
}

} // namespace korvane
