#pragma once

#include "features/collaboration/presentation/open_by_kind.h"
#include "features/files/presentation/secondary_item_action.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QPoint>
#include <functional>
#include <memory>

class QWidget;

namespace korvane {

class Clock;
class ItemPermissionCubit;
class ThumbnailLoader;

// What the quick-access lists (recent files, favorites, shares) do with an item,
// resolved where the application is composed. An action left empty leaves its entry
// out of the menus; without the permission factory the entries that need the manage
// right are left out too.
struct QuickAccessActions {
    // Opens a file by its kind (fileOpenerByKind).
    FileOpenAction openFile;
    // The details, the share dialog (recipients or public link) and the star, as every
    // list of items runs them.
    SecondaryItemActions secondary;
    std::function<std::unique_ptr<ItemPermissionCubit>()> makeItemPermission;
    ThumbnailLoader* thumbnails = nullptr;
    // The card dates; without it the cards show none.
    const Clock* clock = nullptr;
};

// The entries of an item menu that the list adds beside the shared ones.
struct QuickAccessMenuOptions {
    // "Ouvrir" runs this; none leaves the entry out.
    std::function<void()> open;
    bool offerStar = false;
    // "Lien public" (the recent items).
    bool offerPublicLink = false;
    // "Retirer des favoris" runs this; none leaves the entry out.
    std::function<void()> unstar;
    // "Gérer l'accès" (the user's own shares) runs this, with no right to check.
    std::function<void()> manageAccess;
};

// The item menu of the quick-access lists at a global position: "Ouvrir",
// "Afficher les détails", "Lien public" and "Partager…" (manage right only, and only
// where the list offers the link), "Gérer l'accès", "Ajouter aux favoris",
// "Retirer des favoris", each when it applies. The shared entries go through
// handleSecondaryItemAction.
void showQuickAccessMenu(QWidget* context, QPoint globalPosition, const DriveItem& item,
    const QuickAccessActions& actions, const QuickAccessMenuOptions& options);

// The share dialog of the item; its answer is not needed.
void startShareDialog(QWidget* context, const QuickAccessActions& actions, const DriveItem& item);

} // namespace korvane
