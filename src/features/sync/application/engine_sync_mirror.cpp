/*
 * Passes the sync cycle's calls on to the engine and keeps no state, so each answer is the
 * engine's at the moment of the call. Two answers depend first on who holds the folder: while
 * another engine does, no item has a mapping and no local path may be removed. The other calls go
 * through without that check.
 */
#include "features/sync/application/engine_sync_mirror.h"

#include "features/sync/application/real_local_sync_engine.h"

namespace korvane {

QCoro::Task<> EngineSyncMirror::rescanAll()
{
    // Awaited rather than started and left, so the caller resumes after the engine's rescan and
    // receives an exception it throws.
    co_await m_engine.rescanAll();
}

std::optional<LocalFileMapping> EngineSyncMirror::mappingForItem(const QString& itemId) const
{
    // Another engine mirrors the folder: what this one mapped is not its to touch.
    if (m_engine.folderHeldElsewhere())
        return std::nullopt;
    return m_engine.mappingForItem(itemId);
}

QHash<QString, QString> EngineSyncMirror::refusedUploads() const
{
    return m_engine.refusedUploads();
}

QHash<QString, QString> EngineSyncMirror::refusedDeletions() const
{
    return m_engine.refusedDeletions();
}

QHash<QString, UnmaterializableReason> EngineSyncMirror::unmaterializableItems() const
{
    return m_engine.unmaterializableItems();
}

QHash<QString, UnmaterializableReason> EngineSyncMirror::unmaterializablePaths() const
{
    return m_engine.unmaterializablePaths();
}

bool EngineSyncMirror::mayRemoveLocal(const QString& path) const
{
    // The holder is checked first, so the engine's own rule is not even asked while the folder is
    // another's.
    return !m_engine.folderHeldElsewhere() && m_engine.mayRemoveLocal(path);
}

std::optional<qint64> EngineSyncMirror::diskSpaceNeeded() const
{
    return m_engine.diskSpaceNeeded();
}

std::optional<QString> EngineSyncMirror::folderHeldElsewhere() const
{
    return m_engine.folderHeldElsewhere();
}

bool EngineSyncMirror::pullUnderWay() const
{
    return m_engine.pullUnderWay();
}

int EngineSyncMirror::pendingDownloads() const
{
    return m_engine.pendingDownloads();
}

int EngineSyncMirror::newFilesWaiting() const
{
    return m_engine.newFilesWaiting();
}

} // namespace korvane
