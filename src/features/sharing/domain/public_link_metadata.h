#pragma once

#include "features/sharing/domain/public_link_state.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

// What the link's owner allows, when the service sends the `permissions` object.
struct PublicLinkPermissions {
    bool canView = true;
    bool canDownload = false;
    bool canCreate = false;
    bool canComment = false;
    bool canEdit = false;
    bool canDelete = false;

    bool operator==(const PublicLinkPermissions&) const = default;
};

// What a visitor learns about a link before anything else.
struct PublicLinkMetadata {
    QString name = QStringLiteral("fichier");
    bool passwordRequired = false;
    bool isFolder = false;
    bool disableDownload = false;
    bool allowUpload = false;
    bool allowComment = false;
    std::optional<PublicLinkPermissions> permissions;
    std::optional<qint64> sizeBytes;
    std::optional<QString> mimeType;
    std::optional<QDateTime> expiresAt;
    std::optional<PublicLinkState> state;
    std::optional<QString> sharedBy;
    std::optional<QDateTime> sharedAt;

    bool isExpired(const QDateTime& nowUtc) const { return expiresAt && *expiresAt < nowUtc; }

    bool operator==(const PublicLinkMetadata&) const = default;
};

// The visitor's effective rights. The older flags count only when the metadata has no
// `permissions` object at all; once the object is there, a right it leaves out is off.
struct PublicLinkRights {
    bool download = false;
    bool create = false;
    bool comment = false;
    bool edit = false;
    bool remove = false;

    bool operator==(const PublicLinkRights&) const = default;
};

PublicLinkRights effectiveRights(const PublicLinkMetadata& metadata);

// The answer to a correct link password. The token lives only as long as the screen that
// obtained it; it is never stored, renewed or logged.
struct PublicLinkSession {
    QString sessionToken;
    std::optional<QDateTime> expiresAt;

    bool operator==(const PublicLinkSession&) const = default;
};

struct PublicFolderEntry {
    QString name;
    bool isFolder = false;
    std::optional<qint64> sizeBytes;
    std::optional<QString> mimeType;
    std::optional<QDateTime> modifiedAt;

    bool operator==(const PublicFolderEntry&) const = default;
};

struct PublicComment {
    QString authorName = QStringLiteral("Membre");
    QString message;
    std::optional<QDateTime> createdAt;

    bool operator==(const PublicComment&) const = default;
};

// The readers throw json::JsonFormatError for a member of the wrong JSON type.
PublicLinkMetadata publicLinkMetadataFromJson(const QJsonObject& object);
PublicLinkSession publicLinkSessionFromJson(const QJsonObject& object);
PublicFolderEntry publicFolderEntryFromJson(const QJsonObject& object);
PublicComment publicCommentFromJson(const QJsonObject& object);

} // namespace korvane
