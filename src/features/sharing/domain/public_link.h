#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

// The public link of an item, as its owner sees it.
struct PublicLink {
    QString token;
    std::optional<QString> url;
    bool requiresPassword = false;
    bool allowWatermark = false;
    qint64 downloadsCount = 0;
    bool allowComment = false;
    bool requireAuthentication = false;
    bool disableDownload = false;
    // The text the service sent, unchanged.
    std::optional<QString> permission;
    std::optional<qint64> maxDownloads;
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> revokedAt;

    // Not revoked, and its expiry (if any) strictly after now.
    bool isActive(const QDateTime& now) const;

    // Throws json::JsonFormatError when a member has the wrong kind of value.
    static PublicLink fromJson(const QJsonObject& object);

    bool operator==(const PublicLink&) const = default;
};

// Who can open an item without a share.
enum class GeneralAccessMode { restricted, publicLink, passwordLink };

GeneralAccessMode generalAccessModeOf(const std::optional<PublicLink>& link, const QDateTime& now);

} // namespace korvane
