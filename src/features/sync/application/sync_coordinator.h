#pragma once

#include "core/common/lifetime_guard.h"
#include "features/sync/application/delta_sync_result.h"
#include "features/sync/domain/push_blocked_summary.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

namespace korvane {

class DeltaSyncService;
class DeletionBroadcaster;
class LocalDriveRepository;
class OutboxPushService;
class SyncMirror;
struct DeletionEvent;

// One sync cycle of a drive: capture the edits made to opened cached files, push the
// outbox, pull the service's changes, and ask the mirror to rescan when changes came
// in. Also carries deletions made in the application over to the sync folder, for the
// life of the object.
class SyncCoordinator : public QObject {
    Q_OBJECT
public:
    // Saves the edits of opened cached files into the outbox; absent: nothing to capture.
    using EditCapture = std::function<QCoro::Task<>()>;

    struct Dependencies {
        OutboxPushService& outbox;
        DeltaSyncService& delta;
        DeletionBroadcaster& deletions;
        SyncMirror& mirror;
        // Whether a local copy still holds edits the service has not received.
        LocalDriveRepository& cache;
        EditCapture captureEdits = {};
    };

    explicit SyncCoordinator(Dependencies dependencies, QObject* parent = nullptr);

    // The pull's result; throws what the pull throws. Errors of the capture and of the
    // push are logged and end neither the cycle nor the pull (an error of the capture
    // skips the push of this cycle).
    QCoro::Task<DeltaSyncResult> runCycle(QString driveId);
    // Pulls only, then always rescans the mirror.
    QCoro::Task<DeltaSyncResult> refreshFromRemote(QString driveId);
    QCoro::Task<PushBlockedSummary> blockedPushSummary();
    // Asks the mirror for a pull without waiting for it; a failure is announced.
    void refreshMirror();

Q_SIGNALS:
    // A local copy was deleted because its item was trashed or deleted in the application.
    void localCopyDeleted(const QString& path);
    // A rescan of the local mirror failed: the sync folder may lag behind the service.
    void mirrorRescanFailed();

private:
    QCoro::Task<> captureAndPush();
    void triggerRescan();
    void onDeletion(const DeletionEvent& event);
    static QCoro::Task<> safeRescan(LifetimeGuard::Watch alive, SyncCoordinator* self, SyncMirror* mirror);
    static QCoro::Task<> deleteLocalByItemId(LifetimeGuard::Watch alive, SyncCoordinator* self, QString itemId);

    Dependencies m_deps;
    LifetimeGuard m_guard;
};

} // namespace korvane
