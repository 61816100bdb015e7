// The loaded browser's content: its headers, list and grid, details and side panel, and the
// wiring between them. Built once per page; the page itself swaps bodies and renders states.
#include "features/files/presentation/files_browser_page.h"

#include "core/common/state_holder.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/files_browser_state.h"
#include "features/files/application/files_sort_cubit.h"
#include "features/files/application/item_action.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/view_mode_cubit.h"
#include "features/files/presentation/breadcrumbs_bar.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/files_detail_side_panel.h"
#include "features/files/presentation/files_details_dock.h"
#include "features/files/presentation/files_grid_view.h"
#include "features/files/presentation/files_list_view.h"
#include "features/files/presentation/nav_history_buttons.h"
#include "features/files/presentation/section_view_toggle.h"
#include "features/files/presentation/view_cross_fade.h"

#include <QAbstractButton>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QSizePolicy>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

namespace korvane {

// Assembles the widgets of a loaded folder once, with no folder data in them: renderLoaded() later
// fills in the name, crumbs and items and picks which sections show. Signals from the headers and
// views go to the browser bloc as events or to m_actions, and the new state comes back through
// renderLoaded(). The constructor has to create m_actions and m_detailsButton before the first
// renderDrive(), because this method and placeSidePanel() use both without a null check.
// m_loadedContent is still null during the build, so a renderLoaded() arriving meanwhile returns
// at once. The frame is returned without a parent; buildBrowserBody() hands it to the stack, which
// takes it over.
QWidget* FilesBrowserPage::buildLoadedContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("loadedFolder"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_folderHeader = new QWidget(content);
    m_folderHeader->setObjectName(QStringLiteral("folderHeader"));
    auto* folder = new QVBoxLayout(m_folderHeader);
    folder->setContentsMargins(16, 8, 16, 0);
    folder->setSpacing(4);
    auto* navigation = new QHBoxLayout;
    navigation->setSpacing(4);
    m_parentButton = new AppButton(QStringLiteral("Retour"), AppButtonVariant::Text, m_folderHeader);
    m_parentButton->setObjectName(QStringLiteral("parentFolderButton"));
    m_parentButton->setLeadingIcon(AppIconGlyph::ArrowBack);
    m_parentButton->setSize(AppButtonSize::Small);
    connect(m_parentButton, &QAbstractButton::clicked, this, [this] {
        // The last crumb is the open folder, so its parent sits at size - 2: with three crumbs (0,
        // 1, 2) the button asks for index 1. With fewer than two there is no parent, and the click
        // does nothing.
        if (const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>(); loaded && loaded->breadcrumbs.size() >= 2)
            m_deps.browser.add(NavigateToBreadcrumb { int(loaded->breadcrumbs.size()) - 2 });
    });
    navigation->addWidget(m_parentButton);
    // Both headers carry history buttons fed by the same m_deps.history and sending the same
    // events. renderLoaded() shows one header at a time, so back and forward behave alike at the
    // root and below it.
    m_folderHistory = new NavHistoryButtons(m_deps.history, m_folderHeader);
    connect(
        m_folderHistory, &NavHistoryButtons::backRequested, this, [this] { m_deps.browser.add(NavBackRequested {}); });
    connect(m_folderHistory, &NavHistoryButtons::forwardRequested, this,
        [this] { m_deps.browser.add(NavForwardRequested {}); });
    navigation->addWidget(m_folderHistory);
    navigation->addStretch(1);
    m_folderToggle = new SectionViewToggle(m_deps.viewMode, m_folderHeader);
    navigation->addWidget(m_folderToggle);
    folder->addLayout(navigation);
    m_folderTitle = new FolderTitleLabel(
        QString(), [](const AppTheme& theme) { return theme.text().headlineSmall.withWeight(700); }, m_folderHeader);
    m_folderTitle->setObjectName(QStringLiteral("folderTitle"));
    // Together with the Ignored policy below, this keeps a long folder name from dictating the
    // page's minimum width: the title takes the width it is given instead of asking for the width
    // of its text.
    m_folderTitle->setMinimumWidth(1);
    m_folderTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    folder->addWidget(m_folderTitle);
    m_breadcrumbs = new BreadcrumbsBar(m_folderHeader);
    connect(m_breadcrumbs, &BreadcrumbsBar::crumbTapped, this,
        [this](int index) { m_deps.browser.add(NavigateToBreadcrumb { index }); });
    // Items are dragged from the open folder's listing.
    m_breadcrumbs->setItemLookup([this](const QString& id) -> std::optional<DriveItem> {
        // The state is read at lookup time, not captured when wiring, so the id is matched against
        // the folder open at that moment. The item is returned by value and does not depend on the
        // state staying in place; an id that is no longer listed gives nullopt.
        const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>();
        if (!loaded)
            return std::nullopt;
        for (const DriveItem& item : loaded->items) {
            if (item.id == id)
                return item;
        }
        return std::nullopt;
    });
    connect(m_breadcrumbs, &BreadcrumbsBar::itemDropped, this, [this](const DriveItem& item, int index) {
        // Copied, so the id and name stay valid even if the move replaces the crumbs. value()
        // answers an index outside the list with a default Breadcrumb instead of reading past the
        // end.
        const Breadcrumb crumb = m_breadcrumbs->crumbs().value(index);
        moveByDrop(item, crumb.itemId, crumb.name);
    });
    folder->addWidget(m_breadcrumbs);
    column->addWidget(m_folderHeader);

    if (m_deps.makeHomeGallery) {
        // The host belongs to the page, so renderLoaded() can show or hide the gallery without
        // touching the widget the factory made. Without a factory m_homeGallery stays null, hence
        // the null checks wherever it is used.
        m_homeGallery = new QWidget(content);
        m_homeGallery->setObjectName(QStringLiteral("homeGalleryHost"));
        auto* galleryColumn = new QVBoxLayout(m_homeGallery);
        galleryColumn->setContentsMargins(0, 0, 0, 0);
        galleryColumn->addWidget(m_deps.makeHomeGallery(m_homeGallery));
        column->addWidget(m_homeGallery);
    }

    m_rootHeader = new QWidget(content);
    m_rootHeader->setObjectName(QStringLiteral("rootHeader"));
    auto* root = new QHBoxLayout(m_rootHeader);
    root->setContentsMargins(16, 12, 16, 0);
    root->setSpacing(8);
    m_rootHistory = new NavHistoryButtons(m_deps.history, m_rootHeader);
    connect(
        m_rootHistory, &NavHistoryButtons::backRequested, this, [this] { m_deps.browser.add(NavBackRequested {}); });
    connect(m_rootHistory, &NavHistoryButtons::forwardRequested, this,
        [this] { m_deps.browser.add(NavForwardRequested {}); });
    root->addWidget(m_rootHistory);
    auto* allFiles = new TextLabel(
        QStringLiteral("Tous les fichiers"),
        [](const AppTheme& theme) { return DriveTypography::sectionHeader(theme); }, m_rootHeader);
    allFiles->setObjectName(QStringLiteral("allFilesTitle"));
    root->addWidget(allFiles);
    root->addStretch(1);
    m_rootToggle = new SectionViewToggle(m_deps.viewMode, m_rootHeader);
    root->addWidget(m_rootToggle);
    column->addWidget(m_rootHeader);

    // Empty state, list and grid all have stretch 1, and renderLoaded() shows exactly one of them:
    // the empty state without items, otherwise the view of the current mode. The one shown gets
    // the height left under the headers.
    m_emptyFolder = new EmptyState(AppIconGlyph::Folder, QStringLiteral("Dossier vide"),
        QStringLiteral("Creez un dossier ou uploadez un fichier."));
    m_emptyFolder->setObjectName(QStringLiteral("emptyFolder"));
    column->addWidget(m_emptyFolder, 1);

    // List and grid work on the same SelectionCubit, so the selection carries over when the user
    // switches views.
    m_list = new FilesListView(m_deps.sort, *m_selection, m_deps.clock, content);
    m_list->setObjectName(QStringLiteral("filesListView"));
    connect(m_list, &FilesListView::openRequested, this, &FilesBrowserPage::open);
    connect(m_list, &FilesListView::contextMenuRequested, m_actions, &FilesBrowserActions::showItemOrSelectionMenu);
    connect(m_list, &FilesListView::shareRequested, this,
        [this](const DriveItem& item) { m_actions->onItemAction(item, ItemAction::share); });
    // Read once while building; the grid below gets the same answer, so both views agree on
    // offering the share action.
    m_list->setShareOffered(m_actions->availableItemActions().contains(ItemAction::share));
    m_list->setThumbnails(m_deps.thumbnails);
    connect(m_list, &FilesListView::renameSubmitted, m_actions, &FilesBrowserActions::submitInlineRename);
    connect(m_list, &FilesListView::renameCancelled, m_actions, &FilesBrowserActions::cancelInlineRename);
    // Renaming runs in a loop: m_actions announces the item being renamed, the views follow, and
    // the submitted or cancelled edit returns to m_actions. The hidden view is told as well, so
    // the two do not disagree after a switch.
    connect(m_actions, &FilesBrowserActions::renamingItemChanged, m_list, &FilesListView::setRenamingItemId);
    connect(m_list, &FilesListView::moveRequested, this,
        [this](const DriveItem& item, const DriveItem& folder) { moveByDrop(item, folder.id, folder.name); });
    column->addWidget(m_list, 1);

    m_grid = new FilesGridView(*m_selection, m_deps.viewMode, m_deps.thumbnails, content);
    connect(m_grid, &FilesGridView::openRequested, this, &FilesBrowserPage::open);
    connect(m_grid, &FilesGridView::contextMenuRequested, m_actions, &FilesBrowserActions::showItemOrSelectionMenu);
    connect(m_grid, &FilesGridView::shareRequested, this,
        [this](const DriveItem& item) { m_actions->onItemAction(item, ItemAction::share); });
    connect(m_grid, &FilesGridView::renameSubmitted, m_actions, &FilesBrowserActions::submitInlineRename);
    connect(m_grid, &FilesGridView::renameCancelled, m_actions, &FilesBrowserActions::cancelInlineRename);
    connect(m_grid, &FilesGridView::moveRequested, this,
        [this](const DriveItem& item, const DriveItem& folder) { moveByDrop(item, folder.id, folder.name); });
    connect(m_actions, &FilesBrowserActions::renamingItemChanged, m_grid, &FilesGridView::setRenamingItemId);
    m_grid->setShareOffered(m_actions->availableItemActions().contains(ItemAction::share));
    column->addWidget(m_grid, 1);
    m_viewFade = new ViewCrossFade(content);
    if (StateHolder<QSet<QString>>* pinned = m_deps.pinnedItems) {
        // Needs both views to exist, so this block comes after the grid is made.
        const auto showPinned = [this, pinned] {
            m_list->setPinned(pinned->state());
            m_grid->setPinned(pinned->state());
        };
        connect(pinned, &StateHolderBase::stateChanged, this, showPinned);
        // stateChanged reports later changes only; this first call brings in the pins already
        // known.
        showPinned();
    }
    // The constructor's connection covers later changes of the type filter; this call covers a
    // choice made before the views existed.
    applyFilter();
    // The page waits in the browser's stack while the first folder loads, and a stack asks
    // for the tallest of its pages: were every section counted, the window would grow past
    // a 700 px screen. renderLoaded() shows the ones the folder needs.
    for (QWidget* section : { m_folderHeader, m_homeGallery, m_rootHeader, m_emptyFolder,
             static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_grid) }) {
        // The gallery is the one entry that can be null.
        if (section)
            section->hide();
    }

    // The listing and, on wide pages, the summary of the selection at its right.
    auto* framed = new QWidget;
    framed->setObjectName(QStringLiteral("loadedFolderFrame"));
    auto* row = new QHBoxLayout(framed);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // With the only stretch in the row, the listing takes whatever width the panel and the dock
    // leave, and all of it when both are hidden.
    row->addWidget(content, 1);
    m_sidePanel = new FilesDetailSidePanel(*m_selection, m_deps.browser, *m_actions, framed);
    row->addWidget(m_sidePanel);
    m_detailsDock = new FilesDetailsDock(
        FilesDetailsDock::Sources {
            *m_selection, m_deps.browser, m_deps.thumbnails, [this] { return ownerLabel(); }, m_deps.makeActivityTab,
            m_deps.makeSharesTab, m_deps.collaborationTabs },
        framed);
    // The button follows the dock rather than the click: toggleDetails() and dockDetails() merely
    // ask the dock to open or close, and its check mark and colour are set here, whichever of them
    // caused the change.
    connect(m_detailsDock, &FilesDetailsDock::openChanged, this, [this](bool open) {
        m_detailsButton->setChecked(open);
        m_detailsButton->setIconColor(open ? AppTheme::of(this).colors().primary : QColor());
    });
    row->addWidget(m_detailsDock);
    // Earlier resize events found no panel or dock to place, so their visibility is settled now
    // from the current width. Until a folder is loaded the panel stays hidden; renderLoaded()
    // calls this again.
    placeSidePanel();
    return framed;
}

} // namespace korvane
