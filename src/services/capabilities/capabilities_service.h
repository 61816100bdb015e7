#pragma once

#include "core/common/lifetime_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

namespace korvane {

class Clock;
class HttpClient;
struct HttpResponse;

// The capabilities the server announces (GET ApiRoutes::capabilities()), held in memory for
// the cache lifetime and revalidated with the entity tag. A request that fails never
// fails its caller: the last known capabilities, or none, are given instead.
class CapabilitiesService {
public:
    static constexpr std::chrono::seconds kDefaultCacheLifetime { 300 };
    static constexpr std::chrono::seconds kPhaseTimeout { 3 };
    // Twice the phase time-out: the whole request, whatever stage it is in.
    static constexpr std::chrono::seconds kRequestDeadline { 6 };

    CapabilitiesService(
        HttpClient& client, const Clock& clock, std::chrono::milliseconds cacheLifetime = kDefaultCacheLifetime);

    // The "data" object of the last successful answer; none until one arrived.
    QCoro::Task<std::optional<QJsonObject>> sections();
    // "upload"."simplePathMaxBytes" truncated to an integer; none when absent, not a
    // number, or a number beyond the 64-bit range.
    QCoro::Task<std::optional<qint64>> uploadSimplePathMaxBytes();

private:
    bool isFresh() const;
    // A copy: QCoro 0.8 moves from an lvalue given to co_return, which would empty the
    // member.
    std::optional<QJsonObject> held() const;
    // Takes the answer in; throws for an answer that is not usable.
    std::optional<QJsonObject> accept(const HttpResponse& response);

    HttpClient& m_client;
    const Clock& m_clock;
    std::chrono::milliseconds m_cacheLifetime;
    std::optional<QJsonObject> m_capabilities;
    std::optional<QString> m_entityTag;
    std::optional<QDateTime> m_fetchedAt;
    LifetimeGuard m_guard;
};

} // namespace korvane
