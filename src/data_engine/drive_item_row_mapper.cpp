#include "data_engine/drive_item_row_mapper.h"

namespace korvane {

ScanStatus DriveItemRowMapper::scanFromName(QStringView name)
{
    if (name == u"scanning")
        return ScanStatus::Scanning;
    if (name == u"clean")
        return ScanStatus::Clean;
    if (name == u"infected")
        return ScanStatus::Infected;
    if (name == u"scanFailed")
        return ScanStatus::ScanFailed;
    if (name == u"skipped")
        return ScanStatus::Skipped;
    // The comparison is exact and case-sensitive, so "Clean" ends here as well as "pending", which
    // has no branch of its own.
    return ScanStatus::Pending;
}

DlpStatus DriveItemRowMapper::dlpFromName(QStringView name)
{
    if (name == u"clean")
        return DlpStatus::Clean;
    if (name == u"flagged")
        return DlpStatus::Flagged;
    if (name == u"blocked")
        return DlpStatus::Blocked;
    return DlpStatus::Unknown;
}

ItemSyncStatus DriveItemRowMapper::syncFromName(QStringView name)
{
    if (name == u"synced")
        return ItemSyncStatus::Synced;
    if (name == u"pending")
        return ItemSyncStatus::Pending;
    if (name == u"error")
        return ItemSyncStatus::Error;
    if (name == u"conflict")
        return ItemSyncStatus::Conflict;
    return ItemSyncStatus::Unknown;
}

DriveItem DriveItemRowMapper::toDomain(DriveItemRow&& row)
{
    DriveItem item;
    item.kind = row.kind == u"folder" ? ItemKind::Folder : ItemKind::File;
    // An absent value gives the same result as a text that is not listed.
    item.scanStatus = row.scanStatus ? scanFromName(*row.scanStatus) : ScanStatus::Pending;
    item.dlpStatus = row.dlpStatus ? dlpFromName(*row.dlpStatus) : DlpStatus::Unknown;
    item.syncStatus = syncFromName(row.syncStatus);
    // From here on the row gives up its strings, so the caller must not read them afterwards.
    item.id = std::move(row.id);
    item.driveId = std::move(row.driveId);
    item.name = std::move(row.name);
    item.parentId = std::move(row.parentId);
    item.size = row.sizeBytes;
    item.mimeType = std::move(row.mimeType);
    item.createdAt = std::move(row.createdAt);
    item.updatedAt = std::move(row.updatedAt);
    item.contentHash = std::move(row.contentHash);
    item.currentVersion = row.currentVersion;
    item.localDirty = row.localDirty;
    // The row is not consulted for this: an item mapped from the cache is never marked shared.
    item.shared = false;
    return item;
}

DriveItem DriveItemRowMapper::toDomain(const DriveItemRow& row)
{
    DriveItemRow copy = row;
    // The move selects the other overload. Without it, copy would bind to this one again and the
    // call would never end.
    return toDomain(std::move(copy));
}

} // namespace korvane
