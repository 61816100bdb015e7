/*
 * Adapts the engine to the SyncMirror interface, so that a caller holding a SyncMirror can start a
 * rescan and read the engine's state without including the engine's header.
 */
#pragma once

#include "features/sync/application/sync_mirror.h"

namespace korvane {

// A declaration is enough for the reference kept below; only the source file needs the full type.
class RealLocalSyncEngine;

// The local mirror engine seen by the sync cycle.
class EngineSyncMirror final : public SyncMirror {
public:
    explicit EngineSyncMirror(RealLocalSyncEngine& engine)
        : m_engine(engine)
    {
    }

    QCoro::Task<> rescanAll() override;
    std::optional<LocalFileMapping> mappingForItem(const QString& itemId) const override;
    QHash<QString, QString> refusedDeletions() const override;
    QHash<QString, QString> refusedUploads() const override;
    QHash<QString, UnmaterializableReason> unmaterializableItems() const override;
    QHash<QString, UnmaterializableReason> unmaterializablePaths() const override;
    bool mayRemoveLocal(const QString& path) const override;
    std::optional<qint64> diskSpaceNeeded() const override;
    std::optional<QString> folderHeldElsewhere() const override;
    int pendingDownloads() const override;
    int newFilesWaiting() const override;
    bool pullUnderWay() const override;

private:
    // Not owned: the engine has to outlive this object.
    RealLocalSyncEngine& m_engine;
};

} // namespace korvane
