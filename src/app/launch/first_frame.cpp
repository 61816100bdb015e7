#include "app/launch/first_frame.h"

#include "app/config/app_config.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "design_system/theme/theme_cubit.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/instance_lock.h"
#include "desktop/qt_desktop_window.h"
#include "features/auth/domain/password_reset_requester.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/splash_page.h"
#include "l10n/app_l10n.h"
#include "platform_adapter/preferences.h"
#include "shared_models/failure.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPalette>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace korvane {

namespace {

const QString kLocaleKey = QStringLiteral("korvane.locale.code");

// As the root view chooses it: the stored mode, the desktop's own colours for "system"
// (Qt 6.4 has no colour-scheme hint: the palette offered before ours tells).
AppTheme themeOf(const Preferences& preferences)
{
    const ThemeMode mode = ThemeCubit::readMode(preferences.getString(ThemeCubit::kModeKey));
    const QRgb seed = ThemeCubit::readColor(preferences.getInt(ThemeCubit::kSeedKey)).rgba();
    const QPalette platform = QGuiApplication::palette();
    const bool systemDark
        = platform.color(QPalette::Window).lightness() < platform.color(QPalette::WindowText).lightness();
    const bool dark = mode == ThemeMode::Dark || (mode == ThemeMode::System && systemDark);
    return dark ? AppTheme::dark(seed) : AppTheme::light(seed);
}

} // namespace

FirstScreenClaim::FirstScreenClaim(FirstScreenClaim&& other) noexcept
    : screen(other.screen)
    , dataFolderLock(std::move(other.dataFolderLock))
    , instanceSocket(std::exchange(other.instanceSocket, -1))
{
}

FirstScreenClaim& FirstScreenClaim::operator=(FirstScreenClaim&& other) noexcept
{
    if (this != &other) {
        if (instanceSocket >= 0)
            ::close(instanceSocket);
        screen = other.screen;
        dataFolderLock = std::move(other.dataFolderLock);
        instanceSocket = std::exchange(other.instanceSocket, -1);
    }
    return *this;
}

FirstScreenClaim::~FirstScreenClaim()
{
    if (instanceSocket >= 0)
        ::close(instanceSocket);
}

namespace {

// The single-instance server's socket as the desktop layer binds it (loopback, the
// user's port, addresses reusable), without the network library: it is served once
// start-up is loaded, and connections made meanwhile wait in its backlog.
int bindInstancePort(quint16 port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    const int reuse = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 50) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// The first frame writes every pixel of the window's backing store, whose memory the
// system hands over a page at a time, on first write: about a thousand page faults for a
// window of the size it opens with, a good part of its first paint. Asked for all at once
// (Linux 5.14 and later), the same pages come in one call and the paint writes to memory
// already there. Nothing is written: the pixels are the paint's.
void prefaultBackingStore(QWidget* window)
{
#ifdef MADV_POPULATE_WRITE
    QBackingStore* store = window->backingStore();
    const QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    if (image->isNull())
        return;
    const auto pageSize = quintptr(::sysconf(_SC_PAGESIZE));
    const auto bits = reinterpret_cast<quintptr>(image->constBits());
    const quintptr first = (bits + pageSize - 1) & ~(pageSize - 1);
    const quintptr end = (bits + quintptr(image->sizeInBytes())) & ~(pageSize - 1);
    // Where the kernel cannot, the pages come as before, one fault each.
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(window);
#endif
}

FirstScreen screenOf(const Preferences* preferences)
{
    // A new profile stores nothing: the sign-in page comes first.
    if (!preferences)
        return FirstScreen::SignIn;
    // Other languages than French are set by the root view itself.
    if (const std::optional<QString> locale = preferences->getString(kLocaleKey); locale && *locale != u"fr")
        return FirstScreen::None;
    // The credential store may hold a session: the splash is shown while it answers.
    return FirstScreen::Splash;
}

} // namespace

FirstScreenClaim claimFirstScreen(const QStringList& args, const AppConfigValues& config, const QString& dataFolder,
    quint16 instancePort, const Preferences* preferences)
{
    // A command line (a forwarded one, the uninstall cleanup, a launch intent, a hidden
    // start) and a rejected build each take their own way: the full start decides.
    if (!args.isEmpty() || !AppConfig(config).deploymentProblems().isEmpty())
        return {};
    FirstScreenClaim claim(screenOf(preferences));
    if (claim.screen == FirstScreen::None)
        return {};
    // Another instance holds the port or the data folder (or the folder cannot be
    // locked): the full start forwards to it or refuses, and paints nothing of its own.
    claim.instanceSocket = bindInstancePort(instancePort);
    if (claim.instanceSocket < 0)
        return {};
    InstanceLock::Outcome lock = InstanceLock::acquire(dataFolder);
    if (!std::holds_alternative<std::unique_ptr<InstanceLock>>(lock))
        return {};
    claim.dataFolderLock = std::move(std::get<std::unique_ptr<InstanceLock>>(lock));
    return claim;
}

class DeferredSignInActions::ForwardedReset final : public PasswordResetRequester {
public:
    explicit ForwardedReset(DeferredSignInActions& owner)
        : m_owner(owner)
    {
    }

    QCoro::Task<void> requestPasswordReset(QString email) override
    {
        if (!m_owner.m_bound)
            throw UnknownFailure(QStringLiteral("Korvane finit de démarrer : réessayez dans un instant."));
        QCoro::Task<void> request = m_owner.m_bound->passwordReset().requestPasswordReset(std::move(email));
        co_await std::move(request);
    }

private:
    DeferredSignInActions& m_owner;
};

DeferredSignInActions::DeferredSignInActions()
    : m_reset(std::make_unique<ForwardedReset>(*this))
{
}

DeferredSignInActions::~DeferredSignInActions() = default;

void DeferredSignInActions::bind(SignInActions& actions)
{
    m_bound = &actions;
    std::vector<Watcher> watchers = std::move(m_watchers);
    m_watchers.clear();
    for (Watcher& watcher : watchers) {
        if (!watcher.receiver)
            continue;
        actions.watch(watcher.receiver.data(), watcher.changed);
        // The bound session may already be elsewhere than "signed out".
        watcher.changed();
    }
    if (std::optional<SignIn> waiting = std::exchange(m_waiting, std::nullopt))
        actions.signIn(std::move(waiting->email), std::move(waiting->password), std::move(waiting->code));
}

SignInActions::State DeferredSignInActions::state() const
{
    if (m_bound)
        return m_bound->state();
    // Asked for, not yet running: shown busy so that it is not asked twice.
    State state;
    state.busy = m_waiting.has_value();
    return state;
}

void DeferredSignInActions::signIn(QString email, QString password, std::optional<QString> secondFactorCode)
{
    if (m_bound) {
        m_bound->signIn(std::move(email), std::move(password), std::move(secondFactorCode));
        return;
    }
    m_waiting = SignIn { std::move(email), std::move(password), std::move(secondFactorCode) };
    for (const Watcher& watcher : m_watchers) {
        if (watcher.receiver)
            watcher.changed();
    }
}

PasswordResetRequester& DeferredSignInActions::passwordReset()
{
    return *m_reset;
}

QMetaObject::Connection DeferredSignInActions::watch(QObject* receiver, std::function<void()> changed)
{
    if (m_bound)
        return m_bound->watch(receiver, std::move(changed));
    m_watchers.push_back({ receiver, std::move(changed) });
    return {};
}

FirstFrame::FirstFrame(FirstScreenClaim claim, const Preferences& preferences)
    : m_claim(std::move(claim))
{
    const FirstScreen screen = m_claim.screen;
    // Made as start-up makes it (its window step): a plain window holding the view in a
    // margin-less layout, placed and shown by the window controller.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_desktopWindow = std::make_unique<QtDesktopWindow>(m_window.get());
    m_windowController = std::make_unique<DesktopWindowController>(*m_desktopWindow);
    m_windowController->initialize(false);

    // As the root view is: the theme applied before anything is made, the catalogue
    // provided, the page made in the stack that shows pages.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        ThemeApplier::apply(*app, themeOf(preferences));
    m_screen = new QWidget(m_window.get());
    AppL10n::provide(m_screen, QStringLiteral("fr"));
    auto* screenLayout = new QVBoxLayout(m_screen);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->setSpacing(0);
    auto* pages = new QStackedWidget(m_screen);
    screenLayout->addWidget(pages, 1);
    QWidget* page = nullptr;
    if (screen == FirstScreen::SignIn) {
        m_signInPage = new LoginPage(m_actions, pages);
        page = m_signInPage;
    } else {
        page = new SplashPage(pages);
    }
    // The stack shows its page at once, and a page shown lays itself out at the size it
    // has: given the window's (the layouts between have no margins), that happens once,
    // at the size it is painted at, not at a widget's default size first.
    page->resize(m_window->size());
    pages->addWidget(page);
    layout->addWidget(m_screen);
    qApp->installEventFilter(this);
}

FirstFrame::~FirstFrame()
{
    qApp->removeEventFilter(this);
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType() && m_window
        && (watched == m_window.get() || m_window->isAncestorOf(static_cast<QWidget*>(watched)))) {
        m_painted = true;
        qApp->removeEventFilter(this);
        // The backing store is being painted (sized for the window): its pages before its
        // first pixels.
        prefaultBackingStore(m_window.get());
        // Queued: the rest of this paint pass and the flush of the frame come first.
        QPointer<QEventLoop> waiting = m_waiting;
        QTimer::singleShot(0, qApp, [waiting] {
            if (waiting)
                waiting->quit();
        });
    }
    return QObject::eventFilter(watched, event);
}

void FirstFrame::waitUntilPainted(int longestMs)
{
    if (m_painted || !m_window)
        return;
    QEventLoop waiting;
    m_waiting = &waiting;
    QTimer::singleShot(longestMs, &waiting, &QEventLoop::quit);
    waiting.exec();
    m_waiting = nullptr;
}

std::unique_ptr<QWidget> FirstFrame::takeWindow()
{
    // Start-up gives the window a controller of its own.
    m_windowController.reset();
    m_desktopWindow.reset();
    return std::move(m_window);
}

LoginPage* FirstFrame::signInPage() const
{
    return m_signInPage.data();
}

QWidget* FirstFrame::takeSignInPage()
{
    LoginPage* page = m_signInPage.data();
    m_signInPage.clear();
    return page;
}

void FirstFrame::bindSignIn(SignInActions& actions)
{
    m_actions.bind(actions);
}

} // namespace korvane
