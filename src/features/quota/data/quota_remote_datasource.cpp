/*
 * Requests the tenant's quota summary and breakdown and turns their JSON into domain values. Both
 * requests go through payloadOf(), which unwraps the answer, and then through a static parser that
 * needs no client. Absent or null numbers fall back to defaults, while a member of the wrong type
 * throws and fails the whole request.
 */
#include "features/quota/data/quota_remote_datasource.h"

#include "core/common/json_reader.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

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
    // contains() tests presence only, so any of these keys rules out the flat shape even when its
    // value is null.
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
    // With no tenant object the used bytes are still reported, but `configured` is false, which
    // keeps QuotaGauge hidden.
    return QuotaSummary { quotaNumber(payload, u"totalUsedBytes").value_or(0), std::nullopt, false,
        QuotaSummary::kDefaultWarningThreshold };
}

QuotaBreakdown QuotaRemoteDatasource::breakdownFromJson(const QJsonObject& payload)
{
    QuotaBreakdown breakdown;
    const QJsonValue categories = payload.value(u"categories");
    if (categories.isArray()) {
        for (const QJsonValue& element : categories.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject entry = element.toObject();
            const QJsonValue category = entry.value(u"category");
            // An absent or null category passes: toString() then gives an empty text, which maps
            // to `unknown`.
            if (!category.isUndefined() && !category.isNull() && !category.isString())
                throw json::JsonFormatError(QStringLiteral("\"category\" is not a text"));
            breakdown.entries.append(QuotaBreakdownEntry { quotaBreakdownCategoryFromString(category.toString()),
                quotaNumber(entry, u"fileCount").value_or(0), quotaNumber(entry, u"totalSize").value_or(0) });
        }
    }
    // The totals come from the payload and are not summed from the entries, so skipped elements do
    // not lower them.
    breakdown.totalCount = quotaNumber(payload, u"totalCount").value_or(0);
    breakdown.totalSize = quotaNumber(payload, u"totalSize").value_or(0);
    return breakdown;
}

// The path is taken by value so that the coroutine frame owns it across the await.
QCoro::Task<QJsonObject> QuotaRemoteDatasource::payloadOf(QString path)
{
    const HttpResponse answered = co_await m_client.get(path);
    // A body that is not an object becomes an empty one, which the parsers read as zero use and no
    // quota.
    const QJsonObject body = answered.data.isObject() ? answered.data.toObject() : QJsonObject();
    const QJsonValue data = body.value(u"data");
    co_return data.isObject() ? data.toObject() : body;
}

QCoro::Task<QuotaSummary> QuotaRemoteDatasource::tenantSummary()
{
    const QJsonObject payload = co_await payloadOf(kSummaryPath);
    co_return summaryFromJson(payload);
}

QCoro::Task<QuotaBreakdown> QuotaRemoteDatasource::tenantBreakdown()
{
    const QString path = ApiRoutes::tenantQuotasBreakdown();
    const QJsonObject payload = co_await payloadOf(path);
    co_return breakdownFromJson(payload);
}

} // namespace korvane
