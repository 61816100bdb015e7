#include "features/files/presentation/secondary_item_action.h"

#include "features/files/application/details_panel_rules.h"
#include "features/files/presentation/details_dialog.h"
#include "shared_models/drive_item.h"

namespace korvane {

bool handleSecondaryItemAction(
    QWidget* context, const DetailsDialogContext& details, const DriveItem& item, ItemAction action)
{
    switch (action) {
    case ItemAction::showDetails:
        openDetailsDialog(context, details, item, details_panel::info);
        return true;
    case ItemAction::showActivity:
        openDetailsDialog(context, details, item, details_panel::activity);
        return true;
    default:
        return false;
    }
}

} // namespace korvane
