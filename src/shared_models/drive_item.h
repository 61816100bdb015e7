#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <optional>

namespace korvane {

enum class ItemKind { File, Folder };

// Antivirus state of an item.
enum class ScanStatus { Pending, Scanning, Clean, Infected, ScanFailed, Skipped };

// Data-loss-prevention state of an item.
enum class DlpStatus { Clean, Flagged, Blocked, Unknown };

// Local synchronisation state of an item.
enum class ItemSyncStatus { Synced, Pending, Error, Conflict, Unknown };

// One file or folder of a drive. A plain value: equal when every field is equal.
// Items read from the service carry syncStatus Unknown and localDirty false; items read
// from the local database carry shared false.
struct DriveItem {
    QString id;
    QString driveId;
    QString name;
    ItemKind kind = ItemKind::File;
    std::optional<QString> parentId; // absent for a drive's root
    qint64 size = 0;
    std::optional<QString> mimeType;
    std::optional<QDateTime> createdAt;
    QDateTime updatedAt;
    ScanStatus scanStatus = ScanStatus::Pending;
    DlpStatus dlpStatus = DlpStatus::Unknown;
    std::optional<QString> contentHash;
    qint64 currentVersion = 0;
    ItemSyncStatus syncStatus = ItemSyncStatus::Unknown;
    bool localDirty = false;
    bool shared = false;

    bool isFolder() const { return kind == ItemKind::Folder; }

    bool operator==(const DriveItem&) const = default;
};

} // namespace korvane

// Declared with the type: a test or a queued signal that names it first would otherwise
// fix its metatype before a later declaration could.
Q_DECLARE_METATYPE(korvane::DriveItem)
