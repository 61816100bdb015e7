#pragma once

#include "features/admin/domain/scanned_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

class DriveTreeStore;
class LocalDriveRepository;

// Names scanned files from the locally cached trees: the service's scan and data-loss
// answers carry only item ids.
class ScannedItemResolver {
public:
    ScannedItemResolver(LocalDriveRepository& cache, DriveTreeStore& tree);

    // None when the item is not cached (never listed on this machine).
    QCoro::Task<std::optional<ScannedItemPlace>> resolve(QString itemId);
    // The drive's files last reported infected or blocked, by their path.
    QCoro::Task<QList<ScannedItemPlace>> blockedFiles(QString driveId);

private:
    QCoro::Task<ScannedItemPlace> placeOf(DriveItem item);

    LocalDriveRepository& m_cache;
    DriveTreeStore& m_tree;
};

} // namespace korvane
