#include "features/files/presentation/files_browser_page.h"

#include "core/common/file_name_bytes.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "core/common/state_holder.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/text_label.h"
#include "design_system/desktop/drop_zone.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/feedback/skeleton_file_grid.h"
#include "design_system/feedback/skeleton_file_list.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/files/application/file_type_filter_controller.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/files_sort_cubit.h"
#include "features/files/application/item_action.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/view_mode_cubit.h"
#include "features/files/domain/file_filter_engine.h"
#include "features/files/domain/file_type_filter.h"
#include "features/files/presentation/action_menu_popup.h"
#include "features/files/presentation/breadcrumbs_bar.h"
#include "features/files/presentation/drive_selector.h"
#include "features/files/presentation/drive_selector_card.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/files_browser_app_bar.h"
#include "features/files/presentation/files_browser_uploads.h"
#include "features/files/presentation/files_desktop_status_bar.h"
#include "features/files/presentation/files_detail_side_panel.h"
#include "features/files/presentation/files_details_dock.h"
#include "features/files/presentation/files_grid_view.h"
#include "features/files/presentation/files_list_view.h"
#include "features/files/presentation/nav_history_buttons.h"
#include "features/files/presentation/section_view_toggle.h"
#include "features/files/presentation/view_cross_fade.h"
#include "features/files/presentation/workspace_banner.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "router/router.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QStackedLayout>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

// The page's answers to what the user does with items: a drop onto a folder, the
// selection's "more" menu, a drop of local files, the type filter and opening an item.

namespace korvane {

void FilesBrowserPage::moveByDrop(const DriveItem& item, const QString& folderId, const QString& folderName)
{
    m_deps.browser.add(MoveRequested { item, folderId });
    AppSnackbar::info(this,
        QStringLiteral("Deplacement de « ") + quotedName(item.name) + QStringLiteral(" » vers « ") + quotedName(folderName)
            + QStringLiteral(" »…"));
}

// The selection bar's pop-up: rename with exactly one item selected, and the copy.
void FilesBrowserPage::showSelectionMoreMenu(QWidget* anchor)
{
    QList<PermissionMenuItem> entries;
    QPointer<FilesBrowserActions> actions(m_actions);
    if (m_selection->count() == 1) {
        entries.append({ AppIconGlyph::Text, QStringLiteral("Renommer"), std::nullopt, [actions] {
                            if (actions)
                                actions->renameSelected();
                        } });
    }
    if (m_deps.files) {
        entries.append({ AppIconGlyph::Copy, QStringLiteral("Copier vers..."), std::nullopt, [actions] {
                            if (actions)
                                actions->copySelected();
                        } });
    }
    if (entries.isEmpty())
        return;
    auto* popup = ActionMenuPopup::open(
        this, anchor->mapToGlobal(QPoint(0, anchor->height())), ActionMenuPopup::Kind::Selection, entries);
    popup->showEntries(std::nullopt, false);
}

// Files and folders dragged from the desktop onto the page, or onto a folder row.
QWidget* FilesBrowserPage::wrapForDrops(QWidget* body)
{
    if (!m_uploads)
        return body;
    auto* zone = new DropZone(body, this);
    zone->setObjectName(QStringLiteral("browserDropZone"));
    connect(zone, &DropZone::filesDropped, this, [this](const QStringList& paths, const QPoint& globalPosition) {
        m_uploads->enqueueDropped(paths, globalPosition);
    });
    return zone;
}

// A file that lands in the open folder shows up without a manual refresh. Folder ids
// are only unique within their drive.
void FilesBrowserPage::refreshAfterUpload(const QString& driveId, const QString& parentId)
{
    const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>();
    if (loaded && loaded->driveId == driveId && loaded->current.id == parentId)
        m_deps.browser.add(RefreshCurrent {});
}

// A blank document just made opens in the online editor, but only from the page on
// screen: one created while another page covers the files is not thrown at the user.
void FilesBrowserPage::openCreatedDocument(const DriveItem& item)
{
    if (m_deps.openDocsEditor && isVisible())
        m_deps.openDocsEditor(this, item);
}

void FilesBrowserPage::selectCreatedFolder(const DriveItem& item)
{
    const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>();
    if (!loaded || !isVisible() || loaded->driveId != item.driveId || loaded->current.id != item.parentId)
        return;
    m_createdFolder = item;
    showCreatedFolder();
}

// The listing may show the new folder a moment after the service made it: until then
// it stays to be shown.
bool FilesBrowserPage::showCreatedFolder()
{
    const bool grid = m_deps.viewMode.state() == ViewMode::grid;
    const QList<DriveItem>& shown = grid ? m_grid->displayedItems() : m_list->displayedItems();
    const QString id = m_createdFolder->id;
    const auto listed = std::find_if(shown.cbegin(), shown.cend(), [&id](const DriveItem& i) { return i.id == id; });
    if (listed == shown.cend())
        return false;
    m_createdFolder.reset();
    // The focus moves into the view only from the page itself, where the closed dialog
    // left it, or from nowhere: never out of a field or another page the user went to.
    QWidget* focused = QApplication::focusWidget();
    const bool ours = !focused || focused == this || isAncestorOf(focused);
    // It becomes the keyboard's current item without being selected: a selection would
    // turn the next click on it into a toggle instead of opening it.
    if (grid)
        m_grid->showPlace(std::nullopt, id);
    else
        m_list->showPlace(std::nullopt, id);
    if (ours && isVisible())
        (grid ? static_cast<QWidget*>(m_grid) : m_list->rowsView())->setFocus(Qt::OtherFocusReason);
    return true;
}

// The folder row or card under a desktop drop, in whichever view is on screen; a drop
// on a file or between items goes to the open folder.
std::optional<DriveItem> FilesBrowserPage::folderAtGlobalPosition(const QPoint& globalPosition) const
{
    if (m_browserKind != BrowserKind::Loaded)
        return std::nullopt;
    std::optional<DriveItem> item;
    if (m_grid && m_grid->isVisible())
        item = m_grid->itemAt(m_grid->viewport()->mapFromGlobal(globalPosition));
    else if (m_list && m_list->isVisible())
        item = m_list->itemAtGlobalPosition(globalPosition);
    if (item && !item->isFolder())
        return std::nullopt;
    return item;
}

void FilesBrowserPage::applyFilter()
{
    if (m_list)
        m_list->setFilter(FileFilterEngine(m_deps.typeFilter.value()));
    if (m_grid)
        m_grid->setFilter(FileFilterEngine(m_deps.typeFilter.value()));
    renderLoaded();
}

std::optional<QString> FilesBrowserPage::ownerLabel() const
{
    const auto* authenticated = m_deps.session ? m_deps.session->as<Authenticated>() : nullptr;
    const auto* drive = m_deps.activeDrive.as<ActiveDriveLoaded>();
    if (authenticated && drive && !authenticated->user.sub.isEmpty()
        && drive->drive.ownerUserId == authenticated->user.sub)
        return QStringLiteral("Moi");
    return std::nullopt;
}

void FilesBrowserPage::open(const DriveItem& item)
{
    if (item.isFolder()) {
        m_deps.browser.add(OpenFolder { item });
        return;
    }
    if (m_deps.openFile) {
        m_deps.openFile(this, item);
        return;
    }
    AppSnackbar::info(this, QStringLiteral("L'ouverture des fichiers n'est pas encore disponible dans cette version."));
}

} // namespace korvane
