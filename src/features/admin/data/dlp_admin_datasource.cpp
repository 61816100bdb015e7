#include "features/admin/data/dlp_admin_datasource.h"

#include "core/network/failure_mapper.h"
#include "core/network/http_client.h"
#include "core/network/http_error.h"
#include "core/network/http_response.h"
#include "core/network/request_body.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrlQuery>

#include <utility>

namespace korvane {

namespace {

const QString kDlpRules = QStringLiteral("/api/v1/tenant/dlp/rules");
const QString kDlpFindings = QStringLiteral("/api/v1/tenant/dlp/findings");

QCoro::Task<HttpResponse> dlpWrap(QCoro::Task<HttpResponse> request)
{
    try {
        HttpResponse response = co_await std::move(request);
        co_return response;
    } catch (const HttpClientError& error) {
        mapDioExceptionToFailure(error).raise();
    }
}

// The "data" list of the body; anything else reads as no entry. Entries that are no
// object are skipped.
QList<QJsonObject> dlpEntries(const HttpResponse& response)
{
    const QJsonObject body = response.data.isObject() ? response.data.toObject() : QJsonObject();
    const QJsonValue data = body.value(u"data");
    QList<QJsonObject> entries;
    if (!data.isArray())
        return entries;
    for (const QJsonValue& element : data.toArray()) {
        if (element.isObject())
            entries.append(element.toObject());
    }
    return entries;
}

QString dlpRulePath(const QString& code)
{
    return kDlpRules + u'/' + ApiRoutes::segment(code);
}

} // namespace

DlpAdminDatasource::DlpAdminDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<QList<DlpRule>> DlpAdminDatasource::listRules()
{
    QCoro::Task<HttpResponse> exchange = m_client.get(kDlpRules);
    const HttpResponse response = co_await dlpWrap(std::move(exchange));
    QList<DlpRule> rules;
    for (const QJsonObject& entry : dlpEntries(response))
        rules.append(DlpRule::fromJson(entry));
    co_return rules;
}

QCoro::Task<> DlpAdminDatasource::disableRule(QString code)
{
    const QString path = dlpRulePath(code) + QStringLiteral("/disable");
    QCoro::Task<HttpResponse> exchange = m_client.post(path);
    co_await dlpWrap(std::move(exchange));
}

QCoro::Task<> DlpAdminDatasource::deleteRule(QString code)
{
    const QString path = dlpRulePath(code);
    QCoro::Task<HttpResponse> exchange = m_client.del(path);
    co_await dlpWrap(std::move(exchange));
}

QCoro::Task<QList<DlpFinding>> DlpAdminDatasource::listFindings(std::optional<QString> severity)
{
    QUrlQuery query;
    if (severity)
        query.addQueryItem(QStringLiteral("severity"), *severity);
    query.addQueryItem(QStringLiteral("status"), QStringLiteral("OPEN"));
    QCoro::Task<HttpResponse> exchange = m_client.get(kDlpFindings, query);
    const HttpResponse response = co_await dlpWrap(std::move(exchange));
    const QDateTime readAt = QDateTime::currentDateTime();
    QList<DlpFinding> findings;
    for (const QJsonObject& entry : dlpEntries(response))
        findings.append(DlpFinding::fromJson(entry, readAt));
    co_return findings;
}

QCoro::Task<> DlpAdminDatasource::dismissFinding(QString id)
{
    const QString path = kDlpFindings + u'/' + ApiRoutes::segment(id);
    const QJsonObject body { { QStringLiteral("status"), QStringLiteral("DISMISSED") } };
    QCoro::Task<HttpResponse> exchange = m_client.patch(path, RequestBody::json(body));
    co_await dlpWrap(std::move(exchange));
}

} // namespace korvane
