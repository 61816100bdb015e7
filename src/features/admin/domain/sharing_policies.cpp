/*
 * Converts the sharing policies between JSON and a plain value type, and checks the expiry days
 * typed as text. Parsing fills in defaults for absent members and throws on wrong types; writing
 * emits only the editable rules. The with functions leave their object untouched and return a
 * changed copy, so an edited version can be compared with the stored one by operator==.
 */
#include "features/admin/domain/sharing_policies.h"

#include "core/common/json_reader.h"

#include <QJsonValue>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>

namespace korvane {

namespace {

// Absent or null: the fallback; any other type than a flag fails the parse.
bool policyFlag(const QJsonObject& json, QStringView key, bool fallback)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool())
        throw json::JsonFormatError(QStringLiteral("\"%1\" is not a flag").arg(key));
    return value.toBool();
}

} // namespace

SharingPolicies SharingPolicies::fromJson(const QJsonObject& json)
{
    SharingPolicies policies;
    policies.publicLinkEnforcePassword = policyFlag(json, u"publicLinkEnforcePassword", false);
    policies.publicLinkEnforceExpiry = policyFlag(json, u"publicLinkEnforceExpiry", false);
    const QJsonValue days = json.value(u"publicLinkDefaultExpiryDays");
    if (!days.isUndefined() && !days.isNull()) {
        const std::optional<qint64> whole = json::truncatedInt64(days);
        if (!whole)
            throw json::JsonFormatError(QStringLiteral("\"publicLinkDefaultExpiryDays\" is not a number"));
        // Clamped before narrowing so that a huge number cannot wrap: 3000000000 becomes
        // 2147483647. The limit kMaxDefaultExpiryDays is not applied here, so a parsed value may
        // lie outside the range accepted for typed text.
        policies.publicLinkDefaultExpiryDays = int(std::clamp<qint64>(*whole, INT_MIN, INT_MAX));
    }
    // These two fall back to true, as their member initializers do, while the two link flags above
    // fall back to false.
    policies.resharingAllowed = policyFlag(json, u"resharingAllowed", true);
    policies.tenantConfigured = policyFlag(json, u"tenantConfigured", true);
    return policies;
}

QByteArray SharingPolicies::toRequestJson() const
{
    // ordered_json keeps the order of insertion, whereas plain nlohmann::json would sort the keys,
    // so the order of these assignments is the order sent.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["publicLinkEnforcePassword"] = publicLinkEnforcePassword;
    body["publicLinkEnforceExpiry"] = publicLinkEnforceExpiry;
    body["publicLinkDefaultExpiryDays"] = publicLinkDefaultExpiryDays;
    body["resharingAllowed"] = resharingAllowed;
    return QByteArray::fromStdString(body.dump());
}

// Like the other with functions, it carries every other member over, tenantConfigured included.
SharingPolicies SharingPolicies::withEnforcePassword(bool value) const
{
    SharingPolicies copy = *this;
    copy.publicLinkEnforcePassword = value;
    return copy;
}

SharingPolicies SharingPolicies::withEnforceExpiry(bool value) const
{
    SharingPolicies copy = *this;
    copy.publicLinkEnforceExpiry = value;
    return copy;
}

SharingPolicies SharingPolicies::withDefaultExpiryDays(int value) const
{
    SharingPolicies copy = *this;
    copy.publicLinkDefaultExpiryDays = value;
    return copy;
}

SharingPolicies SharingPolicies::withResharingAllowed(bool value) const
{
    SharingPolicies copy = *this;
    copy.resharingAllowed = value;
    return copy;
}

// " 30 " gives 30, while "", "1.5", "-1" and "3651" give none. Zero is accepted, so a caller must
// test the optional itself and not the number in it.
std::optional<int> SharingPolicies::parseDefaultExpiryDays(const QString& text)
{
    bool ok = false;
    // The fixed base 10 reads "010" as 10 and refuses "0x1F".
    const int days = text.trimmed().toInt(&ok, 10);
    if (!ok || days < 0 || days > kMaxDefaultExpiryDays)
        return std::nullopt;
    return days;
}

} // namespace korvane
