#include "features/quota/data/quota_remote_datasource.h"

#include "core/common/json_reader.h"
#include "core/network/failure_mapper.h"
#include "core/network/http_client.h"
#include "core/network/http_error.h"
#include "core/network/http_response.h"
#include "shared_models/api_routes.h"

namespace korvane {

namespace {

const QString kSummaryPath = ApiRoutes::tenantQuotaSummary();

// A number with its fraction dropped; none when absent or null, an error for any other
// type.
std::optional<qint64> quotaNumber(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const std::optional<qint64> number = json::truncatedInt64(value);
    if (!number)
        throw json::JsonFormatError(QStringLiteral("\"%1\" is not a number").arg(key));
    return number;
}

double quotaFraction(const QJsonObject& object, QStringView key, double scale)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return QuotaSummary::kDefaultWarningThreshold;
    if (!value.isDouble())
        throw json::JsonFormatError(QStringLiteral("\"%1\" is not a number").arg(key));
    return value.toDouble() / scale;
}

} // namespace

QuotaRemoteDatasource::QuotaRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QuotaSummary QuotaRemoteDatasource::summaryFromJson(const QJsonObject& payload)
{
    const bool organization
        = payload.contains(u"tenant") || payload.contains(u"groups") || payload.contains(u"totalUsedBytes");
    if (!organization) {
        return QuotaSummary { quotaNumber(payload, u"usedBytes").value_or(0), quotaNumber(payload, u"quotaBytes"), true,
            quotaFraction(payload, u"warningThreshold", 1.0) };
    }
    const QJsonValue tenant = payload.value(u"tenant");
    if (tenant.isObject()) {
        const QJsonObject quota = tenant.toObject();
        return QuotaSummary { quotaNumber(quota, u"usedBytes").value_or(0), quotaNumber(quota, u"quotaBytes"), true,
            quotaFraction(quota, u"softCapPercent", 100.0) };
    }
    return QuotaSummary { quotaNumber(payload, u"totalUsedBytes").value_or(0), std::nullopt, false,
        QuotaSummary::kDefaultWarningThreshold };
}

QCoro::Task<QuotaSummary> QuotaRemoteDatasource::tenantSummary()
{
    std::optional<HttpResponse> answered;
    try {
        HttpResponse response = co_await m_client.get(kSummaryPath);
        answered = std::move(response);
    } catch (const HttpClientError& error) {
        throw mapDioExceptionToFailure(error);
    }
    const QJsonObject body = answered->data.isObject() ? answered->data.toObject() : QJsonObject();
    const QJsonValue data = body.value(u"data");
    co_return summaryFromJson(data.isObject() ? data.toObject() : body);
}

} // namespace korvane
