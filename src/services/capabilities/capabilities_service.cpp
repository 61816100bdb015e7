/*
 * Fetches the server's capabilities and keeps the last object in memory, so that a failed request
 * still leaves callers with something to use. sections() returns the held object while it is
 * fresh; otherwise it sends a GET, conditional once an entity tag is known, and passes the answer
 * to accept(), which updates the object, the tag and the fetch time. An error from the request or
 * from accept() is logged and answered with what is held. uploadSimplePathMaxBytes() goes through
 * sections(), so it shares the same cache.
 */
#include "services/capabilities/capabilities_service.h"
#include "core/common/uncaught_error.h"

#include "core/common/clock.h"
#include "core/common/json_reader.h"
#include "services/capabilities/capabilities_log.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "services/network/request_options.h"
#include "shared_models/api_routes.h"

#include <QJsonValue>
#include <QStringList>
#include <exception>
#include <stdexcept>

namespace korvane {

namespace {

const QString kCapabilitiesPath = ApiRoutes::capabilities();

// Repeated "etag" headers reach us joined by commas; a comma inside quotes belongs to
// one entity tag.
bool holdsSeveralEntityTags(const QStringList& values)
{
    if (values.size() > 1)
        return true;
    if (values.isEmpty())
        return false;
    bool quoted = false;
    bool separated = false;
    // In "a,b" with its quotes the comma is inside one tag, so the result is false. In "a", "b"
    // the comma between the tags sets separated, and the letter b then gives true. A trailing
    // comma with nothing after it is still one tag.
    for (const QChar c : values.first()) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted)
            separated = true;
        else if (separated && !c.isSpace())
            return true;
    }
    return false;
}

} // namespace

CapabilitiesService::CapabilitiesService(
    HttpClient& client, const Clock& clock, std::chrono::milliseconds cacheLifetime)
    : m_client(client)
    , m_clock(clock)
    , m_cacheLifetime(cacheLifetime)
{
}

std::optional<QJsonObject> CapabilitiesService::held() const
{
    return m_capabilities;
}

bool CapabilitiesService::isFresh() const
{
    // The limit itself is stale: with the default 300 s, an age of 299999 ms is fresh and 300000
    // ms is not.
    return m_capabilities && m_fetchedAt
        && m_clock.nowMsecs() - m_fetchedAt->toMSecsSinceEpoch() < qint64(m_cacheLifetime.count());
}

QCoro::Task<std::optional<QJsonObject>> CapabilitiesService::sections()
{
    if (isFresh())
        co_return held();

    RequestOptions options;
    // A tag is stored only after an object has been, so a 304 answer to this header has an object
    // to return.
    if (m_entityTag)
        options.setHeader(QByteArrayLiteral("If-None-Match"), m_entityTag->toUtf8());
    options.sendTimeout = kPhaseTimeout;
    options.receiveTimeout = kPhaseTimeout;
    options.deadline = kRequestDeadline;

    const LifetimeGuard::Watch alive = m_guard.watch();
    std::exception_ptr error;
    std::optional<HttpResponse> response;
    try {
        const QueryParams noQuery;
        QCoro::Task<HttpResponse> fetching = m_client.get(kCapabilitiesPath, noQuery, std::move(options));
        HttpResponse received = co_await std::move(fetching);
        response.emplace(std::move(received));
    } catch (...) {
        // Kept instead of handled here, because logging and held() must wait until the lifetime
        // check below has passed.
        error = std::current_exception();
    }
    // The service may have been destroyed while the request was suspended; from here on members
    // are used, so this test has to come first.
    if (!alive)
        co_return std::nullopt;
    if (!error) {
        try {
            co_return accept(*response);
        } catch (...) {
            error = std::current_exception();
        }
    }
    qCWarning(lcCapabilities).noquote() << QStringLiteral("capabilities indisponibles (defauts conserves): ")
            + describeError(error);
    co_return held();
}

std::optional<QJsonObject> CapabilitiesService::accept(const HttpResponse& response)
{
    // Not modified: only the fetch time moves, which starts a new cache lifetime for the same
    // object and tag.
    if (response.status == 304) {
        m_fetchedAt = m_clock.nowUtc();
        return m_capabilities;
    }
    // An answer with no body, or below with no "data" object, leaves the fetch time as it was, so
    // it does not extend freshness and a stale cache is asked for again on the next call.
    if (response.data.isUndefined())
        return m_capabilities;
    if (!response.data.isObject())
        throw std::runtime_error("reponse inattendue : objet JSON attendu");
    const std::optional<QJsonObject> data = json::optObject(response.data.toObject(), u"data");
    if (!data)
        return m_capabilities;
    m_capabilities = *data;
    const QStringList entityTags = response.headers.value(QStringLiteral("etag"));
    if (holdsSeveralEntityTags(entityTags))
        throw std::runtime_error("en-tete etag a plusieurs valeurs");
    m_entityTag = response.header(u"etag");
    m_fetchedAt = m_clock.nowUtc();
    return m_capabilities;
}

QCoro::Task<std::optional<qint64>> CapabilitiesService::uploadSimplePathMaxBytes()
{
    const std::optional<QJsonObject> capabilities = co_await sections();
    if (!capabilities)
        co_return std::nullopt;
    const std::optional<QJsonObject> upload = json::optObject(*capabilities, u"upload");
    if (!upload)
        co_return std::nullopt;
    co_return json::optTruncatedInt64(*upload, u"simplePathMaxBytes");
}

} // namespace korvane
