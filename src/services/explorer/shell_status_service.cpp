/*
 * Publishes the status file once, then again some time after the sync mode changes to idle or
 * error. start() awaits the first publication before it connects to the source; from then on
 * onStatusChanged() leads to schedulePublication(), whose timer ends in onDelayElapsed(). One flag
 * for a wanted publication and one for a running delay fold a burst of changes into one write.
 */
#include "services/explorer/shell_status_service.h"

#include "services/explorer/shell_status_publisher.h"

#include <QTimer>

namespace korvane {

ShellStatusService::ShellStatusService(std::unique_ptr<ShellStatusPublisher> publisher, SyncStatusSource* source,
    std::chrono::milliseconds delay, Scheduler scheduler, QObject* parent)
    : QObject(parent)
    , m_publisher(std::move(publisher))
    , m_source(source)
    , m_delay(delay)
    , m_scheduler(std::move(scheduler))
{
    if (!m_scheduler) {
        m_scheduler = [](int delayMs, QObject* context, std::function<void()> fire) {
            QTimer::singleShot(delayMs, context, std::move(fire));
        };
    }
}

ShellStatusService::~ShellStatusService() = default;

QCoro::Task<> ShellStatusService::start()
{
    if (m_started)
        co_return;
    m_started = true;
    // Taken before the wait, because this object may be gone when it ends; the watch is then
    // tested before any member is read.
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    const bool written = co_await m_publisher->publishSnapshot();
    Q_UNUSED(written);
    if (!alive || !m_source)
        co_return;
    connect(m_source, &SyncStatusSource::statusChanged, this, &ShellStatusService::onStatusChanged);
}

void ShellStatusService::onStatusChanged(SyncMode mode)
{
    // Only a change of mode counts: syncing, idle, idle schedules once. The last mode starts as
    // idle, so a first signal of idle schedules nothing.
    if (mode != m_lastMode && (mode == SyncMode::idle || mode == SyncMode::error))
        schedulePublication();
    m_lastMode = mode;
}

void ShellStatusService::schedulePublication()
{
    m_publishPending = true;
    if (m_delayRunning)
        return;
    // Set before the call: with a scheduler that fires at once, setting it afterwards would leave
    // it true and block every later publication.
    m_delayRunning = true;
    m_scheduler(int(m_delay.count()), this, [this] { onDelayElapsed(); });
}

void ShellStatusService::onDelayElapsed()
{
    m_delayRunning = false;
    if (!m_publishPending)
        return;
    m_publishPending = false;
    publishDetached(*m_publisher);
}

QCoro::Task<> ShellStatusService::publishDetached(ShellStatusPublisher& publisher)
{
    // Nobody awaits this publication; it never throws. The publisher drops a pass whose
    // owner went meanwhile, and nothing here runs after it.
    const bool written = co_await publisher.publishSnapshot();
    Q_UNUSED(written);
}

} // namespace korvane

#include "moc_shell_status_service.cpp"
