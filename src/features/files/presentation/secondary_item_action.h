#pragma once

#include "features/files/application/item_action.h"
#include "features/files/presentation/details_dialog.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace korvane {

struct DriveItem;

// What the lists of items outside the browser (search hits, recent files, shared items,
// favorites) run for the actions they do not carry out themselves. An absent piece
// leaves its action unhandled.
struct SecondaryItemActions {
    // The details dialog, on its first tab or on the activity tab.
    std::optional<DetailsDialogContext> details;
    // The share dialog of an item, on its recipients or on its public link; true when
    // a share changed while it was open.
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> shareItem;
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> openLinkSettings;
    // Stars an item on the service; throws its Failure.
    std::function<QCoro::Task<>(QString driveId, QString itemId)> starItem;

    // Whether handleSecondaryItemAction carries the action out.
    bool handles(ItemAction action) const;
};

// Runs one of the shared actions of an item: the share dialog (recipients or public
// link), starring (told, or its failure shown while the context is), the details on the
// "Info" or "Activite" tab. True when the action was handled here; any other action, or
// one whose piece is absent, does nothing and answers false.
bool handleSecondaryItemAction(
    QWidget* context, const SecondaryItemActions& actions, const DriveItem& item, ItemAction action);

} // namespace korvane
