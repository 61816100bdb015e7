#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace korvane {

class AppTextField;
class Clock;
class MfaCubit;
class PasswordChangeCubit;
class ProfileCubit;
class SecurityRepository;
class SessionsCubit;
class TimerSource;

// Where the page opens: at its top (the sessions), or at one of its forms.
enum class SecurityPageOpening { top, password, profile };

struct SecurityPageDependencies {
    SecurityRepository& repository;
    // The "now" of the sessions' relative times.
    const Clock& clock;
    // The back button's action.
    std::function<void()> onBack;
    // Timers of the clipboard wipe; Qt's when null.
    TimerSource* clipboardTimers = nullptr;
    // A form opens scrolled into view with the keyboard in its first field, the profile's
    // once it has loaded.
    SecurityPageOpening opening = SecurityPageOpening::top;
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildAppBar();
    // Scrolls the form asked for into view and gives its first field the keyboard; false
    // while the form is not there yet.
    bool revealOpening();
    AppTextField* openingField() const;
    void scrollToFollowed();

    SecurityPageDependencies m_deps;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_passwordSection = nullptr;
    QWidget* m_profileSection = nullptr;
    bool m_openingPending = false;
    // The form's section kept in view while the page settles, and where it was scrolled.
    QPointer<QWidget> m_followed;
    int m_scrolledTo = 0;
    SessionsCubit* m_sessions;
    MfaCubit* m_mfa;
    PasswordChangeCubit* m_password;
    ProfileCubit* m_profile;
};

} // namespace korvane
