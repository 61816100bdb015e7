/*
 * Coroutines that start a request through an injected dependency, wait for it, then report the
 * outcome in a snackbar. The page and this object can be destroyed during a wait, so whatever is
 * needed afterwards is copied or put in a QPointer beforehand. Only openThenRefresh() goes back to
 * its members after waiting, and it checks a lifetime watch first. Exceptions are turned into a
 * Failure or a text inside the try block and shown after it.
 */
#include "features/files/presentation/files_browser_actions.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/toast/app_snackbar.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_spec.h"
#include "design_system/toast/toast_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/details_panel_rules.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/files_clipboard.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/item_pinning.h"
#include "features/files/application/item_revealer.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/selection_permission_cubit.h"
#include "features/files/application/undoable_action.h"
#include "features/files/data/files_log.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/presentation/keyboard_shortcuts_help_dialog.h"
#include "features/files/presentation/move_item_dialog.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "features/files/presentation/undo_snackbar.h"
#include "shared_models/failure.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <chrono>
#include <exception>
#include <optional>

// The verbs of one item or a selection that ask the service or the desktop: keep on the
// device, share, star, shortcut, reveal, download as an archive.
namespace korvane {

namespace {

// A thrown Failure is copied out as it is; any other exception keeps only its what() text, wrapped
// as an UnknownFailure.
Failure failureOf(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return *failure;
    return UnknownFailure(QString::fromUtf8(error.what()));
}

} // namespace

// The success text goes to the window that asked, even when the page has gone since;
// a failure is shown only while the page is.
QCoro::Task<> FilesBrowserActions::setKeptOnDevice(DriveItem item, bool keep)
{
    ItemPinning* pinning = m_deps.pinning;
    if (!pinning)
        co_return;
    QPointer<QWidget> page(m_page);
    // The window is tracked apart from the page because it can outlive it; both must be read
    // before the first await, while m_page is still valid.
    QPointer<QWidget> window(m_page->window());
    std::optional<Failure> failure;
    try {
        if (keep)
            co_await pinning->pin(item);
        else
            co_await pinning->unpin(item.id);
    } catch (const std::exception& error) {
        // Only recorded here, so that the choice between error and success text is made in one
        // place below.
        failure = failureOf(error);
    }
    if (failure) {
        if (page)
            showErrorSnackbar(page, *failure);
    } else if (window) {
        AppSnackbar::info(window,
            (keep ? QStringLiteral("« %1 » sera gardé sur cet appareil")
                  : QStringLiteral("« %1 » disponible en ligne uniquement"))
                .arg(quotedName(item.name)));
    }
}

// Both parameters are taken by value: they live in the coroutine's frame, so the callable and the
// item last through the wait even if m_deps is destroyed.
QCoro::Task<> FilesBrowserActions::openThenRefresh(
    std::function<QCoro::Task<bool>(QWidget*, DriveItem)> open, DriveItem item)
{
    if (!open)
        co_return;
    // The watch must be taken before the dialog opens, since the object may go while it is up.
    const LifetimeGuard::Watch alive = m_guard.watch();
    QCoro::Task<bool> opening = open(m_page, item);
    const bool changed = co_await std::move(opening);
    // Nothing is reloaded when the dialog reports no change. The watch is tested before m_deps and
    // the signal are touched.
    if (!changed || !alive)
        co_return;
    m_deps.browser.add(RefreshCurrent {});
    Q_EMIT sharingChanged();
}

QCoro::Task<> FilesBrowserActions::transferOwnership(DriveItem item)
{
    // The local copy keeps the callable, and anything it captured, alive until the transfer ends,
    // whatever happens to m_deps.
    std::function<QCoro::Task<bool>(QWidget*, DriveItem)> transfer = m_deps.transferOwnership;
    if (!transfer)
        co_return;
    // Tracked separately from the page, as either one may be gone when the dialog closes.
    QPointer<FilesBrowserBloc> browser(&m_deps.browser);
    QPointer<QWidget> page(m_page);
    QCoro::Task<bool> transferring = transfer(m_page, item);
    const bool transferred = co_await std::move(transferring);
    // Unlike starring, a finished transfer is announced only while the page exists; without it
    // there is no refresh either.
    if (!transferred || !page)
        co_return;
    AppSnackbar::success(page, QStringLiteral("Propriété transférée avec succès."));
    if (browser)
        browser->add(RefreshCurrent {});
}

// The success is told on the window even when the page has gone meanwhile; a failure
// only while the page is.
QCoro::Task<> FilesBrowserActions::starItem(DriveItem item)
{
    std::function<QCoro::Task<>(QString, QString)> star = m_deps.starItem;
    if (!star)
        co_return;
    QPointer<QWidget> page(m_page);
    QPointer<QWidget> window(m_page->window());
    std::optional<Failure> failure;
    try {
        // The task yields no value, so returning without an exception is what counts as success.
        co_await star(item.driveId, item.id);
    } catch (const std::exception& error) {
        failure = failureOf(error);
    }
    if (failure) {
        if (page)
            showErrorSnackbar(page, *failure);
    } else if (window) {
        AppSnackbar::success(window, QStringLiteral("« %1 » ajoute aux favoris").arg(quotedName(item.name)));
    }
}

// The shortcut lands in the open folder; the service picks a free name when this one is
// taken. The success is told on the window even when the page has gone meanwhile.
QCoro::Task<> FilesBrowserActions::createShortcutTo(DriveItem item)
{
    const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>();
    if (!loaded || !m_deps.createShortcut)
        co_return;
    // The ids are copied before the wait because the user may open another folder meanwhile. The
    // shortcut goes to the folder open at the time of the call, and the drive is that folder's,
    // not the item's.
    const QString driveId = loaded->driveId;
    const QString folderId = loaded->current.id;
    // The suffix follows the whole name, extension included: "Budget.xlsx" gives "Budget.xlsx
    // (raccourci)".
    const QString name = item.name + QStringLiteral(" (raccourci)");
    std::function<QCoro::Task<>(QString, QString, QString, QString)> create = m_deps.createShortcut;
    QPointer<FilesBrowserBloc> browser(&m_deps.browser);
    QPointer<QWidget> page(m_page);
    QPointer<QWidget> window(m_page->window());
    std::optional<Failure> failure;
    try {
        co_await create(driveId, name, folderId, item.id);
    } catch (const std::exception& error) {
        failure = failureOf(error);
    }
    if (failure) {
        if (page)
            showErrorSnackbar(page, *failure);
        co_return;
    }
    // The refresh depends on the browser alone, so it is sent even when the page has gone.
    if (browser)
        browser->add(RefreshCurrent {});
    if (window)
        AppSnackbar::info(window, QStringLiteral("Raccourci vers « %1 » créé.").arg(quotedName(item.name)));
}

QCoro::Task<> FilesBrowserActions::revealItem(DriveItem item)
{
    const ItemRevealer* revealer = m_deps.revealer;
    if (!revealer)
        co_return;
    QPointer<QWidget> page(m_page);
    const ItemRevealer::Outcome outcome = co_await revealer->reveal(item);
    if (!page)
        co_return;
    // Success stays silent. An item that is not on the device gets an information message, and
    // only a file manager that fails to open counts as an error.
    switch (outcome) {
    case ItemRevealer::Outcome::Revealed:
        co_return;
    case ItemRevealer::Outcome::NotLocal:
        AppSnackbar::info(page, kNotLocal.arg(quotedName(item.name)));
        co_return;
    case ItemRevealer::Outcome::FileManagerFailed:
        AppSnackbar::error(page, kFileManagerFailed);
        co_return;
    }
}

QCoro::Task<> FilesBrowserActions::downloadSelectionZip(QList<DriveItem> items)
{
    // The first item is read further down for its drive, so an empty list must stop here.
    if (items.isEmpty())
        co_return;
    QPointer<QWidget> page(m_page);
    // The message may stay up for as long as 120 seconds and can vanish before the archive is
    // ready, hence the QPointer.
    QPointer<ToastView> preparing = KorvaToast::show(m_page,
        ToastSpec { QStringLiteral("Préparation du ZIP (%1 éléments)…").arg(items.size()), ToastSeverity::Info,
            std::chrono::seconds(120) });
    // Captures the two guarded pointers and not this, so it can run after the object has been
    // destroyed.
    const auto hidePreparing = [page, preparing] {
        if (page && preparing)
            KorvaToast::of(page)->dismiss(preparing);
    };
    std::function<QCoro::Task<QString>(QString, QList<DriveItem>)> download = m_deps.downloadZip;
    // Must be read before the list is moved into the call. A single drive id is sent for the whole
    // list, so the items are expected to share one drive.
    const QString driveId = items.first().driveId;
    QString path;
    std::optional<Failure> failure;
    QString otherError;
    try {
        path = co_await download(driveId, std::move(items));
    } catch (const Failure& error) {
        failure = error;
    } catch (const std::exception& error) {
        otherError = QString::fromUtf8(error.what());
    }
    // Runs before the outcome is examined, so the waiting message goes away on success and on
    // failure alike.
    hidePreparing();
    if (!page)
        co_return;
    if (failure)
        showErrorSnackbar(page, *failure);
    else if (!otherError.isEmpty())
        AppSnackbar::error(page, QStringLiteral("Échec du téléchargement ZIP : ") + otherError);
    else
        AppSnackbar::success(page, QStringLiteral("Archive enregistrée : ") + path);
}

} // namespace korvane
