#pragma once

#include "data_engine/live_query.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace korvane {

// The cached drive tree in DriveItems: what the file browser, the local mirror, the
// trash and the edit write-back read and write.
class LocalDriveRepository {
public:
    virtual ~LocalDriveRepository() = default;

    // Children of a folder that are not trashed: files before folders, then by name.
    virtual QCoro::Task<QList<DriveItem>> readFolder(QString driveId, QString folderId) = 0;
    // The same list, followed live.
    virtual std::unique_ptr<LiveQuery<QList<DriveItem>>> watchFolder(const QString& driveId, const QString& folderId)
        = 0;
    virtual QCoro::Task<std::optional<DriveItem>> cachedItem(QString itemId) = 0;
    virtual QCoro::Task<std::optional<DriveItem>> cachedRoot(QString driveId) = 0;
    // Writes the item's metadata as synced, not dirty, not trashed; remote_seq stays.
    virtual QCoro::Task<> upsertItem(DriveItem item) = 0;
    virtual QCoro::Task<> deleteItem(QString itemId) = 0;
    // Records a local change: an outbox entry and the item marked dirty and pending,
    // both or neither.
    virtual QCoro::Task<> markDirty(DriveItem item, QString operationType, QJsonObject payload) = 0;
    virtual QCoro::Task<bool> hasUnsyncedLocalEdits(QString itemId) = 0;
    // Whether a content update of the item is in the outbox and still goes: waiting, in
    // flight, or failed and due again. It reads the file as it is when it goes.
    virtual QCoro::Task<bool> hasContentUpdateUnderWay(QString itemId) = 0;
    // Writes the service's scan and data-loss verdict on the item's row and nothing
    // else; an item without a row stays without one.
    virtual QCoro::Task<> recordSecurityState(QString itemId, ScanStatus scanStatus, DlpStatus dlpStatus) = 0;
    // Upserts each item as upsertItem does, except those with unsynced local edits,
    // whose cached rows stay as they are; answers the ids of those. A failure for one
    // item is logged and the others are still written. This default asks item by item;
    // a real store does it all in one round trip.
    virtual QCoro::Task<QSet<QString>> refreshUnlessEdited(QList<DriveItem> items);
    // Records one pending "update_delete" conflict unless one is already pending.
    // Never fails.
    virtual QCoro::Task<> recordDeleteConflict(QString itemId) = 0;
    // The user threw the item's local edits away with the item (deleted here and on the
    // service): its changes still waiting for the service are cancelled and it is no
    // longer dirty.
    virtual QCoro::Task<> dropLocalEdits(QString itemId) = 0;
    // Refreshes a folder's children from the service, page by page. Never fails.
    virtual QCoro::Task<> hydrateFolder(QString driveId, QString folderId) = 0;
};

} // namespace korvane
