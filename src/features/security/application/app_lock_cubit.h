#pragma once

#include "core/common/state_holder.h"
#include "features/security/application/app_lifecycle_source.h"
#include "features/security/domain/app_lifecycle_state.h"
#include "features/security/domain/app_lock_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <optional>

namespace korvane {

class BiometricService;
class Clock;
class Preferences;

// Locks the application after a stay in the background of at least the timeout, and
// unlocks it through the platform's user verification.
class AppLockCubit : public StateHolder<AppLockState> {
    Q_OBJECT
public:
    static inline const QString enabledKey = QStringLiteral("korvane.lock.enabled");
    static inline const QString timeoutKey = QStringLiteral("korvane.lock.timeoutSeconds");

    // Without a life-cycle source the holder only follows didChangeAppLifecycleState().
    AppLockCubit(Preferences& preferences, BiometricService& biometrics, const Clock& clock,
        AppLifecycleSource* lifecycle = nullptr, QObject* parent = nullptr);

    // Reads the stored choice (an enabled lock starts locked) and starts following the
    // application's life cycle. Called at every sign-in.
    QCoro::Task<> bootstrap();
    // True when the user was verified and the state unlocked.
    QCoro::Task<bool> tryUnlock();
    // Stores the choice; disabling always unlocks. Throws PreferencesError when the
    // choice cannot be stored, leaving the state as it was.
    void setEnabled(bool enabled);

    void didChangeAppLifecycleState(AppLifecycleState state);
    bool isObservingLifecycle() const { return m_observing; }

    void close() override;

private:
    void startObservingLifecycle();

    Preferences& m_preferences;
    BiometricService& m_biometrics;
    const Clock& m_clock;
    QPointer<AppLifecycleSource> m_lifecycle;
    bool m_observing = false;
    QMetaObject::Connection m_lifecycleConnection;
    std::optional<QDateTime> m_pausedAt;
};

} // namespace korvane
