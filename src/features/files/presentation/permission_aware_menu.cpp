/*
 * Opens a popup first and fills it as the user's right becomes known. The cubit's states are
 * translated into popup calls by the two render functions, and the popup's closing is passed back
 * to the cubit. The static menu has no cubit, so it fills its popup directly and waits for it to
 * close.
 */
#include "features/files/presentation/permission_aware_menu.h"

#include "core/common/fire_and_forget.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/selection_permission_cubit.h"
#include "features/files/presentation/action_menu_popup.h"

#include <QCoroSignal>

namespace korvane {

namespace {

// Loaded passes the right on; an error passes no right, with the flag set to tell it from a plain
// absence. Any other state counts as loading, and the popup is left alone if it already shows
// that.
void renderItemPermission(ActionMenuPopup* popup, const ItemPermissionCubit& permission)
{
    const ItemPermissionState& state = permission.state();
    if (const auto* loaded = std::get_if<ItemPermissionLoaded>(&state))
        popup->showEntries(loaded->permission, false);
    else if (std::holds_alternative<ItemPermissionError>(state))
        popup->showEntries(std::nullopt, true);
    else if (!popup->isLoading())
        popup->showLoading();
}

void renderSelectionPermission(ActionMenuPopup* popup, const SelectionPermissionCubit& permission)
{
    const SelectionPermissionState& state = permission.state();
    if (const auto* loaded = std::get_if<SelectionPermissionLoaded>(&state))
        popup->showEntries(loaded->permission, false);
    else if (std::holds_alternative<SelectionPermissionError>(state))
        popup->showEntries(std::nullopt, true);
    else if (!popup->isLoading())
        popup->showLoading();
}

} // namespace

ActionMenuPopup* PermissionAwareMenu::show(QWidget* context, QPoint globalPosition, const DriveItem& item,
    QList<PermissionMenuItem> entries, std::unique_ptr<ItemPermissionCubit> permission)
{
    auto* popup = ActionMenuPopup::open(context, globalPosition, ActionMenuPopup::Kind::Item, std::move(entries));
    // The unique_ptr lets go before the popup becomes the QObject parent, otherwise the cubit
    // would be deleted twice. The pointer must not be null, since it is used right away.
    ItemPermissionCubit* holder = permission.release();
    holder->setParent(popup);
    // Connected before resolve starts, so a state emitted during that call still reaches the
    // popup. The popup is also the connection's context, which ends the callback when it is
    // destroyed.
    QObject::connect(
        holder, &StateHolderBase::stateChanged, popup, [popup, holder] { renderItemPermission(popup, *holder); });
    QObject::connect(popup, &ActionMenuPopup::closed, holder, [holder] { holder->close(); });
    fireAndForget(holder->resolve(item.driveId, item.id), QStringLiteral("droits sur l'element"));
    return popup;
}

ActionMenuPopup* PermissionAwareMenu::showForSelection(QWidget* context, QPoint globalPosition,
    const QList<DriveItem>& items, QList<PermissionMenuItem> entries,
    std::unique_ptr<SelectionPermissionCubit> permission)
{
    // Returning here leaves the cubit in its unique_ptr, which deletes it. The check also protects
    // items.first() below, which requires a non-empty list.
    if (items.isEmpty())
        return nullptr;
    auto* popup = ActionMenuPopup::open(context, globalPosition, ActionMenuPopup::Kind::Selection, std::move(entries));
    SelectionPermissionCubit* holder = permission.release();
    holder->setParent(popup);
    QObject::connect(
        holder, &StateHolderBase::stateChanged, popup, [popup, holder] { renderSelectionPermission(popup, *holder); });
    QObject::connect(popup, &ActionMenuPopup::closed, holder, [holder] { holder->close(); });
    // A single drive id, the first item's, is passed for the whole selection, so the items are
    // expected to share one drive.
    fireAndForget(holder->resolveAll(items.first().driveId, items), QStringLiteral("droits sur la selection"));
    return popup;
}

// The list is taken by value because the coroutine edits its own copy; the caller's requirements
// stay untouched. The context is used only before the first suspension.
QCoro::Task<> showStaticItemMenu(QWidget* context, QPoint globalPosition, QList<PermissionMenuItem> entries)
{
    if (entries.isEmpty() || !context)
        co_return;
    // Shown as given: a requirement would otherwise hide the entry with no right to
    // compare it with.
    for (PermissionMenuItem& entry : entries)
        entry.requiredPermission.reset();
    ActionMenuPopup* popup
        = ActionMenuPopup::open(context, globalPosition, ActionMenuPopup::Kind::Selection, std::move(entries));
    // No right and no error: nothing was looked up, and no state change will come to fill this
    // popup later.
    popup->showEntries(std::nullopt, false);
    co_await qCoro(popup, &ActionMenuPopup::closed);
}

} // namespace korvane
