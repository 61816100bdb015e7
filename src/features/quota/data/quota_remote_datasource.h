#pragma once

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

    // One of three payload shapes: flat, organization ("tenant" object), or no tenant
    // quota at all.
    static QuotaSummary summaryFromJson(const QJsonObject& payload);

private:
    HttpClient& m_client;
};

} // namespace korvane
