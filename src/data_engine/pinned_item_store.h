#pragma once

#include "data_engine/live_query.h"
#include "data_engine/pinned_item_detail.h"
#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

class AppDatabase;
class Clock;

// The items pinned for offline use on this device.
class PinnedItemStore {
public:
    PinnedItemStore(AppDatabase& database, const Clock& clock);

    // Inserts the item's row, or rewrites all of it, pinned now.
    QCoro::Task<> pin(QString itemId, QString driveId, bool isFolder);
    // In one transaction: deletes the item's row and clears the pinned flag of its
    // cached copy (whether or not the row existed). Yields the drive of the deleted row.
    QCoro::Task<std::optional<QString>> unpin(QString itemId);
    QCoro::Task<bool> isPinned(QString itemId);
    // The pinned items of one drive: the device's selective-sync list.
    QCoro::Task<QStringList> pinnedItemIds(QString driveId);
    // Newest pin first, followed live.
    std::unique_ptr<LiveQuery<std::vector<PinnedItemRow>>> watchPinned();
    // The same, each with its name from the drive tree; followed live on both tables.
    std::unique_ptr<LiveQuery<std::vector<PinnedItemDetail>>> watchPinnedDetailed();

private:
    AppDatabase& m_database;
    const Clock& m_clock;
};

} // namespace korvane
