#pragma once

#include "core/common/state_holder.h"
#include "features/sync/application/sync_status_state.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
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
// and publishes where sync stands. Requests made during a cycle collapse into one more
// cycle after it.
class SyncStatusCubit : public StateHolder<SyncStatusState> {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds period { 60 };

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

    const std::optional<QString>& currentDrive() const { return m_driveId; }
    bool isTimerActive() const { return m_timer != nullptr; }
    const SseSubscription* changeStream() const { return m_changes.get(); }

private:
    void unsubscribe();
    void onConnectivityChanged(bool online);
    void onTick();
    static QCoro::Task<> runOnce(QPointer<SyncStatusCubit> self);

    Dependencies m_deps;
    std::optional<QString> m_driveId;
    bool m_running = false;
    bool m_rerun = false;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<SseSubscription> m_changes;
    QMetaObject::Connection m_connectivitySubscription;
};

} // namespace korvane
