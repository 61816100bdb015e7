#pragma once

#include "core/common/single_flight.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>

namespace korvane {

class DownloadEnqueuer;
class DriveTreeStore;
class HydrationStateStore;

// Makes a pinned folder available offline: walks the cached drive tree below it
// (breadth first, each folder once, no network) and queues the download of every file
// not already "hydrated", marking it "hydrating". A second request for a folder whose
// walk is under way waits for that walk instead of queueing everything twice.
class FolderHydrator {
public:
    FolderHydrator(DriveTreeStore& tree, HydrationStateStore& hydration, DownloadEnqueuer& enqueuer);
    ~FolderHydrator();

    // The number of files queued. An error while queueing one file ends the walk with
    // that error; the files queued before it stay queued.
    QCoro::Task<int> hydrateFolder(QString driveId, QString folderId);

private:
    QCoro::Task<int> walk(QString driveId, QString folderId);

    DriveTreeStore& m_tree;
    HydrationStateStore& m_hydration;
    DownloadEnqueuer& m_enqueuer;
    // One walk at a time per folder; the entry goes when its walk ends.
    QHash<QString, std::shared_ptr<SingleFlight<int>>> m_walks;
};

} // namespace korvane
