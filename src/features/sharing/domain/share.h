#pragma once

#include "features/sharing/domain/share_permission.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace korvane {

// One principal of a share.
struct ShareRecipientInfo {
    SharePrincipalType principalType = SharePrincipalType::unknown;
    QString principalId;
    std::optional<QString> name;
    std::optional<QDateTime> acceptedAt;

    // The name when it is not empty, else the principal id.
    QString label() const;

    // Throws json::JsonFormatError for a member of the wrong kind.
    static ShareRecipientInfo fromJson(const QJsonObject& object);

    bool operator==(const ShareRecipientInfo&) const = default;
};

// One access to an item. What it says about its principal comes from its first
// recipient, the primary one.
struct Share {
    QString id;
    QString itemId;
    QList<ShareRecipientInfo> recipients;
    SharePermission permission = SharePermission::view;
    bool inheritance = true;
    std::optional<SharePreset> preset;
    QSet<AtomicPermission> permissions;
    std::optional<QString> note;
    bool disableDownload = false;
    std::optional<bool> active; // the service's explicit flag, when it sent one
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> revokedAt;

    SharePrincipalType principalType() const;
    QString principalId() const;
    QString principalName() const;
    // A first recipient of a known kind with an id: one the lists can show and act on.
    bool hasResolvableRecipient() const;
    // The explicit flag when sent; else not revoked and not expired at `now`.
    bool isActive(const QDateTime& now) const;

    // Throws json::JsonFormatError for a member of the wrong kind, so that a mistyped
    // share is refused as a whole.
    static Share fromJson(const QJsonObject& object);

    bool operator==(const Share&) const = default;
};

} // namespace korvane
