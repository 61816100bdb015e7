#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The records of one item's comments, tags, lock and stored versions.
namespace korvane {

struct FileComment {
    QString id;
    QString itemId;
    std::optional<QString> parentCommentId; // kept; the thread is shown flat
    QString authorUserId;
    std::optional<QString> message;
    bool edited = false;
    bool deleted = false;
    QDateTime createdAt;
    bool operator==(const FileComment&) const = default;

    // Only the author may change a comment, and never once deleted; without a signed-in
    // user nobody may.
    bool isEditableBy(const std::optional<QString>& userId) const
    {
        return !deleted && userId.has_value() && !userId->isEmpty() && *userId == authorUserId;
    }
};

// Compared by name only: the colour the service may send is not kept.
struct FileTag {
    QString name;
    bool operator==(const FileTag& other) const { return name == other.name; }
};

struct FileLock {
    QString token;
    QString itemId;
    QString ownerUserId;
    QString scope = QStringLiteral("EXCLUSIVE");
    QString type = QStringLiteral("WRITE");
    QString depth = QStringLiteral("0");
    qint64 timeoutSeconds = 0;
    std::optional<QDateTime> createdAt; // local time
    std::optional<QDateTime> expiresAt; // local time
    bool operator==(const FileLock&) const = default;

    // Without a signed-in user no lock is anyone's own.
    bool isOwnedBy(const std::optional<QString>& userId) const { return userId.has_value() && *userId == ownerUserId; }
};

struct FileVersion {
    qint64 versionNumber = 1;
    qint64 sizeBytes = 0;
    QDateTime createdAt;
    std::optional<QString> createdBy;
    std::optional<QString> contentHash;
    bool pinned = false;
    bool operator==(const FileVersion&) const = default;
};

} // namespace korvane
