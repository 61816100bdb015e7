/*
 * Combines stored preferences, the platform's user verification and life-cycle changes into one
 * published lock state. bootstrap() publishes the starting state and then subscribes to the life
 * cycle. From there a move to the background stamps m_pausedAt, and the next resume compares that
 * stamp with the clock to decide whether to lock. tryUnlock() and setEnabled(false) open the lock
 * again, and close() ends the subscription.
 */
#include "features/security/application/app_lock_cubit.h"

#include "core/common/clock.h"
#include "core/common/lifetime_guard.h"
#include "features/security/application/security_log.h"
#include "features/security/data/biometric_service.h"
#include "platform_adapter/preferences.h"

namespace korvane {

namespace {
// Applies when no timeout is stored.
constexpr qint64 kDefaultTimeoutSeconds = 300;
} // namespace

AppLockCubit::AppLockCubit(Preferences& preferences, BiometricService& biometrics, const Clock& clock,
    AppLifecycleSource* lifecycle, QObject* parent)
    : StateHolder<AppLockState>(AppLockState {}, parent)
    , m_preferences(preferences)
    , m_biometrics(biometrics)
    , m_clock(clock)
    , m_lifecycle(lifecycle)
{
}

QCoro::Task<> AppLockCubit::bootstrap()
{
    bool enabled = m_preferences.getBool(enabledKey).value_or(false);
    const qint64 timeoutSeconds = m_preferences.getInt(timeoutKey).value_or(kDefaultTimeoutSeconds);

    if (enabled) {
        // A lock that nothing can open would shut the user out for good.
        const LifetimeGuard::Watch alive = watch();
        const bool available = co_await m_biometrics.isAvailable();
        if (!alive)
            co_return;
        if (!available) {
            qCWarning(lcSecurity) << "App lock is enabled in the preferences but no user verification is available"
                                     " on this device; the lock stays off";
            // Only the local value changes. The stored choice stays enabled, so the next
            // bootstrap() asks again whether verification is available.
            enabled = false;
        }
    }

    publish(AppLockState { enabled, enabled, std::chrono::seconds(timeoutSeconds) });
    startObservingLifecycle();
}

QCoro::Task<bool> AppLockCubit::tryUnlock()
{
    const LifetimeGuard::Watch alive = watch();
    const bool verified = co_await m_biometrics.authenticate();
    // The holder may be gone once the prompt ends; the result is then returned without publishing
    // a state.
    if (verified && alive)
        publish(state().withLocked(false));
    co_return verified;
}

void AppLockCubit::setEnabled(bool enabled)
{
    m_preferences.setBool(enabledKey, enabled);
    AppLockState next = state().withEnabled(enabled);
    if (!enabled)
        next.locked = false;
    publish(next);
}

void AppLockCubit::didChangeAppLifecycleState(AppLifecycleState lifecycle)
{
    switch (lifecycle) {
    case AppLifecycleState::inactive:
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
        // The first stamp of a background stay counts.
        if (!m_pausedAt)
            m_pausedAt = m_clock.nowUtc();
        return;
    case AppLifecycleState::resumed: {
        // Taking the stamp also clears it, even when the next check returns early; otherwise an
        // old stamp would count towards a later stay.
        const std::optional<QDateTime> pausedAt = std::exchange(m_pausedAt, std::nullopt);
        const AppLockState& current = state();
        if (!current.enabled || current.locked || !pausedAt)
            return;
        const qint64 awayMs = pausedAt->msecsTo(m_clock.nowUtc());
        // The bound is inclusive: with the default of 300 s, 299,999 ms away stays open and
        // 300,000 ms locks.
        if (awayMs >= std::chrono::milliseconds(current.backgroundTimeout).count())
            publish(current.withLocked(true));
        return;
    }
    case AppLifecycleState::detached:
        return;
    }
}

void AppLockCubit::startObservingLifecycle()
{
    // bootstrap() runs at every sign-in; without this check each run would add a connection and
    // every change would be handled several times.
    if (m_observing)
        return;
    m_observing = true;
    if (m_lifecycle) {
        m_lifecycleConnection
            = connect(m_lifecycle, &AppLifecycleSource::changed, this, &AppLockCubit::didChangeAppLifecycleState);
    }
}

void AppLockCubit::close()
{
    // Without a source the connection was never made, and disconnecting it does nothing.
    disconnect(m_lifecycleConnection);
    m_observing = false;
    StateHolder<AppLockState>::close();
}

} // namespace korvane

#include "moc_app_lock_cubit.cpp"
