/*
 * Turns the antivirus administration calls into HTTP exchanges. Each coroutine builds its route,
 * sends the request and awaits it; the two reads then unwrap the payload and hand it to the domain
 * type's own parser, while rescan and release end with the exchange and give no value. The client
 * is held by reference, so it must outlive the datasource.
 */
#include "features/admin/data/admin_antivirus_datasource.h"

#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace korvane {

namespace {

// "data" when that is an object, else the body (an empty body counts as an empty
// object).
QJsonObject antivirusPayload(const HttpResponse& response)
{
    const QJsonObject body = response.data.isObject() ? response.data.toObject() : QJsonObject();
    // A missing "data" is an undefined value and so no object: {"itemId":"a"} and
    // {"data":{"itemId":"a"}} give the same payload.
    const QJsonValue data = body.value(u"data");
    return data.isObject() ? data.toObject() : body;
}

} // namespace

AdminAntivirusDatasource::AdminAntivirusDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<AntivirusMetrics> AdminAntivirusDatasource::metrics()
{
    const QString path = ApiRoutes::adminAntivirusMetrics();
    QCoro::Task<HttpResponse> exchange = m_client.get(path);
    const HttpResponse response = co_await std::move(exchange);
    co_return AntivirusMetrics::fromJson(antivirusPayload(response));
}

QCoro::Task<ScanDetails> AdminAntivirusDatasource::details(QString itemId)
{
    const QString path = ApiRoutes::scanDetails(itemId);
    QCoro::Task<HttpResponse> exchange = m_client.get(path);
    const HttpResponse response = co_await std::move(exchange);
    co_return ScanDetails::fromJson(antivirusPayload(response));
}

QCoro::Task<> AdminAntivirusDatasource::rescan(QString itemId)
{
    const QString path = ApiRoutes::adminAntivirusRescan(itemId);
    QCoro::Task<HttpResponse> exchange = m_client.post(path);
    // Awaited although the answer is dropped, so that an error of the exchange reaches the caller.
    co_await std::move(exchange);
}

QCoro::Task<> AdminAntivirusDatasource::release(QString itemId)
{
    const QString path = ApiRoutes::adminAntivirusRelease(itemId);
    QCoro::Task<HttpResponse> exchange = m_client.post(path);
    co_await std::move(exchange);
}

} // namespace korvane
