#pragma once

#include "features/sync/application/delta_page_applier.h"
#include "features/sync/application/delta_sync_result.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class ConflictDetector;
class DeltaSyncRemoteDatasource;
class DriveTreeStore;
class Failure;
class RemoteSnapshotStore;

// Keeps the cached tree of a drive (drive_items) in step with the server: a full
// snapshot the first time and whenever the server calls the cursor too old, otherwise
// the changes after the stored cursor. Progress lives in sync_states; each page is
// applied in one transaction with its cursor, so a restart resumes after the last
// committed page.
class DeltaSyncService {
public:
    static constexpr int kMaxPagesPerPass = 200;
    using CurrentUserId = std::function<std::optional<QString>()>;

    // The detector, the snapshot store and the user function are optional: the
    // background task's instance records no conflicts and applies no revocation.
    DeltaSyncService(DeltaSyncRemoteDatasource& remote, DriveTreeStore& tree, const Clock& clock,
        ConflictDetector* conflicts = nullptr, RemoteSnapshotStore* snapshots = nullptr,
        CurrentUserId currentUserId = {});

    // Throws what the data source throws (Failures, unreadable pages) and database
    // errors, except one cursor expiry, which it answers with a snapshot.
    QCoro::Task<DeltaSyncResult> sync(QString driveId);

    static bool isCursorExpired(const Failure& failure);

    // Test hook, called on the database worker after each applied change.
    void setAfterChangeHook(std::function<void(const DeltaChangeDto&)> hook) { m_afterChange = std::move(hook); }

private:
    // Where a snapshot stopped by the page limit goes on at the next pass.
    struct SnapshotProgress {
        std::optional<qint64> cursor;
        int nextPage = 0;
        QSet<QString> seen;
    };

    // True once the snapshot is complete and stored.
    // owner: whose tables the pass began on; every write checks they still are.
    QCoro::Task<bool> runSnapshot(QString driveId, std::optional<QString> owner);
    QCoro::Task<DeltaSyncResult> runDelta(QString driveId, std::optional<QString> owner);
    QCoro::Task<DeltaSyncResult> unchanged(QString driveId);
    QCoro::Task<> markSnapshotNeeded(QString driveId, std::optional<QString> owner);
    DeltaApplyContext applyContext(const QString& driveId, const std::optional<QString>& owner) const;

    DeltaSyncRemoteDatasource& m_remote;
    DriveTreeStore& m_tree;
    const Clock& m_clock;
    ConflictDetector* m_conflicts;
    RemoteSnapshotStore* m_snapshots;
    CurrentUserId m_currentUserId;
    std::function<void(const DeltaChangeDto&)> m_afterChange;
    QHash<QString, SnapshotProgress> m_unfinishedSnapshots;
};

} // namespace korvane
