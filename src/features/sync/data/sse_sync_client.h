#pragma once

#include "features/sync/data/sse_subscription.h"

#include <memory>

namespace korvane {

class Clock;
class HttpClient;

// Opens change-stream subscriptions over the shared HTTP client: each event on a drive's
// stream says that something changed on the service, nothing more.
class SseSyncClient {
public:
    explicit SseSyncClient(HttpClient& http, const Clock& clock, SseSubscription::Scheduler scheduler = {});

    // One listener's stream; the first connection opens on the next turn of the event
    // loop, and dropping the subscription closes it.
    std::unique_ptr<SseSubscription> signals(const QString& driveId) const;

private:
    HttpClient& m_http;
    const Clock& m_clock;
    SseSubscription::Scheduler m_scheduler;
};

} // namespace korvane
