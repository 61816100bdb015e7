#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/rerun_latch.h"
#include "core/common/state_holder.h"
#include "features/sync/application/sync_status_state.h"
#include "features/sync/domain/local_sync_status.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

namespace korvane {

class Clock;
class ConnectivityMonitor;
class SseSubscription;
class SseSyncClient;
class SyncCoordinator;
class SyncMirror;

// Decides when sync cycles of the active drive run (at start, every 60 s, on each
// change-stream event, when the network returns, on demand), never runs two at once,
// and publishes where sync stands, the local mirror's failures included. Requests made
// during a cycle collapse into one more cycle after it.
class SyncStatusCubit : public StateHolder<SyncStatusState> {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds period { 60 };
    static inline const QString mirrorErrorText = QStringLiteral("Le dossier local n'a pas pu être mis à jour");
    // The mirror's error when files wait for disk space, with the bytes they need.
    static QString diskFullText(qint64 neededBytes);
    // The mirror's error when another engine (another profile) mirrors the folder.
    static QString folderHeldElsewhereText(const QString& folder);

    struct Dependencies {
        SyncCoordinator& coordinator;
        SyncMirror& mirror;
        SseSyncClient& changes;
        const Clock& clock;
        // Absent: the holder never goes offline by itself.
        ConnectivityMonitor* connectivity = nullptr;
    };

    explicit SyncStatusCubit(Dependencies dependencies, QObject* parent = nullptr);
    ~SyncStatusCubit() override;

    // Follows the drive: its change stream, the network and the periodic timer, then one
    // cycle. Nothing happens for the drive already followed. The timer exists before the
    // first cycle, so that a second start during that cycle is recognised.
    QCoro::Task<> start(QString driveId);
    void stop();
    void close() override;
    // One cycle, or one more after the running one.
    QCoro::Task<> syncOnce();

    // What the local mirror reports: an error is shown until it follows the service again.
    void mirrorStatusChanged(LocalSyncStatus status);
    // The mirror's engine paused or resumed it, or holds deletions for the user.
    void mirrorPauseChanged(const MirrorPauseState& pause);

    const std::optional<QString>& currentDrive() const { return m_driveId; }
    bool isTimerActive() const { return m_timer != nullptr; }
    const SseSubscription* changeStream() const { return m_changes.get(); }

private:
    void unsubscribe();
    void onConnectivityChanged(bool online);
    void onTick();
    void setMirrorError(std::optional<QString> error);
    void setMirrorProgress(bool pulling, int pendingDownloads);
    // Idle unless the last cycle failed or something waits for the user.
    static SyncMode settledMode(const SyncStatusState& state);
    static QCoro::Task<> runOnce(LifetimeGuard::Watch alive, SyncStatusCubit* self);
    static QCoro::Task<> resumeOnline(LifetimeGuard::Watch alive, SyncStatusCubit* self);

    Dependencies m_deps;
    std::optional<QString> m_driveId;
    RerunLatch m_cycles;
    // Told by the connectivity monitor; a cycle run meanwhile does not end it.
    bool m_offline = false;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<SseSubscription> m_changes;
    QMetaObject::Connection m_connectivitySubscription;
};

} // namespace korvane
