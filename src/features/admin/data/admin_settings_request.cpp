/*
 * Sends the GET and PUT requests for JSON settings documents and returns the object found in the
 * answer, which leaves callers only the path to build and the result to parse. Path and body are
 * taken by value and so stay alive in the coroutine while it is suspended.
 */
#include "features/admin/data/admin_settings_request.h"

#include "services/network/http_client.h"
#include "services/network/request_body.h"
#include "shared_models/failure.h"

#include <QJsonValue>

namespace korvane::admin_settings {

namespace {

QJsonObject adminSettingsPayload(const HttpResponse& response)
{
    const QJsonObject body = response.data.isObject() ? response.data.toObject() : QJsonObject();
    const QJsonValue data = body.value(u"data");
    return data.isObject() ? data.toObject() : body;
}

} // namespace

QCoro::Task<QJsonObject> getPayload(HttpClient& client, QString path)
{
    QCoro::Task<HttpResponse> request = client.get(path);
    const HttpResponse response = co_await std::move(request);
    co_return adminSettingsPayload(response);
}

QCoro::Task<QJsonObject> putPayload(HttpClient& client, QString path, QByteArray jsonBody)
{
    // The body arrives as finished bytes because a QJsonObject sorts its keys and would lose the
    // given order.
    RequestBody body = RequestBody::bytes(std::move(jsonBody), QByteArrayLiteral("application/json"));
    QCoro::Task<HttpResponse> request = client.put(path, std::move(body));
    const HttpResponse response = co_await std::move(request);
    co_return adminSettingsPayload(response);
}

} // namespace korvane::admin_settings
