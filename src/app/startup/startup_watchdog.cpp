/*
 * Two single-shot timers run side by side from the first enter() call, and each one, on expiry,
 * logs and signals whichever step is current at that moment. finish() stops both, and enter() does
 * nothing after it.
 */
#include "app/startup/startup_watchdog.h"

#include "core/common/common_log.h"

namespace korvane {

StartupWatchdog::StartupWatchdog(Waits waits, QObject* parent)
    : QObject(parent)
    , m_waits(waits)
{
    m_release.setSingleShot(true);
    m_notice.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, [this] {
        qCWarning(lcApp).noquote() << QStringLiteral("Démarrage : l'étape « %1 » n'est pas terminée après %2 ms")
                                          .arg(m_step)
                                          .arg(m_waits.releaseAfter.count());
        Q_EMIT stalled(m_step);
    });
    connect(&m_notice, &QTimer::timeout, this, [this] {
        qCWarning(lcApp).noquote() << QStringLiteral("Démarrage bloqué à l'étape « %1 » depuis %2 ms")
                                          .arg(m_step)
                                          .arg(m_waits.noticeAfter.count());
        Q_EMIT stuck(m_step);
    });
}

void StartupWatchdog::enter(const QString& step)
{
    if (m_finished)
        return;
    m_step = step;
    // Later steps change the name but do not restart the timers: with the default waits, a step
    // entered at 4900 ms is reported as stalled 100 ms later.
    if (m_started)
        return;
    m_started = true;
    m_release.start(m_waits.releaseAfter);
    m_notice.start(m_waits.noticeAfter);
}

void StartupWatchdog::finish()
{
    m_finished = true;
    m_release.stop();
    m_notice.stop();
}

} // namespace korvane

#include "moc_startup_watchdog.cpp"
