#pragma once

#include "features/sharing/domain/share_permission.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

// A search result that can receive a share.
struct Recipient {
    QString id;
    SharePrincipalType type = SharePrincipalType::unknown;
    QString displayName;
    QString email;
    QString username;
    std::optional<QString> avatarUrl;
    std::optional<qint64> memberCount;
    std::optional<QString> description;

    // The display name, else the e-mail.
    QString shownName() const { return displayName.isEmpty() ? email : displayName; }

    // Throws json::JsonFormatError for a member of the wrong kind.
    static Recipient fromJson(const QJsonObject& object);

    bool operator==(const Recipient&) const = default;
};

} // namespace korvane
