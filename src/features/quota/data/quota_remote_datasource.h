#pragma once

#include "features/quota/domain/quota_breakdown.h"
#include "features/quota/domain/quota_summary.h"

#include <QCoroTask>
#include <QJsonObject>

namespace korvane {

class HttpClient;

// The tenant quota endpoint. Errors of the HTTP client arrive as Failures
// (mapDioExceptionToFailure); a payload member of the wrong type is a JsonFormatError.
class QuotaRemoteDatasource {
public:
    explicit QuotaRemoteDatasource(HttpClient& client);

    QCoro::Task<QuotaSummary> tenantSummary();
    QCoro::Task<QuotaBreakdown> tenantBreakdown();

    // One of three payload shapes: flat, organization ("tenant" object), or no tenant
    // quota at all.
    static QuotaSummary summaryFromJson(const QJsonObject& payload);
    // "categories" (objects only, in order), "totalCount" and "totalSize".
    static QuotaBreakdown breakdownFromJson(const QJsonObject& payload);

private:
    // The payload of a GET: "data" when that is an object, else the body.
    QCoro::Task<QJsonObject> payloadOf(QString path);

    HttpClient& m_client;
};

} // namespace korvane
