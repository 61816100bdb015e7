/*
 * Carries out the launch intents that the chain hands over one call at a time to process, which
 * drops the unsupported ones and passes the rest to ShellIntentDispatcher with callbacks into this
 * presenter. Those callbacks act without a window change, open the item in the application, or
 * show a ShellPopupHost whose step comes back here to pick a dialog. The work is made of
 * coroutines that can outlive the presenter, so what is needed after a suspension is copied into
 * locals first, and members are touched again only after a lifetime check.
 */
#include "features/shell/presentation/shell_intent_presenter.h"

#include "core/common/fire_and_forget.h"
#include "core/common/until_destroyed.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/toast/app_snackbar.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/system_notifier.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/shell/application/files_browser_state_waiter.h"
#include "features/shell/application/shell_intent_chain.h"
#include "features/shell/application/shell_intent_dispatcher.h"
#include "features/shell/application/shell_link_actions.h"
#include "features/shell/application/shell_log.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/shell/presentation/shell_popup_host.h"
#include "shared_models/files_repository.h"

#include <exception>
#include <stdexcept>

namespace korvane {

namespace {

// Groups the actions whose popup takes the share size; for the others popupSize names no size of
// its own.
bool opensShareDialog(ShellAction action)
{
    switch (action) {
    case ShellAction::share:
    case ShellAction::passwordLink:
    case ShellAction::expiryLink:
    case ShellAction::sendToUser:
    case ShellAction::showShares:
    case ShellAction::managePermissions:
        return true;
    default:
        return false;
    }
}

} // namespace

QString ShellIntentPresenter::openedText(const QString& name)
{
    return QStringLiteral("« ") + name + QStringLiteral(" » ouvert dans Korvane.");
}

QString ShellIntentPresenter::detailsFailedText(const QString& name)
{
    return QStringLiteral("Impossible d'afficher les détails de « ") + name + QStringLiteral(" ».");
}

QString ShellIntentPresenter::removeQuestion(const QString& name)
{
    return QStringLiteral("Revoquer tous les partages et le lien public de « ") + name
        + QStringLiteral(" » ? Cette action est irreversible.");
}

ShellIntentPresenter::ShellIntentPresenter(RootScaffold& scaffold, ShellIntentDependencies deps)
    : QObject(&scaffold)
    , m_scaffold(&scaffold)
    , m_deps(std::move(deps))
    , m_chain(new ShellIntentChain([this](ShellLaunchIntent intent) { return process(std::move(intent)); }, this))
{
    // Attached in the body, when the members are initialised, so an intent delivered at once would
    // already find the scaffold and the dependencies.
    m_chain->attach(m_deps.intents);
}

ShellIntentPresenter::~ShellIntentPresenter() = default;

std::optional<QSize> ShellIntentPresenter::popupSize(ShellAction action)
{
    if (opensShareDialog(action))
        return kShareSize;
    return std::nullopt;
}

// An action counts as supported when the dependency it cannot do without is there. The steps
// further down use links, files and the dialog callables without testing them again, so a looser
// answer here would lead to a null pointer or an empty function.
bool ShellIntentPresenter::supports(ShellAction action) const
{
    switch (action) {
    case ShellAction::syncNow:
        return bool(m_deps.syncNow);
    case ShellAction::copyLink:
    case ShellAction::openInBrowser:
        return m_deps.links != nullptr;
    case ShellAction::openInApp:
        return m_deps.files != nullptr;
    case ShellAction::showDetails:
    case ShellAction::showActivity:
        // Without the dialog the user is told that the details cannot be shown.
        return m_deps.files != nullptr;
    case ShellAction::removeShares:
        return m_deps.links != nullptr;
    case ShellAction::share:
    case ShellAction::sendToUser:
    case ShellAction::showShares:
    case ShellAction::managePermissions:
        return bool(m_deps.showShareDialog);
    case ShellAction::passwordLink:
        return bool(m_deps.showLinkPassword);
    case ShellAction::expiryLink:
        return bool(m_deps.showLinkExpiry);
    }
    return false;
}

void ShellIntentPresenter::notify(const QString& title, const QString& body) const
{
    // The notifier is optional; without one the message is dropped.
    if (m_deps.notifier)
        m_deps.notifier->notify(title, body);
}

QCoro::Task<> ShellIntentPresenter::process(ShellLaunchIntent intent)
{
    if (!supports(intent.action)) {
        qCInfo(lcShell) << "action Explorer indisponible dans cette version:" << shellActionFlag(intent.action);
        co_return;
    }
    // The handler mounted holds its own guarded pointer and can be asked even after the presenter
    // is gone. The handlers below that capture this have no such protection, and are valid only
    // while the presenter lives.
    QPointer<RootScaffold> scaffold = m_scaffold;
    ShellIntentHandlers handlers {
        .mounted = [scaffold] { return !scaffold.isNull(); },
        .syncNow = m_deps.syncNow,
        .resolve = m_deps.resolve,
        .runSilent = [this](ShellAction action, ShellShareTarget target) { return runSilent(action, target); },
        .openInApp = [this](ShellShareTarget target) { return openInApp(target); },
        .runPopup = [this](ShellAction action, ShellShareTarget target) { return runPopup(action, target); },
        .notify = [this](const QString& title, const QString& body) { notify(title, body); },
    };
    QCoro::Task<> processing = ShellIntentDispatcher::process(std::move(handlers), std::move(intent));
    co_await std::move(processing);
}

QCoro::Task<> ShellIntentPresenter::runSilent(ShellAction action, ShellShareTarget target)
{
    // Not null here, since supports lets these two actions through only with links. Any other
    // action falls past both branches and does nothing.
    ShellLinkActions* links = m_deps.links;
    if (action == ShellAction::copyLink) {
        QCoro::Task<> copying = links->copyPublicLink(target);
        co_await std::move(copying);
    } else if (action == ShellAction::openInBrowser) {
        QCoro::Task<> opening = links->openInBrowser(target);
        co_await std::move(opening);
    }
}

// A folder brings the files on screen as they are (the browser keeps its folder); a
// file opens in the application's viewers over the frame.
QCoro::Task<> ShellIntentPresenter::openInApp(ShellShareTarget target)
{
    // Taken before the first suspension: the presenter may be destroyed while the item is being
    // fetched.
    const LifetimeGuard::Watch alive = m_guard.watch();
    FilesRepository* files = m_deps.files;
    std::optional<DriveItem> item;
    try {
        item = co_await files->getItem(target.driveId, target.itemId);
    } catch (const std::exception& error) {
        // A failed fetch is only logged; item stays empty and ends in the failure message below.
        qCDebug(lcShell) << "element non ouvert dans l'application:" << error.what();
    }
    // The watch is tested first because m_scaffold is itself a member, and reading it from a
    // destroyed presenter would be invalid.
    if (!alive || !m_scaffold)
        co_return;
    if (item && item->isFolder()) {
        m_scaffold->showFiles();
        AppSnackbar::info(m_scaffold, openedText(item->name));
    } else if (item && m_deps.openFile) {
        m_deps.openFile(m_scaffold, *item);
    } else {
        // Shared by two cases: the item could not be fetched, or it is a file and no opener was
        // supplied.
        AppSnackbar::info(m_scaffold, kOpenInAppFailed);
    }
}

// Brackets the popup between entering and leaving the compact window, and stays suspended for as
// long as the host exists. With the scaffold already gone, the window enters and leaves compact
// mode without showing a host.
QCoro::Task<> ShellIntentPresenter::runPopup(ShellAction action, ShellShareTarget target)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // Copied to a local because the last step runs after the wait, when the presenter and its
    // members may no longer exist.
    DesktopWindowController* window = m_deps.window;
    if (window)
        window->enterCompactPopup(popupSize(action));
    if (m_scaffold) {
        QWidget* top = m_scaffold->window();
        // The host lives in the window, which may outlast this presenter.
        auto* host = new ShellPopupHost(
            action, target,
            [alive, presenter = this](QPointer<ShellPopupHost> page) { return hostStep(alive, presenter, page); }, top);
        host->start();
        Q_EMIT popupShown(host);
        // Resumes on the destruction of the host, not on the end of its step: a host merely hidden
        // would leave the window compact.
        co_await untilDestroyed(host);
    }
    // The window may be gone with the root layout; the controller outlives both.
    if (window)
        window->exitCompactPopup();
}

// Receives the presenter as a plain pointer beside its watch, so the host can call it at any time:
// the pointer is followed only when the watch still holds, and otherwise the step ends at once.
QCoro::Task<> ShellIntentPresenter::hostStep(
    LifetimeGuard::Watch alive, ShellIntentPresenter* presenter, QPointer<ShellPopupHost> host)
{
    if (alive && host) {
        QCoro::Task<> step = presenter->runHostStep(host);
        co_await std::move(step);
    }
}

// Chooses the dialog from the action the host was made with. The two details actions share one
// dialog and differ only in the tab index; an action without a dialog ends the step immediately.
QCoro::Task<> ShellIntentPresenter::runHostStep(QPointer<ShellPopupHost> host)
{
    switch (host->action()) {
    case ShellAction::showDetails:
        co_await showDetails(host, 0);
        co_return;
    case ShellAction::showActivity:
        co_await showDetails(host, 3);
        co_return;
    case ShellAction::removeShares:
        co_await removeShares(host);
        co_return;
    case ShellAction::share:
    case ShellAction::sendToUser:
    case ShellAction::showShares:
    case ShellAction::managePermissions:
        co_await showShareDialog(host);
        co_return;
    case ShellAction::passwordLink:
    case ShellAction::expiryLink:
        co_await showLinkSettings(host);
        co_return;
    default:
        co_return;
    }
}

QCoro::Task<> ShellIntentPresenter::showDetails(QPointer<ShellPopupHost> host, int tab)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // Copied from the host, as the failure message still needs the name when the host is gone.
    const ShellShareTarget target = host->target();
    FilesRepository* files = m_deps.files;
    // A copy keeps the callable alive across the suspensions, even if the presenter and its
    // dependencies are destroyed meanwhile.
    auto showDialog = m_deps.showDetails;
    try {
        // Thrown so that a missing dialog takes the same road as a failed fetch: logged, then told
        // to the user.
        if (!showDialog)
            throw std::runtime_error("details dialog not available");
        DriveItem item = co_await files->getItem(target.driveId, target.itemId);
        // The popup was closed during the fetch: there is nothing to show the dialog over, and no
        // failure to report.
        if (!host)
            co_return;
        QWidget* context = host;
        QCoro::Task<> showing = showDialog(context, std::move(item), tab);
        co_await std::move(showing);
    } catch (const std::exception& error) {
        qCDebug(lcShell) << "details non affiches:" << error.what();
        // Only the message needs the presenter, through its notifier, hence the check here and not
        // before the log.
        if (alive)
            notify(ShellIntentDispatcher::kTitle, detailsFailedText(target.name));
    }
}

QCoro::Task<> ShellIntentPresenter::removeShares(QPointer<ShellPopupHost> host)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const ShellShareTarget target = host->target();
    ShellLinkActions* links = m_deps.links;
    const QString question = removeQuestion(target.name);
    const QString confirm = QStringLiteral("Supprimer");
    QWidget* context = host;
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(context, kRemoveTitle, question, confirm);
    const std::optional<bool> answer = co_await std::move(asking);
    // Removal needs an explicit yes. An optional without a value differs from true just as false
    // does, so a question that ends with no answer also leaves the shares in place. A presenter or
    // host that disappeared during the question cancels it too.
    if (!alive || !host || answer != true)
        co_return;
    QCoro::Task<> removing = links->removeShares(target);
    co_await std::move(removing);
}

QCoro::Task<> ShellIntentPresenter::showShareDialog(QPointer<ShellPopupHost> host)
{
    const ShellShareTarget target = host->target();
    // Copied for the length of the dialog; supports has already ruled out an empty function for
    // the actions that lead here.
    std::function<QCoro::Task<>(QWidget*, ShellShareTarget)> show = m_deps.showShareDialog;
    QWidget* context = host;
    QCoro::Task<> showing = show(context, target);
    co_await std::move(showing);
}

QCoro::Task<> ShellIntentPresenter::showLinkSettings(QPointer<ShellPopupHost> host)
{
    const ShellShareTarget target = host->target();
    // Only passwordLink and expiryLink are routed here, so whatever is not the password case opens
    // the expiry dialog. The choice is made before suspending, while the host is still there to be
    // read.
    std::function<QCoro::Task<>(QWidget*, ShellShareTarget)> show
        = host->action() == ShellAction::passwordLink ? m_deps.showLinkPassword : m_deps.showLinkExpiry;
    QWidget* context = host;
    QCoro::Task<> showing = show(context, target);
    co_await std::move(showing);
}

} // namespace korvane

#include "moc_shell_intent_presenter.cpp"
