#pragma once

#include "features/files/presentation/files_browser_page_dependencies.h"
#include "features/files/presentation/item_collaboration_tabs.h"
#include "core/common/lifetime_guard.h"
#include "features/files/application/item_action.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace korvane {

class ActiveDriveCubit;
class FilesBrowserBloc;
class FilesClipboard;
class FilesRepository;
class ItemPermissionCubit;
class ItemPinning;
class ItemRevealer;
class SelectionCubit;
class SelectionPermissionCubit;
class ThumbnailLoader;
struct UndoableAction;

// What the item and selection actions of the browser page work with. Menus need the
// two permission factories; moves and copies need the repository for the destination
// picker; Ctrl+C and Ctrl+V need the clipboard. What is missing is not offered.
struct FilesBrowserActionsDependencies {
    FilesBrowserBloc& browser;
    SelectionCubit& selection;
    ActiveDriveCubit& activeDrive;
    FilesRepository* files = nullptr;
    FilesClipboard* clipboard = nullptr;
    std::function<std::unique_ptr<ItemPermissionCubit>()> makeItemPermission;
    std::function<std::unique_ptr<SelectionPermissionCubit>()> makeSelectionPermission;
    // The details dialog's previews and its owner row ("Moi"); both may be absent.
    ThumbnailLoader* thumbnails = nullptr;
    std::function<std::optional<QString>()> ownerLabel;
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeActivityTab;
    // Shows the details docked in the page at a tab (the item selected alone, or the
    // selection without one); false when the window is too narrow, for the dialog.
    std::function<bool(const std::optional<DriveItem>& item, int tabIndex)> dockDetails;
    // Keeping items on this device ("Toujours garder sur cet appareil" and its inverse).
    ItemPinning* pinning = nullptr;
    // "Afficher dans le dossier".
    const ItemRevealer* revealer = nullptr;
    std::function<void(QWidget* context, const DriveItem& item)> openFile;
    // Opens an office document in the online editor; without it the menu has no entry.
    std::function<void(QWidget* context, const DriveItem& item)> openDocsEditor;
    std::function<QCoro::Task<QString>(QString driveId, QList<DriveItem> items)> downloadZip;
    // Asks the service for a shortcut named `name` to the target in the folder.
    std::function<QCoro::Task<>(QString driveId, QString name, QString parentId, QString targetItemId)> createShortcut;
    // The share dialog of an item; true when a share was changed while it was open.
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> shareItem;
    // The share dialog at the public link's settings.
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> openLinkSettings;
    // "Transférer la propriété"; true when the item changed owner.
    std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> transferOwnership;
    // "Ajouter aux favoris"; throws its Failure.
    std::function<QCoro::Task<>(QString driveId, QString itemId)> starItem;
    // Takes items back out of the trash (the deletion snackbar's "Annuler"). Without it
    // there is no "Annuler".
    std::function<QCoro::Task<TrashRestoreReport>(QList<DriveItem> items)> restoreFromTrash;
    // The details panel's "Partages" tab, for the details dialog.
    std::function<QWidget*(const DriveItem& item, QWidget* parent)> makeSharesTab;
    ItemCollaborationTabs collaborationTabs;
};

// The item actions and selection actions of the file browser page: the menus, the
// confirmations and pickers, in-place renaming, the in-app clipboard, the keys that
// act on the selection, and the snackbars of the browser's undo and error streams.
class FilesBrowserActions : public QObject {
    Q_OBJECT
public:
    FilesBrowserActions(FilesBrowserActionsDependencies deps, QWidget* page);
    ~FilesBrowserActions() override;

    // The actions the item menu offers here: those whose feature is present.
    QSet<ItemAction> availableItemActions() const;

    // The selection menu when the item belongs to a selection of two or more, else the
    // item menu of the item alone.
    void showItemOrSelectionMenu(const DriveItem& item, QPoint globalPosition);
    void onItemAction(const DriveItem& item, ItemAction action);

    void deleteSelected();
    // The details of an item at a tab, or of the current selection without item: docked
    // in a wide page, else in the dialog.
    void showDetails(const std::optional<DriveItem>& item, int tabIndex);
    // The details of the selection in the dialog, also when nothing is selected (the
    // panel then says what to do): the page's details button on a page too narrow to
    // dock them.
    void showSelectionDetailsDialog();
    void moveSelected();
    void copySelected();
    void renameSelected();
    // The selection bar's "Partager": the share dialog of the only selected item.
    void shareSelected();
    // Ctrl+Shift+S and Ctrl+L: the share dialog of the only selected item, on its
    // recipients or on its public link.
    void shareSelectedByKey();
    void openPublicLinkOfSelected();
    void copySelectionToClipboard();
    void pasteIntoCurrentFolder();
    void showHelp();

    const std::optional<QString>& renamingItemId() const { return m_renamingId; }
    void startInlineRename(const DriveItem& item);
    void submitInlineRename(const DriveItem& item, const QString& newName);
    void cancelInlineRename();

    // What the undo of a deletion says once items are back.
    static QString restoredText(int count);

    static inline const QString kShareOneFromBar = QStringLiteral("Sélectionnez un seul élément pour partager");
    static inline const QString kShareOneFromKeys = QStringLiteral("Selectionne un seul item pour partager");

    // Delete, Ctrl+C, Ctrl+V, F2, the two share keys and the help keys, on the page and
    // its children.
    void installShortcuts();

Q_SIGNALS:
    void renamingItemChanged(const std::optional<QString>& itemId);
    // The share dialog said it changed the sharing of an item (the page then reloads the
    // shares an open details panel lists).
    void sharingChanged();

private:
    void openDetailsInDialog(const std::optional<DriveItem>& item, int tabIndex);
    enum class Transfer { Move, Copy };
    static inline const QString kNotLocal
        = QStringLiteral("« %1 » n'est pas disponible localement. Ouvrez-le ou epinglez-le d'abord.");
    static inline const QString kFileManagerFailed = QStringLiteral("Impossible d'ouvrir l'explorateur de fichiers.");

    QCoro::Task<> openItemMenu(DriveItem item, QPoint globalPosition);
    // Pins the item (keep) or lets it go back to online only.
    QCoro::Task<> setKeptOnDevice(DriveItem item, bool keep);
    QCoro::Task<> revealItem(DriveItem item);
    QCoro::Task<> createShortcutTo(DriveItem item);
    // Opens a dialog on the item (the share dialog, the public link's settings); when it
    // changed something while the page is still there, reloads the folder and says so.
    QCoro::Task<> openThenRefresh(std::function<QCoro::Task<bool>(QWidget*, DriveItem)> open, DriveItem item);
    QCoro::Task<> transferOwnership(DriveItem item);
    QCoro::Task<> starItem(DriveItem item);
    QCoro::Task<> undoDeletion(QList<DriveItem> items);

    QCoro::Task<> confirmAndDelete(DriveItem item);
    QCoro::Task<> downloadSelectionZip(QList<DriveItem> items);
    QCoro::Task<> confirmAndDeleteMany(QList<DriveItem> items);
    QCoro::Task<> pickAndTransfer(QList<DriveItem> items, Transfer transfer, bool single);
    void onUndoableAction(const UndoableAction& action);
    void onUndoableDeletions(const QList<DriveItem>& items);
    void setRenaming(const std::optional<QString>& itemId);

    FilesBrowserActionsDependencies m_deps;
    QWidget* m_page;
    std::optional<QString> m_renamingId;
    LifetimeGuard m_guard;
};

} // namespace korvane
