#pragma once

#include "features/files/presentation/permission_menu_item.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QList>
#include <QPoint>
#include <memory>

class QWidget;

namespace korvane {

class ActionMenuPopup;
class ItemPermissionCubit;
class SelectionPermissionCubit;

// Opens the menus whose entries follow the user's right: the item menu on the right
// over one item, the selection menu on the weakest right over a selection. The popup
// owns the permission holder, starts it at once and closes it with itself.
class PermissionAwareMenu {
public:
    static ActionMenuPopup* show(QWidget* context, QPoint globalPosition, const DriveItem& item,
        QList<PermissionMenuItem> entries, std::unique_ptr<ItemPermissionCubit> permission);
    // Nothing opens for an empty selection.
    static ActionMenuPopup* showForSelection(QWidget* context, QPoint globalPosition, const QList<DriveItem>& items,
        QList<PermissionMenuItem> entries, std::unique_ptr<SelectionPermissionCubit> permission);
};

// The entries as they are, with no permission lookup, on the selection menu's card (the
// lists of other features). Nothing opens for an empty list. Completes once the menu is
// gone.
QCoro::Task<> showStaticItemMenu(QWidget* context, QPoint globalPosition, QList<PermissionMenuItem> entries);

} // namespace korvane
