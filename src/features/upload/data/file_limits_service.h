#pragma once

#include "core/common/lifetime_guard.h"
#include "features/upload/domain/file_size_limits.h"

#include <QCoroTask>
#include <QDateTime>
#include <chrono>
#include <optional>

namespace korvane {

class Clock;
class HttpClient;

// The organization's per-category size caps (GET ApiRoutes::fileLimits()), cached for the
// cache lifetime. Never fails: when the service cannot be asked, the last limits known
// (of any age) or none are given, and the queue then lets the server decide.
class FileLimitsService {
public:
    static constexpr std::chrono::seconds kDefaultCacheLifetime { 300 };
    static constexpr std::chrono::seconds kPhaseTimeout { 3 };
    static constexpr std::chrono::seconds kRequestDeadline { 6 };

    FileLimitsService(
        HttpClient& client, const Clock& clock, std::chrono::milliseconds cacheLifetime = kDefaultCacheLifetime);

    QCoro::Task<std::optional<FileSizeLimits>> get();

private:
    bool isFresh() const;

    HttpClient& m_client;
    const Clock& m_clock;
    std::chrono::milliseconds m_cacheLifetime;
    std::optional<FileSizeLimits> m_limits;
    std::optional<QDateTime> m_readAt;
    LifetimeGuard m_guard;
};

} // namespace korvane
