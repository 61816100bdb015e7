#pragma once

#include <QWidget>
#include <functional>

namespace korvane {

class Clock;
class MfaCubit;
class PasswordChangeCubit;
class ProfileCubit;
class SecurityRepository;
class SessionsCubit;
class TimerSource;

struct SecurityPageDependencies {
    SecurityRepository& repository;
    // The "now" of the sessions' relative times.
    const Clock& clock;
    // The back button's action.
    std::function<void()> onBack;
    // Timers of the clipboard wipe; Qt's when null.
    TimerSource* clipboardTimers = nullptr;
};

// The account security page: active sessions, second factor, password and profile, each
// over a holder the page makes and closes when it goes, so answers that arrive later are
// dropped.
class SecurityPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxContentWidth = 760;

    explicit SecurityPage(SecurityPageDependencies dependencies, QWidget* parent = nullptr);
    ~SecurityPage() override;

private:
    QWidget* buildAppBar();

    SecurityPageDependencies m_deps;
    SessionsCubit* m_sessions;
    MfaCubit* m_mfa;
    PasswordChangeCubit* m_password;
    ProfileCubit* m_profile;
};

} // namespace korvane
