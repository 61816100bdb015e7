#include "app/startup/startup_steps.h"

#include "app/launch/first_frame.h"
#include "app/locator/setup_locator.h"
#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "app/startup/uninstaller_discard_decision.h"
#include "auth_session/auth_cubit.h"
#include "services/cleanup/desktop_uninstall_cleanup_service.h"
#include "core/common/common_log.h"
#include "core/common/fire_and_forget.h"
#include "design_system/feedback/error_state_view.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/forwarded_command_handler.h"
#include "desktop/hide_to_tray_listener.h"
#include "desktop/instance_lock.h"
#include "desktop/korva_tray_service.h"
#include "desktop/qt_desktop_window.h"
#include "desktop/qt_tray_icon.h"
#include "desktop/single_instance.h"
#include "desktop/system_notifier.h"
#include "core/background/background_sync_scheduler.h"
#include "services/explorer/shell_status_service.h"
#include "core/intents/shell_launch_intents.h"
#include "core/locator/service_locator.h"
#include "features/auth/presentation/auth_cubit_sign_in_actions.h"
#include "features/auth/presentation/splash_page.h"
#include "features/files_on_demand/platform/virtual_files_windows.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/local_folder_service.h"
#include "platform_adapter/deferred_start_gate.h"
#include "platform_adapter/system_environment.h"
#include "platform_adapter/xdg_platform_paths.h"

#include <QApplication>
#include <QDir>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <optional>
#include <unistd.h>
#include <variant>

namespace korvane {

StartupContext::StartupContext() = default;

StartupContext::~StartupContext()
{
    // The root view follows the locator's holders, and the locator's services hold
    // references to the desktop pieces: tear down in that order.
    delete rootView.data();
    locator.reset();
}

} // namespace korvane

namespace korvane::startup {

namespace {

QWidget& ensureWindow(StartupContext* context)
{
    // The window the first frame was painted in, with that frame still on screen.
    if (!context->window && context->firstFrame)
        context->window = context->firstFrame->takeWindow();
    if (!context->window) {
        context->window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(context->window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return *context->window;
}

const QString kAlreadyOpenHeadline = QStringLiteral("Korvane est déjà ouvert pour cet utilisateur.");
const QString kAlreadyOpenDetail = QStringLiteral(
    "Une seule copie de Korvane peut synchroniser vos fichiers. Retrouvez celle qui est ouverte par son icône "
    "dans la zone de notification.");

// Platforms that show nothing to anyone: a message box there would wait for ever.
bool canShowWindows()
{
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal");
}

// Opens the gate once a widget of the window's settled screen has painted, after that
// paint pass. Owned by the gate, and gone once the gate opens, whatever opened it.
class FirstFrameGateOpener final : public QObject {
public:
    using SettledScreen = std::function<bool(const QWidget& painted)>;

    FirstFrameGateOpener(QWidget* window, DeferredStartGate* gate, SettledScreen screenSettled)
        : QObject(gate)
        , m_window(window)
        , m_gate(gate)
        , m_screenSettled(std::move(screenSettled))
    {
        QCoreApplication::instance()->installEventFilter(this);
        connect(gate, &DeferredStartGate::opened, this, [this] {
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && m_window
            && (watched == m_window || m_window->isAncestorOf(static_cast<QWidget*>(watched)))
            && m_screenSettled(*static_cast<QWidget*>(watched))) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued twice: the rest of this paint pass, the flush of the frame and what
            // they queued in turn run before the deferred work starts.
            DeferredStartGate* gate = m_gate;
            QTimer::singleShot(0, gate, [gate] { QTimer::singleShot(0, gate, &DeferredStartGate::open); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    DeferredStartGate* m_gate;
    SettledScreen m_screenSettled;
};

} // namespace

QCoro::Task<bool> endRunningInstanceBeforeCleanup(StartupContext* context)
{
    const QString folder = dataFolder(*context);
    InstanceLock::Outcome outcome = InstanceLock::acquire(folder);
    if (auto* lock = std::get_if<std::unique_ptr<InstanceLock>>(&outcome)) {
        // Held until the process ends: no instance starts under the cleanup.
        context->instanceLock = std::move(*lock);
        co_return true;
    }
    // A data folder nobody can lock has no instance running on it either (an instance
    // refuses to start without the lock).
    if (std::holds_alternative<InstanceLock::Failed>(outcome)) {
        qCWarning(lcApp).noquote() << "Dossier de données non verrouillable, nettoyage sans verrou :"
                                   << std::get<InstanceLock::Failed>(outcome).reason;
        co_return true;
    }
    const quint16 port = context->instancePort != 0 ? context->instancePort : SingleInstance::port();
    const QStringList quit { QStringLiteral("--quit") };
    QCoro::Task<bool> asking = SingleInstance::forward(quit, port);
    const bool asked = co_await std::move(asking);
    if (!asked) {
        qCWarning(lcApp) << "Instance en cours injoignable, nettoyage de desinstallation refuse";
        co_return false;
    }
    // The instance ends its event loop and releases the lock as the process ends.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < context->runningInstanceQuitWait.count()) {
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(std::chrono::milliseconds(200));
        co_await tick;
        InstanceLock::Outcome again = InstanceLock::acquire(folder);
        if (auto* lock = std::get_if<std::unique_ptr<InstanceLock>>(&again)) {
            context->instanceLock = std::move(*lock);
            co_return true;
        }
        if (std::holds_alternative<InstanceLock::Failed>(again))
            co_return false;
    }
    co_return false;
}

void reportRefusedCleanup(const StartupContext::Refusal& refusal)
{
    QTextStream(stderr) << refusal.headline << ' ' << refusal.detail << Qt::endl;
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(kCleanupRefusedExitCode); }, Qt::QueuedConnection);
}

QCoro::Task<bool> runUninstallCleanupIfAsked(StartupContext* context)
{
    if (!DesktopUninstallCleanupService::isUninstallInvocation(context->args))
        co_return false;
    const bool alone = co_await endRunningInstanceBeforeCleanup(context);
    if (!alone) {
        context->refusal = { QStringLiteral("Korvane est encore ouvert et ne s'est pas fermé."),
            QStringLiteral("Rien n'a été supprimé. Quittez Korvane depuis son icône dans la zone de notification, "
                           "puis relancez la désinstallation.") };
        co_return true;
    }
    // The uninstaller waits for this process: whatever happens, it ends with code 0.
    try {
        co_await setupServices(context);
        // No frame is painted on this path: what waits for the first one (the database's
        // statements among it) runs now, or the cleanup would wait on it for ever.
        if (context->locator->isRegistered<DeferredStartGate>())
            context->locator->get<DeferredStartGate>().open();
        co_await runUninstallCleanup(*context->locator, context->args);
    } catch (const std::exception& error) {
        qCWarning(lcApp) << "Nettoyage de desinstallation interrompu :" << error.what();
    }
    co_return true;
}

QCoro::Task<UninstallCleanupResult> runUninstallCleanup(ServiceLocator& locator, QStringList args)
{
    UninstallerDiscardDecision decision;
    const bool keepFiles = DesktopUninstallCleanupService::keepsFiles(args);
    DesktopUninstallCleanupService& cleanup = locator.get<DesktopUninstallCleanupService>();
    UninstallCleanupResult result = co_await cleanup.run(UninstallCleanupScope::fullUninstall, keepFiles, decision);
    co_return result;
}

QCoro::Task<bool> claimSingleInstance(StartupContext* context)
{
    // The program bound the port before it painted; its socket is served from here on.
    if (const int socket = context->firstFrame ? context->firstFrame->takeInstanceSocket() : -1; socket >= 0) {
        auto server = std::make_unique<QTcpServer>();
        if (server->setSocketDescriptor(socket)) {
            context->instanceServer = std::move(server);
            co_return false;
        }
        ::close(socket);
    }
    const quint16 port = context->instancePort != 0 ? context->instancePort : SingleInstance::port();
    context->instanceServer = SingleInstance::tryBind(port);
    if (context->instanceServer)
        co_return false;
    const bool forwarded = co_await SingleInstance::forward(context->args, port);
    co_return forwarded;
}

QString dataFolder(const StartupContext& context)
{
    if (context.services.paths)
        return context.services.paths->applicationSupportDir();
    if (context.services.environment)
        return XdgPlatformPaths(*context.services.environment).applicationSupportDir();
    return XdgPlatformPaths(SystemEnvironment()).applicationSupportDir();
}

bool lockDataFolder(StartupContext* context)
{
    // Taken by the program before it painted, and held until the process ends.
    if (context->firstFrame && context->firstFrame->holdsDataFolderLock())
        return true;
    const QString folder = dataFolder(*context);
    InstanceLock::Outcome outcome = InstanceLock::acquire(folder);
    if (auto* lock = std::get_if<std::unique_ptr<InstanceLock>>(&outcome)) {
        context->instanceLock = std::move(*lock);
        return true;
    }
    // A server bound here would take forwarded command lines that no engine of this
    // process would ever serve.
    context->instanceServer.reset();
    if (std::holds_alternative<InstanceLock::Held>(outcome)) {
        context->refusal = { kAlreadyOpenHeadline, kAlreadyOpenDetail };
        qCWarning(lcApp).noquote() << "Dossier de données déjà verrouillé par une autre instance :"
                                   << QDir::toNativeSeparators(folder);
    } else {
        context->refusal = { QStringLiteral("Korvane ne peut pas démarrer."),
            QStringLiteral("Le dossier de données %1 n'a pas pu être verrouillé (%2).")
                .arg(QDir::toNativeSeparators(folder), std::get<InstanceLock::Failed>(outcome).reason) };
    }
    return false;
}

void reportRefusedStart(const StartupContext::Refusal& refusal)
{
    QTextStream(stderr) << refusal.headline << ' ' << refusal.detail << Qt::endl;
    if (!canShowWindows()) {
        // Queued, so it also takes effect when start-up finished before the loop ran.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(kRefusedStartExitCode); }, Qt::QueuedConnection);
        return;
    }
    // One plain-text label: the detail may hold a folder's name.
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Korvane"), refusal.headline + QStringLiteral("\n\n") + refusal.detail);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(kRefusedStartExitCode); });
    box->open();
}

namespace {

void releaseDeferredStart(StartupContext* context)
{
    if (context->locator && context->locator->isRegistered<DeferredStartGate>())
        context->locator->get<DeferredStartGate>().open();
}

void showStartupStuck(StartupContext* context, const QString& step)
{
    QWidget* window = context->window.get();
    if (!window || !window->isVisible() || context->stuckView || !window->layout())
        return;
    auto* view = new ErrorStateView(window);
    view->setObjectName(QStringLiteral("startupStuckView"));
    view->setPresentation(QStringLiteral("Korvane ne parvient pas à démarrer : l'étape « %1 » ne se termine pas. "
                                         "Vos fichiers ne sont pas modifiés. Vous pouvez patienter, ou quitter "
                                         "Korvane et le relancer.")
                              .arg(step),
        QStringLiteral("Quitter Korvane"), std::nullopt);
    view->setRetryOffered(true);
    QObject::connect(view, &ErrorStateView::retryRequested, view, [context] {
        if (context->windowController)
            context->windowController->quit();
        else
            QCoreApplication::exit(0);
    });
    // In place of what the window showed (the splash, most often), which comes back only
    // with the application's view.
    for (int i = 0; i < window->layout()->count(); ++i) {
        if (QWidget* shown = window->layout()->itemAt(i)->widget())
            shown->hide();
    }
    window->layout()->addWidget(view);
    view->show();
    context->stuckView = view;
}

} // namespace

StartupWatchdog& watchSteps(StartupContext* context)
{
    if (!context->watchdog) {
        context->watchdog = std::make_unique<StartupWatchdog>(context->stepWaits);
        QObject::connect(context->watchdog.get(), &StartupWatchdog::stalled, context->watchdog.get(),
            [context](const QString&) { releaseDeferredStart(context); });
        QObject::connect(context->watchdog.get(), &StartupWatchdog::stuck, context->watchdog.get(),
            [context](const QString& step) { showStartupStuck(context, step); });
    }
    return *context->watchdog;
}

void stopWatchingSteps(StartupContext* context)
{
    if (context->watchdog)
        context->watchdog->finish();
    delete context->stuckView.data();
}

void resolveLaunchIntent(StartupContext* context)
{
    context->launchIntent = ShellLaunchIntent::parse(context->args);
    context->startHidden = ShellLaunchIntent::windowStartsHidden(context->launchIntent);
}

QCoro::Task<> initializeWindow(StartupContext* context)
{
    // Quitting goes through the tray or a forwarded "--quit", never through closing a
    // window: the main window only hides.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QWidget& window = ensureWindow(context);
    context->desktopWindow = std::make_unique<QtDesktopWindow>(&window);
    context->windowController = std::make_unique<DesktopWindowController>(*context->desktopWindow);
    context->windowController->initialize(context->startHidden);
    context->hideToTray = std::make_unique<HideToTrayListener>(*context->desktopWindow);
    context->desktopWindow->addListener(context->hideToTray.get());
    co_return;
}

QCoro::Task<> initializeNotifications(StartupContext* context)
{
    context->trayIcon = std::make_unique<QtTrayIcon>();
    context->notifier = SystemNotifier::createDefault(*context->trayIcon);
    context->notifier->init();
    co_return;
}

QCoro::Task<> setupServices(StartupContext* context)
{
    // The platform plug-ins first: services built later take the platform's
    // implementation.
    VirtualFilesWindows::registerWith();
    context->locator = std::make_unique<ServiceLocator>();
    LocatorPlatform platform = context->services;
    if (!platform.http.baseUrl)
        platform.http.baseUrl = QUrl(context->config.apiBaseUrl);
    platform.window = context->windowController.get();
    platform.notifier = context->notifier.get();
    platform.trayIcon = context->trayIcon.get();
    co_await setupLocator(*context->locator, std::move(platform));
}

void listenForForwardedCommandLines(StartupContext* context)
{
    // One synchronous step: a forwarded command line is handled only once the pending
    // slot holds this launch's own intent.
    ShellLaunchIntents& launchIntents = context->locator->get<ShellLaunchIntents>();
    context->forwardedCommands = std::make_unique<ForwardedCommandHandler>(
        *context->windowController, launchIntents, *context->notifier);
    ForwardedCommandHandler* handler = context->forwardedCommands.get();
    const auto serve = [handler](QTcpServer* server) {
        SingleInstance::listen(server, [handler](const QStringList& args) { handler->handle(args); });
    };
    if (context->instanceServer) {
        serve(context->instanceServer.get());
    } else if (context->instanceLock || (context->firstFrame && context->firstFrame->holdsDataFolderLock())) {
        // This process holds the data folder, so no other instance answers on the port:
        // something else held it for a moment (the end of a closed connection stays bound
        // for a minute). It is taken as soon as it is free, so that later launches (the
        // file manager's verbs among them) reach this instance instead of being refused.
        const quint16 port = context->instancePort != 0 ? context->instancePort : SingleInstance::port();
        context->instancePortRetry = std::make_unique<QTimer>();
        QTimer* retry = context->instancePortRetry.get();
        retry->setInterval(std::chrono::seconds(5));
        QObject::connect(retry, &QTimer::timeout, retry, [context, retry, port, serve] {
            context->instanceServer = SingleInstance::tryBind(port);
            if (!context->instanceServer)
                return;
            retry->stop();
            serve(context->instanceServer.get());
        });
        retry->start();
    }
    launchIntents.setPending(context->launchIntent);
}

QCoro::Task<> registerBackgroundSync(StartupContext* context)
{
    // Where the platform has no scheduler the registration fails; start-up goes on.
    BackgroundSyncScheduler* scheduler = nullptr;
    try {
        scheduler = &context->locator->get<BackgroundSyncScheduler>();
    } catch (const std::exception& error) {
        qCInfo(lcApp) << "synchronisation en arriere-plan indisponible:" << error.what();
        co_return;
    }
    const bool registered = co_await startBackgroundSync(scheduler);
    Q_UNUSED(registered);
}

QCoro::Task<> initializeTray(StartupContext* context)
{
    context->locator->get<KorvaTrayService>().initialize();
    co_return;
}

QCoro::Task<> startLocalSync(StartupContext* context)
{
    // No account is bound yet, so both do nothing; the sign-in binding starts the mirror.
    if (!context->locator->isRegistered<RealLocalSyncEngine>())
        co_return;
    RealLocalSyncEngine& engine = context->locator->get<RealLocalSyncEngine>();
    if (context->locator->isRegistered<SystemNotifier>()) {
        SystemNotifier* notifier = &context->locator->get<SystemNotifier>();
        // The window may be hidden in the tray: what waits for the user's answer is told
        // on the desktop once, when it begins.
        QObject::connect(&engine, &RealLocalSyncEngine::pauseStateChanged, &engine,
            [notifier, told = MirrorPauseState {}](const MirrorPauseState& pause) mutable {
                if (pause.folderTrouble && pause.folderTrouble != told.folderTrouble) {
                    notifier->notify(SystemNotifier::applicationName,
                        QStringLiteral("La synchronisation est en pause : le dossier local est introuvable ou vide. "
                                       "Rien n'est supprimé sur le service. Ouvrez Korvane pour choisir que faire."));
                } else if (!pause.folderTrouble && pause.heldDeletionCount > 0 && told.heldDeletionCount == 0) {
                    notifier->notify(SystemNotifier::applicationName,
                        QStringLiteral("%1 éléments ont été supprimés du dossier local. Ouvrez Korvane pour les "
                                       "supprimer aussi sur le service ou les restaurer.")
                            .arg(pause.heldDeletionCount));
                }
                told = pause;
            });
    }
    co_await context->locator->get<LocalFolderService>().ensureExists();
    co_await engine.start();
}

namespace {

QCoro::Task<> startShellStatus(ShellStatusService* service)
{
    try {
        co_await service->start();
    } catch (const std::exception& error) {
        qCDebug(lcApp) << "shell status service not started:" << error.what();
    }
}

} // namespace

void startShellStatusAfterFirstFrame(StartupContext* context)
{
    if (!context->locator->isRegistered<ShellStatusService>())
        return;
    ShellStatusService* service = nullptr;
    try {
        service = &context->locator->get<ShellStatusService>();
    } catch (const std::exception& error) {
        qCDebug(lcApp) << "shell status service not started:" << error.what();
        return;
    }
    const auto start = [service] { fireAndForget(startShellStatus(service), QStringLiteral("statut Explorer")); };
    if (context->locator->isRegistered<DeferredStartGate>())
        context->locator->get<DeferredStartGate>().whenOpen(service, start);
    else
        start();
}

std::unique_ptr<QWidget> createRootView(StartupContext* context)
{
    KorvaneAppDependencies dependencies = rootViewDependencies(*context->locator);
    if (FirstFrameHandOver* painted = context->firstFrame) {
        // The sign-in page on screen becomes the router's: the same widget, what was
        // typed in it and its focus kept, its actions on the session from now on.
        AuthCubit* session = &dependencies.session;
        PasswordResetRequester* passwordReset = &dependencies.passwordReset;
        dependencies.adoptSignInPage = [context, painted, session, passwordReset](QWidget* host) -> QWidget* {
            QWidget* page = painted->takeSignInPage();
            if (!page)
                return nullptr;
            // Moved, the page loses the focus (and shown again, its first field takes it).
            if (QWidget* focused = QApplication::focusWidget(); focused && page->isAncestorOf(focused))
                context->adoptedFocus = focused;
            page->setParent(host);
            context->adoptedSignInActions = std::make_unique<AuthCubitSignInActions>(*session, *passwordReset);
            painted->bindSignIn(*context->adoptedSignInActions);
            return page;
        };
    }
    // Made inside the window: put there afterwards, the whole tree (the first page
    // with it) would be given the style sheet's style again, widget by widget.
    auto view = std::make_unique<KorvaneApp>(std::move(dependencies), &ensureWindow(context));
    context->rootView = view.get();
    return view;
}

void showApplicationView(StartupContext* context, std::unique_ptr<QWidget> view)
{
    QWidget& window = ensureWindow(context);
    // The view's own title names the application inside the toolkit; the window keeps
    // the one the window controller gave it.
    QWidget* painted = view && context->firstFrame ? context->firstFrame->takePaintedScreen() : nullptr;
    if (painted) {
        // In place of the first frame's screen, in one go: no frame is painted between
        // the two, and the focus stays where the user left it.
        const QPointer<QWidget> focused
            = context->adoptedFocus ? context->adoptedFocus.data() : QApplication::focusWidget();
        QWidget* viewWidget = view.release();
        window.layout()->addWidget(viewWidget);
        viewWidget->show();
        delete painted;
        if (focused && window.isAncestorOf(focused))
            focused->setFocus(Qt::OtherFocusReason);
    } else if (view) {
        window.layout()->addWidget(view.release());
    }
    // The window controller decided visibility in step 6; without one (tests that run
    // only this step) the window follows the start-hidden flag.
    if (!context->windowController && !context->startHidden)
        window.show();
}

void openDeferredStartAfterFirstFrame(StartupContext* context)
{
    if (!context->locator || !context->locator->isRegistered<DeferredStartGate>())
        return;
    DeferredStartGate* gate = &context->locator->get<DeferredStartGate>();
    if (gate->isOpen())
        return;
    QWidget* window = context->window.get();
    // A hidden window (a silent launch) paints nothing that the work could delay.
    if (!window || !window->isVisible()) {
        gate->open();
        return;
    }
    // The splash shown while the stored session is looked for is not the first screen
    // yet: the sign-in page or the files follow it, once the session is known.
    FirstFrameGateOpener::SettledScreen screenSettled = [](const QWidget&) { return true; };
    if (context->rootView && context->locator->isRegistered<AuthCubit>()) {
        const AuthCubit* session = &context->locator->get<AuthCubit>();
        screenSettled = [session](const QWidget& painted) {
            if (std::holds_alternative<AuthInitial>(session->state())
                || std::holds_alternative<AuthChecking>(session->state()))
                return false;
            for (const QWidget* widget = &painted; widget; widget = widget->parentWidget()) {
                if (qobject_cast<const SplashPage*>(widget))
                    return false;
            }
            return true;
        };
    }
    new FirstFrameGateOpener(window, gate, std::move(screenSettled));
    // A restored session: the window already shows its first frame (the splash), and the
    // files it goes on to are read from the database, so holding the database until they
    // have painted would only show them empty first.
    if (context->rootView && context->locator->isRegistered<AuthCubit>()) {
        const AuthCubit* session = &context->locator->get<AuthCubit>();
        const auto openOnceSignedIn = [session, gate] {
            if (std::holds_alternative<Authenticated>(session->state()))
                QTimer::singleShot(0, gate, &DeferredStartGate::open);
        };
        QObject::connect(session, &StateHolderBase::stateChanged, gate, openOnceSignedIn);
        openOnceSignedIn();
    }
    // A window that never paints (on a display that never exposes it) must not keep the
    // deferred work waiting for ever.
    QTimer::singleShot(context->longestWaitForFirstFrame, gate, &DeferredStartGate::open);
}

} // namespace korvane::startup
