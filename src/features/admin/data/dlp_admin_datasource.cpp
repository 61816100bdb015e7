/*
 * Lists, disables and deletes DLP rules, and lists and dismisses DLP findings over HTTP. The two
 * list calls share one path: dlpEntries picks the objects out of the answer, and each object goes
 * through the fromJson of its model. The calls that change something only await the exchange, so a
 * caller that wants the new state has to list again.
 */
#include "features/admin/data/dlp_admin_datasource.h"

#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "services/network/request_body.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace korvane {

namespace {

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

} // namespace

DlpAdminDatasource::DlpAdminDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<QList<DlpRule>> DlpAdminDatasource::listRules()
{
    const QString path = ApiRoutes::tenantDlpRules();
    QCoro::Task<HttpResponse> exchange = m_client.get(path);
    const HttpResponse response = co_await std::move(exchange);
    QList<DlpRule> rules;
    // An exception from fromJson leaves the coroutine, so one such entry fails the whole listing;
    // only entries that are no object are passed over.
    for (const QJsonObject& entry : dlpEntries(response))
        rules.append(DlpRule::fromJson(entry));
    co_return rules;
}

QCoro::Task<> DlpAdminDatasource::disableRule(QString code)
{
    const QString path = ApiRoutes::tenantDlpRuleDisable(code);
    QCoro::Task<HttpResponse> exchange = m_client.post(path);
    co_await std::move(exchange);
}

QCoro::Task<> DlpAdminDatasource::deleteRule(QString code)
{
    const QString path = ApiRoutes::tenantDlpRule(code);
    QCoro::Task<HttpResponse> exchange = m_client.del(path);
    co_await std::move(exchange);
}

QCoro::Task<QList<DlpFinding>> DlpAdminDatasource::listFindings(std::optional<QString> severity)
{
    QueryParams query;
    // Without a severity the parameter is left out altogether instead of being sent with an empty
    // value.
    if (severity)
        query.add(QStringLiteral("severity"), *severity);
    query.add(QStringLiteral("status"), QStringLiteral("OPEN"));
    const QString path = ApiRoutes::tenantDlpFindings();
    QCoro::Task<HttpResponse> exchange = m_client.get(path, query);
    const HttpResponse response = co_await std::move(exchange);
    // Taken once, after the answer has arrived, so that the undated findings of one answer all
    // carry the same moment.
    const QDateTime readAt = QDateTime::currentDateTime();
    QList<DlpFinding> findings;
    for (const QJsonObject& entry : dlpEntries(response))
        findings.append(DlpFinding::fromJson(entry, readAt));
    co_return findings;
}

QCoro::Task<> DlpAdminDatasource::dismissFinding(QString id)
{
    const QString path = ApiRoutes::tenantDlpFinding(id);
    // A dismissal is a change of status, not a deletion. listFindings asks for OPEN, so a finding
    // the service holds as DISMISSED no longer matches that query.
    const QJsonObject body { { QStringLiteral("status"), QStringLiteral("DISMISSED") } };
    QCoro::Task<HttpResponse> exchange = m_client.patch(path, RequestBody::json(body));
    co_await std::move(exchange);
}

} // namespace korvane
