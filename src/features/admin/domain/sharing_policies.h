#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace korvane {

// The organization's rules for new public links and shares.
struct SharingPolicies {
    static constexpr int kMaxDefaultExpiryDays = 3650;

    bool publicLinkEnforcePassword = false;
    bool publicLinkEnforceExpiry = false;
    int publicLinkDefaultExpiryDays = 0;
    bool resharingAllowed = true;
    // False: nothing saved yet, the values are the deployment's defaults. Read only.
    bool tenantConfigured = true;

    bool operator==(const SharingPolicies&) const = default;

    // Absent or null members take their defaults; a member of another JSON type is a
    // JsonFormatError.
    static SharingPolicies fromJson(const QJsonObject& json);
    // The four editable rules in the service's order; never "tenantConfigured".
    QByteArray toRequestJson() const;

    SharingPolicies withEnforcePassword(bool value) const;
    SharingPolicies withEnforceExpiry(bool value) const;
    SharingPolicies withDefaultExpiryDays(int value) const;
    SharingPolicies withResharingAllowed(bool value) const;

    // The trimmed text as a whole number of days from 0 to 3650; none otherwise.
    static std::optional<int> parseDefaultExpiryDays(const QString& text);
};

} // namespace korvane
