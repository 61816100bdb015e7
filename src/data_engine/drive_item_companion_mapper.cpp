/*
 * Turns a drive item in memory into the partial row that stores it, with its scan and DLP statuses
 * written as text. Required columns go through the companion's insert, and the others are assigned
 * one by one afterwards.
 */
#include "data_engine/drive_item_companion_mapper.h"

namespace korvane {

QString DriveItemCompanionMapper::scanName(ScanStatus status)
{
    // With no default case, compilers can warn when a new status lacks a name; the return after
    // the switch serves only values outside the enum.
    switch (status) {
    case ScanStatus::Pending:
        return QStringLiteral("pending");
    case ScanStatus::Scanning:
        return QStringLiteral("scanning");
    case ScanStatus::Clean:
        return QStringLiteral("clean");
    case ScanStatus::Infected:
        return QStringLiteral("infected");
    case ScanStatus::ScanFailed:
        return QStringLiteral("scanFailed");
    case ScanStatus::Skipped:
        return QStringLiteral("skipped");
    }
    return QStringLiteral("pending");
}

QString DriveItemCompanionMapper::dlpName(DlpStatus status)
{
    switch (status) {
    case DlpStatus::Clean:
        return QStringLiteral("clean");
    case DlpStatus::Flagged:
        return QStringLiteral("flagged");
    case DlpStatus::Blocked:
        return QStringLiteral("blocked");
    case DlpStatus::Unknown:
        return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

DriveItemsCompanion DriveItemCompanionMapper::toCompanion(const DriveItem& item, bool dirty, const QString& syncStatus)
{
    // An item without a creation time (never the case for items from the service)
    // takes its modification time, so the required column is always present.
    DriveItemsCompanion row = DriveItemsCompanion::insert({
        .id = item.id,
        .driveId = item.driveId,
        .name = item.name,
        .kind = item.isFolder() ? QStringLiteral("folder") : QStringLiteral("file"),
        .createdAt = item.createdAt.value_or(item.updatedAt),
        .updatedAt = item.updatedAt,
    });
    // Assigned even when the item has no value, so that writing over an existing row replaces the
    // old value instead of keeping it.
    row.parentId = item.parentId;
    row.sizeBytes = item.size;
    row.mimeType = item.mimeType;
    row.currentVersion = item.currentVersion;
    row.scanStatus = scanName(item.scanStatus);
    row.dlpStatus = dlpName(item.dlpStatus);
    row.contentHash = item.contentHash;
    row.syncStatus = syncStatus;
    row.localDirty = dirty;
    // Writing this row over a trashed item's row therefore clears its trashed flag.
    row.isTrashed = false;
    return row;
}

} // namespace korvane
