#pragma once

#include "features/sync/domain/local_sync_status.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class FilesRemoteDatasource;
class LocalDriveRepository;
class MirrorJournalQueue;
class MirrorUploadQueue;
class PathRules;
struct MirrorState;

// What the handling of the sync folder's changes reads and writes of the mirror around
// it: its state, its journal, the service and the cache, and the engine's current drive.
struct LocalChangeContext {
    MirrorState& state;
    MirrorJournalQueue& journal;
    FilesRemoteDatasource& remote;
    LocalDriveRepository& cache;
    MirrorUploadQueue* uploads = nullptr;
    const PathRules& rules;
    const Clock& clock;
    std::function<QString()> syncRoot;
    std::function<std::optional<QString>()> driveId;
    std::function<std::optional<QString>()> rootItemId;
    std::function<void()> saveMapping;
    std::function<void(LocalSyncStatus)> publishStatus;
    std::function<bool()> runningAndNotPaused;
    // Asked just before a deletion goes to the service; false keeps it here (the sync
    // folder itself is gone). Unset: deletions go.
    std::function<bool()> maySendDeletions;
    // The new files the service refused (MirrorState::refusedUploads) changed; unset:
    // nothing keeps them beyond memory.
    std::function<void()> refusedUploadsChanged;
};

} // namespace korvane
