#pragma once

#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <functional>

namespace korvane {

class DeletionBroadcaster;
class LocalDriveRepository;
class TrashRemoteDatasource;
struct DeletionEvent;

struct TrashRestoreOutcome {
    // As the service returned them, in the order asked.
    QList<DriveItem> restored;
    // The item asked for and why it was not restored, in the order asked.
    QList<QPair<DriveItem, Failure>> failures;
};

// Takes items out of the trash one by one, writes each restored item into the local
// cache and announces them with one "restored" event per drive. Shared by the trash page
// and the browser's undo of a deletion.
class TrashRestoreService {
public:
    using BeforeBroadcast = std::function<void(const DeletionEvent& event)>;

    TrashRestoreService(TrashRemoteDatasource& remote, LocalDriveRepository& local, DeletionBroadcaster& deletions);
    virtual ~TrashRestoreService() = default;

    // Never throws for one item: its error is recorded in the outcome and the next item
    // is tried. `onBeforeBroadcast` sees each event just before it is published.
    virtual QCoro::Task<TrashRestoreOutcome> restoreAll(QList<DriveItem> items, BeforeBroadcast onBeforeBroadcast = {});

private:
    QCoro::Task<DriveItem> restoreOne(DriveItem item);

    TrashRemoteDatasource& m_remote;
    LocalDriveRepository& m_local;
    DeletionBroadcaster& m_deletions;
};

} // namespace korvane
