/*
 * Fetches the size limits over HTTP and keeps the last ones read together with their time. A fresh
 * copy is returned without a request; otherwise one is sent, and a failure is logged and answered
 * with the older copy.
 */
#include "features/upload/data/file_limits_service.h"
#include "core/common/uncaught_error.h"

#include "core/common/clock.h"
#include "core/common/json_reader.h"
#include "features/upload/data/upload_log.h"
#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

#include <exception>

namespace korvane {

namespace {

const QString kLimitsPath = ApiRoutes::fileLimits();

} // namespace

FileLimitsService::FileLimitsService(HttpClient& client, const Clock& clock, std::chrono::milliseconds cacheLifetime)
    : m_client(client)
    , m_clock(clock)
    , m_cacheLifetime(cacheLifetime)
{
}

bool FileLimitsService::isFresh() const
{
    // Limits read exactly one lifetime ago are already stale: with 300 seconds, an age of 299,999
    // ms is fresh and 300,000 ms is not.
    return m_limits && m_readAt && m_clock.nowMsecs() - m_readAt->toMSecsSinceEpoch() < qint64(m_cacheLifetime.count());
}

QCoro::Task<std::optional<FileSizeLimits>> FileLimitsService::get()
{
    if (isFresh())
        co_return m_limits;
    RequestOptions options;
    options.sendTimeout = kPhaseTimeout;
    options.receiveTimeout = kPhaseTimeout;
    options.deadline = kRequestDeadline;
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::exception_ptr error;
    try {
        QCoro::Task<HttpResponse> exchange = m_client.get(kLimitsPath, {}, std::move(options));
        const HttpResponse response = co_await std::move(exchange);
        // The members may be gone after the wait, so not even the old limits can be returned.
        if (!alive)
            co_return std::nullopt;
        const std::optional<QJsonObject> data = json::optObject(response.data.toObject(), u"data");
        // The read time stays as it was, so the next call asks again.
        if (!data)
            co_return m_limits;
        m_limits = FileSizeLimits::fromJson(*data);
        m_readAt = m_clock.nowUtc();
        co_return m_limits;
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive)
        co_return std::nullopt;
    qCWarning(lcFileLimits).noquote() << QStringLiteral("files/limits indisponible (validation UX sautee): ")
            + describeError(error);
    co_return m_limits;
}

} // namespace korvane
