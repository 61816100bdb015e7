#pragma once

#include "features/files/application/item_action.h"

class QWidget;

namespace korvane {

struct DetailsDialogContext;
struct DriveItem;

// The item actions that lists outside the browser (search results, recent files) do
// not carry out themselves: the details, on their first tab or on the activity tab.
// True when the action was handled here; any other action does nothing.
bool handleSecondaryItemAction(
    QWidget* context, const DetailsDialogContext& details, const DriveItem& item, ItemAction action);

} // namespace korvane
