#pragma once

#include "features/files/presentation/item_collaboration_tabs.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace korvane {

class ActiveDriveCubit;
class AuthCubit;
class Clock;
class DrivesListCubit;
class FileTypeFilterController;
class FilesBrowserBloc;
class FilesClipboard;
class FilesRepository;
class ItemPermissionCubit;
class ItemPinning;
class ItemRevealer;
class SelectionPermissionCubit;
class TransfersPanelController;
class UploadQueueCubit;
template <typename State> class StateHolder;
class FilesSortCubit;
class FilesStatusFeed;
class NavigationHistoryCubit;
class SelectionCubit;
class ThumbnailLoader;
class ViewModeCubit;
struct DriveItem;

// How an undo of a deletion went: how many items came back out of the trash, and the
// first refusal when some did not.
struct TrashRestoreReport {
    int restored = 0;
    std::optional<Failure> failure;
};

// What the file browser page works with, resolved where the application is composed.
// The browser holder, the sort, view-mode, history and type-filter holders and the
// active drive outlive the page; the page makes its own selection, and the drive
// selector its own drives list.
struct FilesBrowserPageDependencies {
    FilesBrowserBloc& browser;
    ActiveDriveCubit& activeDrive;
    FilesSortCubit& sort;
    ViewModeCubit& viewMode;
    NavigationHistoryCubit& history;
    FileTypeFilterController& typeFilter;
    const Clock& clock;
    std::function<std::unique_ptr<SelectionCubit>()> makeSelection;
    std::function<std::unique_ptr<DrivesListCubit>()> makeDrivesList;
    // The session whose user the avatar shows and whose drive is "Moi"; may be null.
    AuthCubit* session = nullptr;
    // Item and selection actions. Without the permission factories there are no menus;
    // without the repository, no destination picker (move, copy); without the
    // clipboard, no Ctrl+C and Ctrl+V.
    FilesRepository* files = nullptr;
    FilesClipboard* clipboard = nullptr;
    std::function<std::unique_ptr<ItemPermissionCubit>()> makeItemPermission;
    std::function<std::unique_ptr<SelectionPermissionCubit>()> makeSelectionPermission;
    // Without the queue there is no Ctrl+U, folder import or drop; without the panel
    // controller the status bar's uploads segment opens nothing.
    UploadQueueCubit* uploads = nullptr;
    TransfersPanelController* transfers = nullptr;
    // The status bar's sync state, pinned count and quota; it outlives the page.
    FilesStatusFeed* statusFeed = nullptr;
    // The grid's and the details' thumbnails; without it they show the type icons.
    ThumbnailLoader* thumbnails = nullptr;
    // Without them the item menu offers no pin or unpin, and no "Afficher dans le dossier".
    ItemPinning* pinning = nullptr;
    const ItemRevealer* revealer = nullptr;
    // The ids of the items kept on this device, which the list and the grid mark; without
    // it every item shows as online only.
    StateHolder<QSet<QString>>* pinnedItems = nullptr;
    // Opens a file (a double click, Entrée, "Ouvrir"): in the text viewer when it takes
    // the file, else in the preview, telling the user on the context; without it files
    // are not opened. Saves items as one ZIP archive and gives its path; without it the
    // selection menu offers no archive.
    std::function<void(QWidget* context, const DriveItem& item)> openFile;
    // The online editor: the item menu's "Editer" on office documents, and the blank
    // documents just made; without it neither is offered.
    std::function<void(QWidget* context, const DriveItem& item)> openDocsEditor;
    std::function<QCoro::Task<QString>(QString driveId, QList<DriveItem> items)> downloadZip;
    // The sync banners (offline, unmaterializable, push-blocked, in that order), made
    // as children of the page and stacked above its workspace banner; none when empty.
    std::function<QList<QWidget*>(QWidget* parent)> makeSyncBanners;
    // "Créer un raccourci": the service's shortcut to an item, in a folder.
    std::function<QCoro::Task<>(QString driveId, QString name, QString parentId, QString targetItemId)> createShortcut;
    // The title bar's notification bell; none without it.
    std::function<QWidget*(QWidget* parent)> makeNotificationBell;
    // The header's search field, given the browser it opens folders in; none without it.
    std::function<QWidget*(FilesBrowserBloc& browser, QWidget* parent)> makeHeaderSearch;
    // The details' "Activite" tab for an item; without it the tab shows a notice.
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeActivityTab;
    // The share dialog of an item ("Partager…"); true when a share was changed meanwhile.
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> shareItem;
    // The same dialog at the public link's settings ("Lien public"), and with the password
    // or the expiry in front (Explorer's verbs).
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> openLinkSettings;
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> openLinkPassword;
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> openLinkExpiry;
    // "Transférer la propriété"; true when the item changed owner.
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> transferOwnership;
    // Stars an item on the service ("Ajouter aux favoris"); throws its Failure.
    std::function<QCoro::Task<>(QString driveId, QString itemId)> starItem;
    // Takes items back out of the trash after a deletion ("Annuler"). Without it the
    // deletion snackbar offers no undo.
    std::function<QCoro::Task<TrashRestoreReport>(QList<DriveItem> items)> restoreFromTrash;
    // The details panel's "Partages" tab of an item; a notice stands there without it.
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeSharesTab;
    // The details' comments, tags, versions and lock.
    ItemCollaborationTabs collaborationTabs;
    // The gallery of recent items shown above a drive's root listing; none without it.
    std::function<QWidget*(QWidget* parent)> makeHomeGallery;
    // The compact quota gauge under the workspace banner; none without it.
    std::function<QWidget*(QWidget* parent)> makeQuotaGauge;
};

} // namespace korvane
