#pragma once

#include "features/sync/domain/local_file_mapping.h"
#include "features/sync/domain/unmaterializable_reason.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

namespace korvane {

// What the sync cycle asks of the local mirror: a rescan after changes came in, the
// local copy of an item, and what the mirror could not do, for the sync status.
class SyncMirror {
public:
    virtual ~SyncMirror() = default;

    virtual QCoro::Task<> rescanAll() = 0;
    virtual std::optional<LocalFileMapping> mappingForItem(const QString& itemId) const = 0;
    // Item id to file name.
    virtual QHash<QString, QString> refusedDeletions() const = 0;
    // New local files the service refused as they are: local path to its reason.
    virtual QHash<QString, QString> refusedUploads() const { return {}; }
    virtual QHash<QString, UnmaterializableReason> unmaterializableItems() const = 0;
    // What the mirror leaves out on this side, where no item stands for it (a symbolic
    // link): local path to reason.
    virtual QHash<QString, UnmaterializableReason> unmaterializablePaths() const = 0;
    // Whether the mirror may delete what lies at the path: inside the sync folder once
    // links are resolved.
    virtual bool mayRemoveLocal(const QString& path) const = 0;
    // Files the mirror still has to bring from the service (downloads cut, waiting for
    // the next pull).
    virtual int pendingDownloads() const { return 0; }
    // New local files the mirror has not sent yet, waiting to be sure they stay empty.
    virtual int newFilesWaiting() const { return 0; }
    // A pull is bringing the service's tree down (whatever local changes say meanwhile).
    virtual bool pullUnderWay() const { return false; }
    // The sync folder, when another engine mirrors it and this one stands aside.
    virtual std::optional<QString> folderHeldElsewhere() const { return std::nullopt; }
    // The bytes of the files the mirror could not download for want of disk space; none
    // while nothing waits for space.
    virtual std::optional<qint64> diskSpaceNeeded() const { return std::nullopt; }
};

} // namespace korvane
