/*
 * Converts quota numbers from JSON and from typed text, and adds up group quotas. Absent values
 * and overflow come back as none, while a wrong JSON type throws.
 */
#include "features/quotas/domain/quota_units.h"

#include "core/common/json_reader.h"

#include <QJsonValue>

namespace korvane {

std::optional<qint64> quotaWireInteger(const QJsonObject& json, QStringView key)
{
    const QJsonValue value = json.value(key);
    // value() returns undefined for an absent key, so absent and null are treated alike.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const std::optional<qint64> number = json::truncatedInt64(value);
    if (!number)
        throw json::JsonFormatError(QStringLiteral("\"%1\" is not a number").arg(key));
    return number;
}

std::optional<double> quotaWireReal(const QJsonObject& json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw json::JsonFormatError(QStringLiteral("\"%1\" is not a number").arg(key));
    return value.toDouble();
}

std::optional<qint64> quotaSizeInBytes(const QString& text, qint64 unitBytes)
{
    bool ok = false;
    // toLongLong takes whole numbers only, so "1.5" and an empty text clear ok.
    const qint64 size = text.trimmed().toLongLong(&ok);
    if (!ok || size <= 0 || unitBytes <= 0)
        return std::nullopt;
    qint64 bytes = 0;
    // "5" in Go gives 5368709120 bytes; 2^33 Go would be 2^63, one past the maximum, and gives
    // none.
    if (qMulOverflow(size, unitBytes, &bytes))
        return std::nullopt;
    return bytes;
}

std::optional<qint64> groupQuotaSum(const QList<GroupQuota>& quotas)
{
    qint64 sum = 0;
    for (const GroupQuota& quota : quotas) {
        if (qAddOverflow(sum, quota.quotaBytes, &sum))
            return std::nullopt;
    }
    return sum;
}

} // namespace korvane
