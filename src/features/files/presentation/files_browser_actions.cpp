/*
 * Carries out what the user asks of items in the file listing, from a menu, a shortcut or the
 * rename field. Changes to the listing mostly become events added to the browser bloc, while
 * optional features are functions or pointers in the dependencies that are tested before their
 * entry is offered. Work that waits for a dialog or a service runs as a coroutine started with
 * fireAndForget; the coroutines here check a lifetime watch or a QPointer after waiting, because
 * the page may be gone by then. The bloc's undoable actions and deletions come back as signals and
 * are shown with an undo snackbar.
 */
#include "features/files/presentation/files_browser_actions.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/toast/app_snackbar.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_spec.h"
#include "design_system/toast/toast_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/details_panel_rules.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/files_browser_event.h"
#include "features/files/application/files_clipboard.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/item_pinning.h"
#include "features/files/application/item_revealer.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/selection_permission_cubit.h"
#include "features/files/application/undoable_action.h"
#include "features/files/data/files_log.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/presentation/keyboard_shortcuts_help_dialog.h"
#include "features/files/presentation/move_item_dialog.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "features/files/presentation/undo_snackbar.h"
#include "l10n/keyboard_intents.h"
#include "shared_models/failure.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <chrono>
#include <exception>
#include <optional>
#include <variant>

namespace korvane {

namespace {

// The opening sentence differs for one item and for several; kDeleteConsequences is appended to
// either.
const QString kDeleteOneItem
    = QStringLiteral("L'element sera deplace vers la corbeille et purge automatiquement apres 30 jours.");
const QString kDeleteManyItems
    = QStringLiteral("Les elements seront deplaces vers la corbeille et purges automatiquement apres 30 jours.");
// Starts with two line breaks, so it stands as its own paragraph after the opening sentence.
const QString kDeleteConsequences = QStringLiteral(
    "\n\nLes partages et liens publics actifs seront immediatement revoques (les destinataires perdent l'acces). "
    "Une restauration depuis la corbeille reactive les partages cascade-revoques, mais PAS ceux revoques "
    "manuellement avant la suppression.");

// There is no default label, so a compiler that checks enum switches can point out an action added
// without a glyph. Some actions share one, such as duplicate and copyTo.
AppIconGlyph glyphOf(ItemAction action)
{
    switch (action) {
    case ItemAction::open:
        return AppIconGlyph::OpenInNew;
    case ItemAction::select:
        return AppIconGlyph::CheckCircle;
    case ItemAction::rename:
        return AppIconGlyph::Text;
    case ItemAction::remove:
        return AppIconGlyph::Delete;
    case ItemAction::versions:
    case ItemAction::showActivity:
        return AppIconGlyph::Schedule;
    case ItemAction::share:
        return AppIconGlyph::Share;
    case ItemAction::publicLink:
        return AppIconGlyph::Globe;
    case ItemAction::editDocs:
        return AppIconGlyph::Document;
    case ItemAction::pin:
        return AppIconGlyph::OfflinePin;
    case ItemAction::unpin:
        return AppIconGlyph::Cloud;
    case ItemAction::transferOwnership:
        return AppIconGlyph::Person;
    case ItemAction::move:
        return AppIconGlyph::ArrowForward;
    case ItemAction::duplicate:
    case ItemAction::copyTo:
        return AppIconGlyph::Copy;
    case ItemAction::star:
        return AppIconGlyph::Star;
    case ItemAction::revealInFolder:
        return AppIconGlyph::Folder;
    case ItemAction::showDetails:
        return AppIconGlyph::InfoOutline;
    case ItemAction::createShortcut:
        return AppIconGlyph::OpenInNew;
    }
    return AppIconGlyph::None;
}

// Built like the overload for item actions, with None as the answer for a value outside the enum.
AppIconGlyph glyphOf(SelectionAction action)
{
    switch (action) {
    case SelectionAction::showDetails:
        return AppIconGlyph::InfoOutline;
    case SelectionAction::move:
        return AppIconGlyph::ArrowForward;
    case SelectionAction::copyTo:
    case SelectionAction::copyToClipboard:
        return AppIconGlyph::Copy;
    case SelectionAction::downloadZip:
        return AppIconGlyph::Download;
    case SelectionAction::remove:
        return AppIconGlyph::Delete;
    case SelectionAction::clearSelection:
        return AppIconGlyph::Close;
    }
    return AppIconGlyph::None;
}

} // namespace

// Only a count of exactly 1 takes the singular. undoDeletion() calls this for counts above zero.
QString FilesBrowserActions::restoredText(int count)
{
    return count == 1 ? QStringLiteral("Élément restauré") : QStringLiteral("%1 éléments restaurés").arg(count);
}

// The page becomes the QObject parent, so this object is destroyed along with it. The connections
// go through m_deps, since deps has already been moved from.
FilesBrowserActions::FilesBrowserActions(FilesBrowserActionsDependencies deps, QWidget* page)
    : QObject(page)
    , m_deps(std::move(deps))
    , m_page(page)
{
    connect(&m_deps.browser, &FilesBrowserBloc::undoableActions, this, &FilesBrowserActions::onUndoableAction);
    connect(&m_deps.browser, &FilesBrowserBloc::undoableDeletions, this, &FilesBrowserActions::onUndoableDeletions);
    // A folder left behind takes its rename field with it.
    connect(&m_deps.browser, &StateHolderBase::stateChanged, this, [this] {
        const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>();
        // While no listing is loaded the rename is kept; only a loaded listing that lacks the item
        // ends it.
        if (!m_renamingId || !loaded)
            return;
        for (const DriveItem& item : loaded->items) {
            if (item.id == *m_renamingId)
                return;
        }
        setRenaming(std::nullopt);
    });
}

FilesBrowserActions::~FilesBrowserActions() = default;

// The base set needs no optional dependency; each further action is added only when the dependency
// that carries it out is present. openItemMenu() drops the entries that are not in this set.
QSet<ItemAction> FilesBrowserActions::availableItemActions() const
{
    QSet<ItemAction> actions { ItemAction::open, ItemAction::select, ItemAction::rename, ItemAction::remove,
        ItemAction::duplicate, ItemAction::showDetails, ItemAction::showActivity };
    if (m_deps.files)
        actions.unite({ ItemAction::move, ItemAction::copyTo });
    if (m_deps.pinning)
        actions.unite({ ItemAction::pin, ItemAction::unpin });
    if (m_deps.revealer)
        actions.insert(ItemAction::revealInFolder);
    if (m_deps.createShortcut)
        actions.insert(ItemAction::createShortcut);
    if (m_deps.starItem)
        actions.insert(ItemAction::star);
    if (m_deps.shareItem)
        actions.insert(ItemAction::share);
    if (m_deps.openDocsEditor)
        actions.insert(ItemAction::editDocs);
    if (m_deps.openLinkSettings)
        actions.insert(ItemAction::publicLink);
    if (m_deps.transferOwnership)
        actions.insert(ItemAction::transferOwnership);
    if (m_deps.collaborationTabs.showVersionHistory)
        actions.insert(ItemAction::versions);
    return actions;
}

// Call this once per page: a second call would register the same keys again, and Qt treats a key
// with two active shortcuts as ambiguous and does not emit activated for it.
void FilesBrowserActions::installShortcuts()
{
    const auto bind = [this](const QList<QKeySequence>& keys, void (FilesBrowserActions::*action)()) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, m_page);
            // The keys work while the page or one of its children has the focus, and not elsewhere
            // in the window.
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, action);
        }
    };
    bind({ QKeySequence(Qt::Key_Delete) }, &FilesBrowserActions::deleteSelected);
    bind({ QKeySequence(Qt::Key_F2) }, &FilesBrowserActions::renameSelected);
    // Ctrl+? is typed with Shift on most layouts: the table holds every form.
    for (const KeyboardIntentBinding& binding : keyboardIntentBindings()) {
        // Bindings are recognised by the type of their intent; those of other types are passed
        // over here.
        if (std::holds_alternative<ShareSelectedIntent>(binding.intent))
            bind({ binding.keys }, &FilesBrowserActions::shareSelectedByKey);
        else if (std::holds_alternative<PublicLinkSelectedIntent>(binding.intent))
            bind({ binding.keys }, &FilesBrowserActions::openPublicLinkOfSelected);
        else if (std::holds_alternative<ShowHelpIntent>(binding.intent))
            bind({ binding.keys }, &FilesBrowserActions::showHelp);
    }
    // Qt swaps Control and Command on macOS, so binding both CTRL and META covers either key
    // there.
    bind({ QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::META | Qt::Key_C) },
        &FilesBrowserActions::copySelectionToClipboard);
    bind({ QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::META | Qt::Key_V) },
        &FilesBrowserActions::pasteIntoCurrentFolder);
}

// Opens the menu of the whole selection when the clicked item is one of several selected, else the
// menu of that item alone. With three items selected, a click on a fourth gives the fourth its own
// menu and leaves the selection as it is.
void FilesBrowserActions::showItemOrSelectionMenu(const DriveItem& item, QPoint globalPosition)
{
    const QList<DriveItem> selected = m_deps.selection.state().items();
    // Menu entries run later, when this object may be gone; each of them tests this watch before
    // using it.
    const LifetimeGuard::Watch alive = m_guard.watch();
    if (selected.size() > 1 && m_deps.selection.contains(item.id)) {
        if (!m_deps.makeSelectionPermission)
            return;
        QList<PermissionMenuItem> entries;
        for (const SelectionMenuEntry& entry : selectionMenuEntriesFor(selected.size())) {
            // Stays empty when the dependency for the action is absent, and the entry is then left
            // out below.
            std::function<void()> run;
            switch (entry.action) {
            case SelectionAction::move:
                // The entry reads the selection again when it runs, through moveSelected(); the
                // clipboard and ZIP entries hold a copy taken when the menu opened.
                if (m_deps.files)
                    run = [this, alive] {
                        if (alive)
                            moveSelected();
                    };
                break;
            case SelectionAction::copyTo:
                if (m_deps.files)
                    run = [this, alive] {
                        if (alive)
                            copySelected();
                    };
                break;
            case SelectionAction::copyToClipboard:
                if (m_deps.clipboard) {
                    // The items selected when the menu opened.
                    run = [this, alive, selected] {
                        if (alive)
                            AppSnackbar::info(m_page, m_deps.clipboard->copy(selected));
                    };
                }
                break;
            case SelectionAction::remove:
                run = [this, alive] {
                    if (alive)
                        deleteSelected();
                };
                break;
            case SelectionAction::clearSelection:
                run = [this, alive] {
                    if (alive)
                        m_deps.selection.clear();
                };
                break;
            case SelectionAction::showDetails:
                run = [this, alive] {
                    if (alive)
                        showDetails(std::nullopt, details_panel::info);
                };
                break;
            case SelectionAction::downloadZip:
                if (m_deps.downloadZip) {
                    // The items selected when the menu opened.
                    run = [this, alive, selected] {
                        if (alive)
                            fireAndForget(downloadSelectionZip(selected), QStringLiteral("archive ZIP"));
                    };
                }
                break;
            }
            if (run)
                entries.append({ glyphOf(entry.action), entry.label, entry.required, run, entry.destructive });
        }
        PermissionAwareMenu::showForSelection(
            m_page, globalPosition, selected, std::move(entries), m_deps.makeSelectionPermission());
        return;
    }
    // Without a source of permissions no menu opens.
    if (m_deps.makeItemPermission)
        fireAndForget(openItemMenu(item, globalPosition), QStringLiteral("menu de l'element"));
}

// Whether the item is kept here decides between the pin and unpin entries, so it is
// asked before the menu opens; an answer that cannot be had offers the pin.
QCoro::Task<> FilesBrowserActions::openItemMenu(DriveItem item, QPoint globalPosition)
{
    // The item is a parameter by value because the coroutine can outlast the caller's reference.
    const LifetimeGuard::Watch alive = m_guard.watch();
    bool pinned = false;
    if (ItemPinning* pinning = m_deps.pinning) {
        try {
            pinned = co_await pinning->isPinned(item.id);
        } catch (const std::exception& error) {
            qCWarning(lcFiles) << "etat hors ligne illisible:" << error.what();
        }
        // Checked after a failed answer as well as a good one, since the wait may have outlived
        // the page in both cases.
        if (!alive)
            co_return;
    }
    const QSet<ItemAction> available = availableItemActions();
    QList<PermissionMenuItem> entries;
    for (const ItemMenuEntry& entry : itemMenuEntriesFor(item, pinned)) {
        // A file can be opened only through openFile, whereas a folder opens in the browser
        // itself, so the open entry of a file needs this extra test.
        if (!available.contains(entry.action)
            || (entry.action == ItemAction::open && !item.isFolder() && !m_deps.openFile))
            continue;
        const ItemAction action = entry.action;
        // The lambda holds its own copies of the item and the action, because this coroutine has
        // ended by the time an entry is chosen.
        entries.append({ glyphOf(action), entry.label, requiredPermissionFor(action),
            [this, alive, item, action] {
                if (alive)
                    onItemAction(item, action);
            },
            entry.destructive });
    }
    PermissionAwareMenu::show(m_page, globalPosition, item, std::move(entries), m_deps.makeItemPermission());
}

// Dispatches one action on one item. Actions that wait run detached through fireAndForget, so this
// returns before they finish; the text passed along names the task.
void FilesBrowserActions::onItemAction(const DriveItem& item, ItemAction action)
{
    switch (action) {
    case ItemAction::open:
        if (item.isFolder())
            m_deps.browser.add(OpenFolder { item });
        else if (m_deps.openFile)
            m_deps.openFile(m_page, item);
        return;
    case ItemAction::select:
        // toggle() would deselect an item already selected, so this action only ever adds.
        if (!m_deps.selection.contains(item.id))
            m_deps.selection.toggle(item);
        return;
    case ItemAction::rename:
        startInlineRename(item);
        return;
    case ItemAction::remove:
        fireAndForget(confirmAndDelete(item), QStringLiteral("suppression"));
        return;
    case ItemAction::showDetails:
        showDetails(item, details_panel::info);
        return;
    case ItemAction::showActivity:
        showDetails(item, details_panel::activity);
        return;
    case ItemAction::move:
        // The last argument marks a single item: the drive then comes from the loaded listing and
        // the selection is left alone.
        fireAndForget(pickAndTransfer({ item }, Transfer::Move, true), QStringLiteral("deplacement"));
        return;
    case ItemAction::copyTo:
        fireAndForget(pickAndTransfer({ item }, Transfer::Copy, true), QStringLiteral("copie"));
        return;
    case ItemAction::duplicate:
        // The event is only queued here, so the message speaks of a copy under way and not of a
        // finished one.
        m_deps.browser.add(DuplicateRequested { item });
        AppSnackbar::info(m_page, QStringLiteral("Duplication de « %1 » en cours…").arg(quotedName(item.name)));
        return;
    case ItemAction::pin:
        fireAndForget(setKeptOnDevice(item, true), QStringLiteral("garder sur cet appareil"));
        return;
    case ItemAction::unpin:
        fireAndForget(setKeptOnDevice(item, false), QStringLiteral("disponible en ligne uniquement"));
        return;
    case ItemAction::revealInFolder:
        fireAndForget(revealItem(item), QStringLiteral("afficher dans le dossier"));
        return;
    case ItemAction::createShortcut:
        fireAndForget(createShortcutTo(item), QStringLiteral("raccourci"));
        return;
    case ItemAction::share:
        fireAndForget(openThenRefresh(m_deps.shareItem, item), QStringLiteral("partage"));
        return;
    case ItemAction::publicLink:
        fireAndForget(openThenRefresh(m_deps.openLinkSettings, item), QStringLiteral("lien public"));
        return;
    case ItemAction::transferOwnership:
        fireAndForget(transferOwnership(item), QStringLiteral("transfert de propriete"));
        return;
    case ItemAction::star:
        fireAndForget(starItem(item), QStringLiteral("ajout aux favoris"));
        return;
    case ItemAction::editDocs:
        if (m_deps.openDocsEditor)
            m_deps.openDocsEditor(m_page, item);
        return;
    case ItemAction::versions:
        // Folders are skipped even when the history feature is present.
        if (!item.isFolder() && m_deps.collaborationTabs.showVersionHistory)
            fireAndForget(
                m_deps.collaborationTabs.showVersionHistory(m_page, item), QStringLiteral("historique des versions"));
        return;
    default:
        // Offered only once their feature is present (availableItemActions).
        return;
    }
}

// Without an item the details describe the selection, and an empty selection shows nothing. The
// dock is asked first; when it is absent or answers false, the dialog opens instead.
void FilesBrowserActions::showDetails(const std::optional<DriveItem>& item, int tabIndex)
{
    if (!item && m_deps.selection.state().isEmpty())
        return;
    if (m_deps.dockDetails && m_deps.dockDetails(item, tabIndex))
        return;
    openDetailsInDialog(item, tabIndex);
}

// Goes straight to the dialog, without offering the details to the dock first.
void FilesBrowserActions::showSelectionDetailsDialog()
{
    openDetailsInDialog(std::nullopt, details_panel::info);
}

void FilesBrowserActions::openDetailsInDialog(const std::optional<DriveItem>& item, int tabIndex)
{
    DetailsDialogContext context;
    context.browser = &m_deps.browser;
    context.thumbnails = m_deps.thumbnails;
    context.makeActivityTab = m_deps.makeActivityTab;
    context.makeSharesTab = m_deps.makeSharesTab;
    context.collaborationTabs = m_deps.collaborationTabs;
    if (m_deps.ownerLabel)
        context.ownerLabel = m_deps.ownerLabel();
    // A given item wins over the selection, which is then passed on as an empty list. Without one,
    // a single selected item is described itself; with three selected, described stays empty and
    // the list carries all three.
    const QList<DriveItem> selected = item ? QList<DriveItem>() : m_deps.selection.state().items();
    const std::optional<DriveItem> described = item ? item
        : selected.size() == 1                      ? std::optional(selected.first())
                                                    : std::nullopt;
    openDetailsDialog(m_page, context, described, tabIndex, selected);
}

// Takes the item by value, so the name in the question and the item deleted are the same however
// long the dialog stays open.
QCoro::Task<> FilesBrowserActions::confirmAndDelete(DriveItem item)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const QString title = QStringLiteral("Supprimer \"%1\"?").arg(quotedName(item.name));
    const QString message = kDeleteOneItem + kDeleteConsequences;
    const QString confirm = QStringLiteral("Supprimer");
    const std::optional<bool> confirmed = co_await AppDialog::destructiveConfirm(m_page, title, message, confirm);
    // An optional without a value also differs from true, so closing the dialog without an answer
    // cancels just as a refusal does.
    if (!alive || confirmed != true)
        co_return;
    m_deps.browser.add(DeleteRequested { item });
}

void FilesBrowserActions::deleteSelected()
{
    // A copy taken before the question: a selection changed while the dialog is open does not
    // alter what gets deleted.
    const QList<DriveItem> items = m_deps.selection.state().items();
    if (items.isEmpty())
        return;
    fireAndForget(confirmAndDeleteMany(items), QStringLiteral("suppression de la selection"));
}

QCoro::Task<> FilesBrowserActions::confirmAndDeleteMany(QList<DriveItem> items)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const QString title = items.size() == 1 ? QStringLiteral("Supprimer \"%1\"?").arg(quotedName(items.first().name))
                                            : QStringLiteral("Supprimer %1 elements?").arg(items.size());
    // The selection's question speaks of its items in the plural whatever their number;
    // only the title names a single item.
    const QString message = kDeleteManyItems + kDeleteConsequences;
    const QString confirm = QStringLiteral("Supprimer");
    const std::optional<bool> confirmed = co_await AppDialog::destructiveConfirm(m_page, title, message, confirm);
    if (!alive || confirmed != true)
        co_return;
    m_deps.browser.add(DeleteManyRequested { items });
    // Reached only after a confirmed deletion; a cancelled one keeps the selection.
    m_deps.selection.clear();
}

// Passes a copy of the selection on, with the last argument false so that the whole list is sent
// as one event and the selection cleared afterwards.
void FilesBrowserActions::moveSelected()
{
    const QList<DriveItem> items = m_deps.selection.state().items();
    if (!items.isEmpty())
        fireAndForget(pickAndTransfer(items, Transfer::Move, false), QStringLiteral("deplacement de la selection"));
}

void FilesBrowserActions::copySelected()
{
    const QList<DriveItem> items = m_deps.selection.state().items();
    if (!items.isEmpty())
        fireAndForget(pickAndTransfer(items, Transfer::Copy, false), QStringLiteral("copie de la selection"));
}

// Asks for a destination folder, then queues a move or a copy. The single form sends the events
// for one item; the other sends one event for the whole list, even when it holds just one item.
QCoro::Task<> FilesBrowserActions::pickAndTransfer(QList<DriveItem> items, Transfer transfer, bool single)
{
    if (!m_deps.files || items.isEmpty())
        co_return;
    const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>();
    MoveDestinationRequest request;
    if (single) {
        // The single form needs a loaded listing. The selection form needs only an active drive
        // and passes an empty current folder when no listing is loaded.
        if (!loaded)
            co_return;
        request.driveId = loaded->driveId;
        request.currentFolderId = loaded->current.id;
    } else {
        const auto* drive = m_deps.activeDrive.as<ActiveDriveLoaded>();
        if (!drive)
            co_return;
        request.driveId = drive->drive.id;
        request.currentFolderId = loaded ? loaded->current.id : QString();
    }
    // The picker is told about the first item only: a folder cannot go into itself.
    if (items.first().isFolder())
        request.movingFolderIds.insert(items.first().id);
    // From here on the loaded state is not read again: the browser may replace it while the picker
    // is open, and the pointer would then no longer hold. The request already has copies of the
    // ids.
    const LifetimeGuard::Watch alive = m_guard.watch();
    const std::optional<QString> target = co_await MoveItemDialog::show(m_page, *m_deps.files, request);
    // No target means that no folder was chosen, and nothing is queued.
    if (!alive || !target)
        co_return;
    if (single) {
        const DriveItem& item = items.first();
        // Only the copy is announced with a message here.
        if (transfer == Transfer::Move) {
            m_deps.browser.add(MoveRequested { item, *target });
        } else {
            m_deps.browser.add(CopyToRequested { item, *target });
            AppSnackbar::info(m_page, QStringLiteral("Copie de « %1 » en cours…").arg(quotedName(item.name)));
        }
        co_return;
    }
    if (transfer == Transfer::Move)
        m_deps.browser.add(MoveManyRequested { items, *target });
    else
        m_deps.browser.add(CopyManyRequested { items, *target });
    // Comes after the event has been queued with its own list, so clearing does not affect the
    // transfer.
    m_deps.selection.clear();
}

void FilesBrowserActions::renameSelected()
{
    // Nothing happens unless the selection yields a single item.
    if (const std::optional<DriveItem> only = m_deps.selection.only())
        startInlineRename(*only);
}

// Differs from shareSelectedByKey() only in the hint shown when there is not one single item to
// share.
void FilesBrowserActions::shareSelected()
{
    const std::optional<DriveItem> only = m_deps.selection.only();
    if (!only) {
        AppSnackbar::info(m_page, kShareOneFromBar);
        return;
    }
    if (m_deps.shareItem)
        fireAndForget(openThenRefresh(m_deps.shareItem, *only), QStringLiteral("partage"));
}

// Bound to the keys in installShortcuts(), hence its own wording of the hint.
void FilesBrowserActions::shareSelectedByKey()
{
    const std::optional<DriveItem> only = m_deps.selection.only();
    if (!only) {
        AppSnackbar::info(m_page, kShareOneFromKeys);
        return;
    }
    if (m_deps.shareItem)
        fireAndForget(openThenRefresh(m_deps.shareItem, *only), QStringLiteral("partage"));
}

// The dialog opens on the public link; what it changes is not waited for, and the
// listing is not reloaded afterwards.
void FilesBrowserActions::openPublicLinkOfSelected()
{
    const std::optional<DriveItem> only = m_deps.selection.only();
    if (!only) {
        AppSnackbar::info(m_page, kShareOneFromKeys);
        return;
    }
    if (m_deps.openLinkSettings)
        fireAndForget(m_deps.openLinkSettings(m_page, *only), QStringLiteral("lien public"));
}

void FilesBrowserActions::copySelectionToClipboard()
{
    if (!m_deps.clipboard)
        return;
    // An empty selection is handed over too; the text shown is whatever the clipboard answers.
    AppSnackbar::info(m_page, m_deps.clipboard->copy(m_deps.selection.state().items()));
}

void FilesBrowserActions::pasteIntoCurrentFolder()
{
    const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>();
    if (!m_deps.clipboard || !loaded)
        return;
    // The clipboard decides from the target folder whether there is anything to do. The request
    // may be missing, but the message is shown in both cases.
    FilesClipboard::Paste paste = m_deps.clipboard->paste(loaded->current.id);
    if (paste.request)
        m_deps.browser.add(*paste.request);
    AppSnackbar::info(m_page, paste.message);
}

void FilesBrowserActions::showHelp()
{
    KeyboardShortcutsHelpDialog::show(m_page);
}

// Stores only the id; the rename field is opened by whoever listens to renamingItemChanged.
void FilesBrowserActions::startInlineRename(const DriveItem& item)
{
    setRenaming(item.id);
}

// Closes the field first, whatever was typed. An unchanged name then ends here, with no event and
// the selection kept. The comparison is exact, so "Notes" followed by a space counts as a new
// name.
void FilesBrowserActions::submitInlineRename(const DriveItem& item, const QString& newName)
{
    setRenaming(std::nullopt);
    if (newName == item.name)
        return;
    m_deps.browser.add(RenameRequested { item, newName });
    m_deps.selection.clear();
}

void FilesBrowserActions::cancelInlineRename()
{
    setRenaming(std::nullopt);
}

// Sole place where the renamed item changes. Setting the same value again emits nothing, and going
// from one item to another emits once, with the new id.
void FilesBrowserActions::setRenaming(const std::optional<QString>& itemId)
{
    if (itemId == m_renamingId)
        return;
    // Assigned before the signal, so a listener that asks for the current item already gets the
    // new one.
    m_renamingId = itemId;
    Q_EMIT renamingItemChanged(m_renamingId);
}

void FilesBrowserActions::onUndoableAction(const UndoableAction& action)
{
    // The snackbar may still be shown when the bloc is gone, so the callback holds a guarded
    // pointer to it and a copy of the inverse event rather than a reference to the action.
    QPointer<FilesBrowserBloc> browser(&m_deps.browser);
    const FilesBrowserEvent inverse = action.inverse;
    UndoSnackbar::show(m_page, action.label, [browser, inverse] {
        if (browser)
            browser->add(inverse);
    });
}

// "Annuler" takes the items back out of the trash; the listing then follows the
// service. A refusal is told only while the page is shown.
void FilesBrowserActions::onUndoableDeletions(const QList<DriveItem>& items)
{
    if (items.isEmpty())
        return;
    const QString text = items.size() == 1 ? QStringLiteral("\"%1\" déplacé dans la corbeille").arg(quotedName(items.first().name))
                                           : QStringLiteral("%1 éléments déplacés dans la corbeille").arg(items.size());
    // Remains empty when nothing can restore from the trash; the message is still shown, with no
    // undo function behind it.
    std::function<void()> undo;
    if (m_deps.restoreFromTrash) {
        // Guards the later click: once this object is destroyed, the undo does nothing.
        QPointer<FilesBrowserActions> self(this);
        undo = [self, items] {
            if (self)
                fireAndForget(self->undoDeletion(items), QStringLiteral("annulation de la suppression"));
        };
    }
    UndoSnackbar::show(m_page, text, std::move(undo));
}

// Works on local copies and guarded pointers alone after the wait, so a restore already started
// can finish its follow-up even if this object has been destroyed meanwhile.
QCoro::Task<> FilesBrowserActions::undoDeletion(QList<DriveItem> items)
{
    // The copy lives as long as this coroutine, which keeps the function and anything it captured
    // valid while its task is running.
    std::function<QCoro::Task<TrashRestoreReport>(QList<DriveItem>)> restore = m_deps.restoreFromTrash;
    QPointer<FilesBrowserBloc> browser(&m_deps.browser);
    QPointer<QWidget> page(m_page);
    const TrashRestoreReport report = co_await restore(items);
    // Refreshes even after a failure, as part of the items may have come back. It does not depend
    // on the page, only on the bloc.
    if (browser)
        browser->add(RefreshCurrent {});
    if (!page)
        co_return;
    // The two messages are independent: a report with a failure and two restored items shows the
    // error and then the success text for 2.
    if (report.failure)
        showErrorSnackbar(page, *report.failure);
    if (report.restored > 0)
        AppSnackbar::success(page, restoredText(report.restored));
}

} // namespace korvane

#include "moc_files_browser_actions.cpp"
