#pragma once

#include "core/common/lifetime_guard.h"
#include "services/explorer/sync_status_source.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

namespace korvane {

class ShellStatusPublisher;

// Decides when the Explorer status file is written: once at start, then some time
// after the sync status becomes idle or error. Changes that arrive while that delay
// runs are merged into the one publication at its end; the delay is not restarted.
class ShellStatusService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDelay { 5000 };
    // Runs fire once after delayMs on the UI thread, unless context is destroyed first.
    using Scheduler = std::function<void(int delayMs, QObject* context, std::function<void()> fire)>;

    // Without a sync status source the service publishes at start and then waits for
    // nothing. An empty scheduler means Qt's timers.
    ShellStatusService(std::unique_ptr<ShellStatusPublisher> publisher, SyncStatusSource* source,
        std::chrono::milliseconds delay = defaultDelay, Scheduler scheduler = {}, QObject* parent = nullptr);
    ~ShellStatusService() override;

    // Publishes once and waits for it, then follows the sync status for the life of the
    // service. Later calls do nothing.
    QCoro::Task<> start();

private:
    void onStatusChanged(SyncMode mode);
    void schedulePublication();
    void onDelayElapsed();
    static QCoro::Task<> publishDetached(ShellStatusPublisher& publisher);

    std::unique_ptr<ShellStatusPublisher> m_publisher;
    QPointer<SyncStatusSource> m_source;
    std::chrono::milliseconds m_delay;
    Scheduler m_scheduler;
    SyncMode m_lastMode = SyncMode::idle;
    bool m_publishPending = false;
    bool m_delayRunning = false;
    bool m_started = false;
    LifetimeGuard m_lifetime;
};

} // namespace korvane
