#pragma once

#include "features/quotas/domain/group_quota.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace korvane {

// Bytes per unit of the administration pages' size fields.
inline constexpr qint64 kQuotaMo = qint64(1) << 20;
inline constexpr qint64 kQuotaGo = qint64(1) << 30;

// A JSON number with its fraction dropped; none when absent or null; a JsonFormatError
// for any other type.
std::optional<qint64> quotaWireInteger(const QJsonObject& json, QStringView key);
std::optional<double> quotaWireReal(const QJsonObject& json, QStringView key);

// The trimmed text as a whole number above 0 times the unit; none when it is not one
// or when the product leaves the signed 64-bit range.
std::optional<qint64> quotaSizeInBytes(const QString& text, qint64 unitBytes);

// The sum of the groups' quotas; none when it leaves the signed 64-bit range (which is
// then above any organization quota).
std::optional<qint64> groupQuotaSum(const QList<GroupQuota>& quotas);

} // namespace korvane
