#pragma once

#include "features/auth/presentation/sign_in_actions.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QEventLoop;

namespace korvane {

struct AppConfigValues;
class DesktopWindowController;
class LoginPage;
class Preferences;
class QtDesktopWindow;

// The first screen the application program paints by itself, before the rest of the
// application is loaded: the one today's start shows first, when it can be known from
// the command line, the build configuration, the data folder's lock and the preferences
// alone. None leaves every decision to the full start (which then paints).
enum class FirstScreen { None, SignIn, Splash };

class InstanceLock;

// The first screen to paint, and what makes this process the running instance, taken as
// the start-up's step 4 takes them (the single-instance port, then the data folder's
// lock), so that no second launch slips in while the rest of the application loads.
// Nothing is held when the screen is None.
struct FirstScreenClaim {
    FirstScreen screen = FirstScreen::None;
    std::shared_ptr<InstanceLock> dataFolderLock;
    // The single-instance port's listening socket, or -1.
    int instanceSocket = -1;

    FirstScreenClaim() = default;
    FirstScreenClaim(FirstScreen first)
        : screen(first)
    {
    }
    FirstScreenClaim(FirstScreenClaim&& other) noexcept;
    FirstScreenClaim& operator=(FirstScreenClaim&& other) noexcept;
    ~FirstScreenClaim();
};

// `preferences` is null when the profile has no preferences file yet (a new profile).
FirstScreenClaim claimFirstScreen(const QStringList& args, const AppConfigValues& config, const QString& dataFolder,
    quint16 instancePort, const Preferences* preferences);

// What the first frame hands to start-up once the rest of the application is loaded:
// the window it painted and the page in it. Virtual calls only, as the two sides are
// built into different binaries.
class FirstFrameHandOver {
public:
    virtual ~FirstFrameHandOver() = default;

    // The window, shown, holding one widget in its layout (the screen painted); null
    // once taken.
    virtual std::unique_ptr<QWidget> takeWindow() = 0;
    // That widget, for start-up to delete once its own view has taken the window; null
    // once taken.
    virtual QWidget* takePaintedScreen() = 0;
    // The sign-in page painted (inside the painted screen), or null; once taken it is
    // the caller's to reparent.
    virtual QWidget* takeSignInPage() = 0;
    // From now on the sign-in page acts on the session through `actions` (which must
    // outlive it); what was asked of it before is done now.
    virtual void bindSignIn(SignInActions& actions) = 0;
    // The single-instance port's listening socket, for start-up to serve; -1 when the
    // program did not bind it (or once taken).
    virtual int takeInstanceSocket() = 0;
    // The program holds the data folder's lock for the whole process.
    virtual bool holdsDataFolderLock() const = 0;
};

// The sign-in page's actions until the session holder is there: nothing runs yet, a
// sign-in asked for meanwhile waits and is asked again once bound; then everything goes
// to the bound actions.
class DeferredSignInActions final : public SignInActions {
public:
    DeferredSignInActions();
    ~DeferredSignInActions() override;

    void bind(SignInActions& actions);
    bool isBound() const { return m_bound != nullptr; }

    State state() const override;
    void signIn(QString email, QString password, std::optional<QString> secondFactorCode) override;
    PasswordResetRequester& passwordReset() override;
    QMetaObject::Connection watch(QObject* receiver, std::function<void()> changed) override;

private:
    class ForwardedReset;
    struct Watcher {
        QPointer<QObject> receiver;
        std::function<void()> changed;
    };
    struct SignIn {
        QString email;
        QString password;
        std::optional<QString> code;
    };

    SignInActions* m_bound = nullptr;
    std::unique_ptr<ForwardedReset> m_reset;
    std::vector<Watcher> m_watchers;
    std::optional<SignIn> m_waiting;
};

// Paints `screen` in a window made and placed as start-up makes it, and waits for that
// frame to be on screen.
class FirstFrame final : public QObject, public FirstFrameHandOver {
public:
    FirstFrame(FirstScreenClaim claim, const Preferences& preferences);
    ~FirstFrame() override;

    // Runs the event loop until the window has painted and flushed its first frame (at
    // most `longest`: a window that is never exposed paints nothing).
    void waitUntilPainted(int longestMs = 3000);
    bool hasPainted() const { return m_painted; }
    QWidget* window() const { return m_window.get(); }
    LoginPage* signInPage() const;

    std::unique_ptr<QWidget> takeWindow() override;
    QWidget* takePaintedScreen() override { return std::exchange(m_screen, nullptr); }
    QWidget* takeSignInPage() override;
    void bindSignIn(SignInActions& actions) override;
    int takeInstanceSocket() override { return std::exchange(m_claim.instanceSocket, -1); }
    bool holdsDataFolderLock() const override { return m_claim.dataFolderLock != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FirstScreenClaim m_claim;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QtDesktopWindow> m_desktopWindow;
    std::unique_ptr<DesktopWindowController> m_windowController;
    QWidget* m_screen = nullptr;
    // Gone with the painted screen when start-up deleted it before its router asked.
    QPointer<LoginPage> m_signInPage;
    DeferredSignInActions m_actions;
    QEventLoop* m_waiting = nullptr;
    bool m_painted = false;
};

} // namespace korvane
