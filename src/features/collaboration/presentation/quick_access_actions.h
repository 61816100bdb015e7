#pragma once

#include "features/collaboration/presentation/open_by_kind.h"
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
    std::function<QCoro::Task<>(QWidget* context, DriveItem item)> showDetails;
    // The share dialog; true when a share was changed meanwhile.
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> shareItem;
    // Stars an item on the service; throws its Failure.
    std::function<QCoro::Task<>(QString driveId, QString itemId)> starItem;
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
    // "Retirer des favoris" runs this; none leaves the entry out.
    std::function<void()> unstar;
    // "Gérer l'accès" (the user's own shares) runs this, with no right to check.
    std::function<void()> manageAccess;
};

// The item menu of the quick-access lists at a global position: "Ouvrir",
// "Afficher les détails", "Partager…" (manage right only), "Gérer l'accès",
// "Ajouter aux favoris", "Retirer des favoris", each when it applies.
void showQuickAccessMenu(QWidget* context, QPoint globalPosition, const DriveItem& item,
    const QuickAccessActions& actions, const QuickAccessMenuOptions& options);

// The share dialog of the item; its answer is not needed.
void startShareDialog(QWidget* context, const QuickAccessActions& actions, const DriveItem& item);

} // namespace korvane
