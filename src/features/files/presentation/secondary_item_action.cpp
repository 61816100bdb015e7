/*
 * Routes an item's action to whichever optional piece carries it out, after asking handles whether
 * that piece is there. Sharing and starring run as detached coroutines, so true means started, not
 * finished or successful. Since they can outlast the calling list, they keep their own item and
 * function, and watch the widget through a QPointer.
 */
#include "features/files/presentation/secondary_item_action.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/show_error_snackbar.h"
#include "features/files/application/details_panel_rules.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QPointer>
#include <QWidget>
#include <exception>

namespace korvane {

namespace {

// Serves both the recipients and the public link, whose functions share one signature. The
// function is held by value so that, if it wraps a coroutine lambda, its captures stay alive while
// the dialog is awaited.
QCoro::Task<> openSecondaryShareDialog(
    std::function<QCoro::Task<bool>(QWidget*, DriveItem)> open, QPointer<QWidget> context, DriveItem item)
{
    if (!context)
        co_return;
    QCoro::Task<bool> sharing = open(context, std::move(item));
    const bool changed = co_await std::move(sharing);
    Q_UNUSED(changed);
}

// The success is told on the window even when the list has gone meanwhile; a failure
// only while the list is shown.
QCoro::Task<> starSecondaryItem(
    std::function<QCoro::Task<>(QString, QString)> star, QPointer<QWidget> context, DriveItem item)
{
    // Taken before the wait, because the window can no longer be reached through the context once
    // that is gone. With a null context the starring still runs, but nothing is told.
    QPointer<QWidget> window(context ? context->window() : nullptr);
    // The catch blocks only record the failure; it is reported after them, when the context is
    // tested again. A Failure keeps its own content, while another standard exception is wrapped
    // with its message.
    std::optional<Failure> failure;
    try {
        QCoro::Task<> starring = star(item.driveId, item.id);
        co_await std::move(starring);
    } catch (const Failure& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = UnknownFailure(QString::fromUtf8(error.what()));
    }
    if (failure) {
        if (context)
            showErrorSnackbar(context, *failure);
    } else if (window) {
        AppSnackbar::success(window, QStringLiteral("« %1 » ajouté aux favoris").arg(quotedName(item.name)));
    }
}

} // namespace

bool SecondaryItemActions::handles(ItemAction action) const
{
    // An empty std::function converts to false, which is how an absent piece is detected. Both
    // details actions depend on the same optional.
    switch (action) {
    case ItemAction::share:
        return bool(shareItem);
    case ItemAction::publicLink:
        return bool(openLinkSettings);
    case ItemAction::star:
        return bool(starItem);
    case ItemAction::showDetails:
    case ItemAction::showActivity:
        return details.has_value();
    default:
        return false;
    }
}

bool handleSecondaryItemAction(
    QWidget* context, const SecondaryItemActions& actions, const DriveItem& item, ItemAction action)
{
    if (!actions.handles(action))
        return false;
    // The check above guarantees that the function called or the optional dereferenced below is
    // set. The cases must match those in handles: an action added only there would be announced as
    // handled, yet end in the default.
    switch (action) {
    case ItemAction::share:
        fireAndForget(openSecondaryShareDialog(actions.shareItem, context, item), QStringLiteral("partage"));
        return true;
    case ItemAction::publicLink:
        fireAndForget(openSecondaryShareDialog(actions.openLinkSettings, context, item), QStringLiteral("lien public"));
        return true;
    case ItemAction::star:
        fireAndForget(starSecondaryItem(actions.starItem, context, item), QStringLiteral("ajout aux favoris"));
        return true;
    case ItemAction::showDetails:
        openDetailsDialog(context, *actions.details, item, details_panel::info);
        return true;
    case ItemAction::showActivity:
        openDetailsDialog(context, *actions.details, item, details_panel::activity);
        return true;
    default:
        return false;
    }
}

} // namespace korvane
