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
#include "design_system/navigation/back_keys.h"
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

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QStackedLayout>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace korvane {

namespace {

QWidget* centredProgress()
{
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->addWidget(new ProgressRing(36, area), 0, Qt::AlignCenter);
    return area;
}

} // namespace

FilesBrowserPage::FilesBrowserPage(FilesBrowserPageDependencies deps, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_selection(m_deps.makeSelection())
{
    setObjectName(QStringLiteral("filesBrowserPage"));
    setAccessibleName(QStringLiteral("Fichiers"));
    auto dock = [this](const std::optional<DriveItem>& item, int tabIndex) { return dockDetails(item, tabIndex); };
    m_actions = new FilesBrowserActions(
        FilesBrowserActionsDependencies {
            .browser = m_deps.browser,
            .selection = *m_selection,
            .activeDrive = m_deps.activeDrive,
            .files = m_deps.files,
            .clipboard = m_deps.clipboard,
            .makeItemPermission = m_deps.makeItemPermission,
            .makeSelectionPermission = m_deps.makeSelectionPermission,
            .thumbnails = m_deps.thumbnails,
            .ownerLabel = [this] { return ownerLabel(); },
            .makeActivityTab = m_deps.makeActivityTab,
            .dockDetails = std::move(dock),
            .pinning = m_deps.pinning,
            .revealer = m_deps.revealer,
            .openFile = m_deps.openFile,
            .openDocsEditor = m_deps.openDocsEditor,
            .downloadZip = m_deps.downloadZip,
            .createShortcut = m_deps.createShortcut,
            .shareItem = m_deps.shareItem,
            .openLinkSettings = m_deps.openLinkSettings,
            .transferOwnership = m_deps.transferOwnership,
            .starItem = m_deps.starItem,
            .restoreFromTrash = m_deps.restoreFromTrash,
            .makeSharesTab = m_deps.makeSharesTab,
            .collaborationTabs = m_deps.collaborationTabs,
        },
        this);
    // After the share dialog changed something, an open details panel lists the shares anew.
    connect(m_actions, &FilesBrowserActions::sharingChanged, this, [this] {
        ++m_detailsRefresh;
        if (m_detailsDock)
            m_detailsDock->setSharesReload(m_detailsRefresh);
    });
    if (m_deps.uploads) {
        m_uploads = new FilesBrowserUploads(
            FilesBrowserUploads::Dependencies { m_deps.browser, m_deps.activeDrive, *m_deps.uploads, m_deps.files },
            this, [this](const QPoint& globalPosition) { return folderAtGlobalPosition(globalPosition); });
        m_uploads->setObjectName(QStringLiteral("browserUploads"));
        connect(m_deps.uploads, &UploadQueueCubit::completed, this,
            [this](const UploadCompletion& completion) { refreshAfterUpload(completion.driveId, completion.parentId); });
    }
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    std::function<QWidget*(QWidget*)> makeHeaderSearch;
    if (m_deps.makeHeaderSearch) {
        makeHeaderSearch = [make = m_deps.makeHeaderSearch, browser = &m_deps.browser](
                               QWidget* parent) { return make(*browser, parent); };
    }
    m_appBar = new FilesBrowserAppBar(FilesBrowserAppBar::Sources { m_deps.browser, *m_selection, *m_actions,
                                          m_deps.session, m_deps.files != nullptr, bool(m_deps.shareItem), m_deps.makeNotificationBell,
                                          std::move(makeHeaderSearch) },
        this);
    m_detailsButton = m_appBar->detailsButton();
    connect(m_appBar, &FilesBrowserAppBar::detailsToggleRequested, this, &FilesBrowserPage::toggleDetails);
    connect(m_appBar, &FilesBrowserAppBar::importFolderRequested, this, [this] {
        if (m_uploads)
            m_uploads->uploadFolder();
    });
    connect(m_appBar, &FilesBrowserAppBar::selectionMoreRequested, this, &FilesBrowserPage::showSelectionMoreMenu);
    column->addWidget(m_appBar);
    if (m_deps.makeSyncBanners) {
        const QList<QWidget*> syncBanners = m_deps.makeSyncBanners(this);
        for (QWidget* syncBanner : syncBanners)
            column->addWidget(syncBanner);
    }
    auto* banner = new WorkspaceBanner(m_deps.activeDrive, this);
    connect(banner, &WorkspaceBanner::personalDriveRequested, this, [this] {
        if (Router* router = Router::of(this))
            router->go(QStringLiteral("/personal-drive"));
    });
    column->addWidget(banner);
    if (m_deps.makeQuotaGauge) {
        if (QWidget* gauge = m_deps.makeQuotaGauge(this)) {
            auto* inset = new QHBoxLayout;
            inset->setContentsMargins(16, 4, 16, 4);
            inset->addWidget(gauge);
            column->addLayout(inset);
        }
    }
    auto* bodyHost = new QWidget(this);
    m_bodyStack = new QStackedLayout(bodyHost);
    column->addWidget(wrapForDrops(bodyHost), 1);
    column->addWidget(new FilesDesktopStatusBar(FilesDesktopStatusBar::Sources { m_deps.activeDrive, *m_selection,
                                                    m_deps.uploads, m_deps.transfers, m_deps.statusFeed },
        this));
    installShortcuts();
    m_actions->installShortcuts();

    connect(&m_deps.activeDrive, &StateHolderBase::stateChanged, this, &FilesBrowserPage::renderDrive);
    connect(&m_deps.browser, &StateHolderBase::stateChanged, this, &FilesBrowserPage::renderBrowser);
    connect(m_selection.get(), &StateHolderBase::stateChanged, this, &FilesBrowserPage::renderAppBar);
    connect(&m_deps.typeFilter, &FileTypeFilterController::valueChanged, this, &FilesBrowserPage::applyFilter);
    connect(&m_deps.viewMode, &StateHolderBase::stateChanged, this, &FilesBrowserPage::renderLoaded);
    connect(&m_deps.browser, &FilesBrowserBloc::actionErrors, this,
        [this](const Failure& failure) { showErrorSnackbar(this, failure); });
    connect(&m_deps.browser, &FilesBrowserBloc::documentCreated, this, &FilesBrowserPage::openCreatedDocument);
    connect(&m_deps.browser, &FilesBrowserBloc::folderCreated, this, &FilesBrowserPage::selectCreatedFolder);
    if (m_deps.session)
        connect(m_deps.session, &StateHolderBase::stateChanged, this, &FilesBrowserPage::renderLoaded);
    renderDrive();
}

FilesBrowserPage::~FilesBrowserPage()
{
    disconnect(&m_deps.browser, nullptr, this, nullptr);
    disconnect(&m_deps.activeDrive, nullptr, this, nullptr);
    m_selection->close();
}

void FilesBrowserPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSidePanel();
}

void FilesBrowserPage::placeSidePanel()
{
    const bool loaded = m_deps.browser.is<FilesBrowserLoaded>();
    if (m_sidePanel)
        m_sidePanel->setVisible(width() >= kSidePanelMinWidth && loaded);
    if (m_detailsDock)
        m_detailsDock->setRoom(hasRoomForDetailsDock() && loaded);
    m_detailsButton->setVisible(window()->width() >= kDetailsMinWindowWidth);
}

// The dock shows only where the page itself is wide enough: the window may be wide
// while the shell's side areas leave the page too narrow. It stays open meanwhile, and
// shows once the page has the room.
bool FilesBrowserPage::hasRoomForDetailsDock() const
{
    return width() >= FilesDetailsDock::kMinBodyWidth && window()->width() >= kDetailsMinWindowWidth;
}

void FilesBrowserPage::toggleDetails()
{
    if (m_detailsDock)
        m_detailsDock->setOpen(!m_detailsDock->isOpen());
    else {
        // The button is checkable; the dialog does not make the dock open.
        m_detailsButton->setChecked(false);
        m_actions->showSelectionDetailsDialog();
    }
}

// In a wide window the details go to the dock beside the listing, showing the item as
// the only selected one (the dock shows once the page is wide enough); a narrower window
// leaves them to the dialog.
bool FilesBrowserPage::dockDetails(const std::optional<DriveItem>& item, int tabIndex)
{
    if (!m_detailsDock || window()->width() < kDetailsMinWindowWidth)
        return false;
    if (item) {
        m_selection->clear();
        m_selection->toggle(*item);
    }
    m_detailsDock->openAt(tabIndex);
    return true;
}

void FilesBrowserPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
}

// A click on a part of the page that takes no focus itself (a bar's button, a title, the
// margins) passes the focus up to the page; the keyboard belongs to the listing then, so
// that the arrows, Enter and Delete go on acting on the rows after that click and after
// the dialog it opened.
void FilesBrowserPage::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason || !m_list || !m_grid)
        return;
    QWidget* view = m_grid->isVisible() ? static_cast<QWidget*>(m_grid) : m_list->rowsView();
    if (view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
}

void FilesBrowserPage::installShortcuts()
{
    const auto bind = [this](const QList<QKeySequence>& keys, std::function<void()> action) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, action);
        }
    };
    bind({ QKeySequence(Qt::Key_Escape) }, [this] { m_selection->clear(); });
    bind({ QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::META | Qt::Key_A) }, [this] { selectAllLoaded(); });
    bind({ QKeySequence(Qt::Key_F5) }, [this] { m_deps.browser.add(RefreshCurrent {}); });
    bind({ QKeySequence(Qt::ALT | Qt::Key_Left) }, [this] { m_deps.browser.add(NavBackRequested {}); });
    bind({ QKeySequence(Qt::ALT | Qt::Key_Right) }, [this] { m_deps.browser.add(NavForwardRequested {}); });
    // The mouse's back button goes back through the folders visited, as Alt+Left does,
    // wherever the pointer is on the page (the list would take it for a click); with
    // no folder behind, it goes on to the shell's way back.
    BackKeys::attach(this, [this] {
        if (!m_deps.history.state().canGoBack())
            return false;
        m_deps.browser.add(NavBackRequested {});
        return true;
    });
    // Alt+Up is the parent folder in the desktop's file managers too.
    bind({ QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::ALT | Qt::Key_Up) },
        [this] { m_deps.browser.add(NavigateUp {}); });
    bind({ QKeySequence(Qt::CTRL | Qt::Key_U), QKeySequence(Qt::META | Qt::Key_U) }, [this] {
        if (m_uploads)
            m_uploads->uploadFiles();
    });
}

// Every loaded item of the folder, those the type filter hides included.
void FilesBrowserPage::selectAllLoaded()
{
    if (const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>())
        m_selection->selectAll(loaded->items);
}

void FilesBrowserPage::setBody(BodyKind kind, QWidget* body)
{
    if (m_body && m_body != m_browserBody) {
        // The old body may hold the button whose press is running this very call.
        m_bodyStack->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_bodyKind = kind;
    m_body = body;
    if (m_bodyStack->indexOf(body) < 0)
        m_bodyStack->addWidget(body);
    m_bodyStack->setCurrentWidget(body);
}

void FilesBrowserPage::renderDrive()
{
    const ActiveDriveState& state = m_deps.activeDrive.state();
    if (const auto* error = std::get_if<ActiveDriveError>(&state)) {
        auto* view = new AppErrorStateView(error->failure);
        view->setObjectName(QStringLiteral("activeDriveError"));
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_deps.activeDrive.bootstrap(), QStringLiteral("espace actif")); });
        setBody(BodyKind::DriveError, view);
    } else if (std::holds_alternative<ActiveDriveMissing>(state)) {
        if (m_bodyKind != BodyKind::DriveSelector) {
            auto* selector = new DriveSelector(m_deps.makeDrivesList(), m_deps.session);
            connect(selector, &DriveSelector::driveChosen, this, [this](const QString& driveId) {
                fireAndForget(m_deps.activeDrive.select(driveId), QStringLiteral("choix du drive"));
            });
            setBody(BodyKind::DriveSelector, selector);
        }
    } else if (const auto* loaded = std::get_if<ActiveDriveLoaded>(&state)) {
        if (!m_browserBody)
            m_browserBody = buildBrowserBody();
        setBody(BodyKind::Browser, m_browserBody);
        // Said when the page itself holds the focus (an empty folder lists nothing to take it).
        setAccessibleName(DriveSelectorCard::titleFor(loaded->drive));
        openRootWhenNeeded();
        renderBrowser();
    } else if (m_bodyKind != BodyKind::DriveLoading) {
        auto* spinner = centredProgress();
        spinner->setObjectName(QStringLiteral("activeDriveLoading"));
        setBody(BodyKind::DriveLoading, spinner);
    }
    renderAppBar();
}

// The listing must belong to the active drive: the first time, after a drive switch,
// and after another user signed in while the page was away.
void FilesBrowserPage::openRootWhenNeeded()
{
    const auto* loaded = m_deps.activeDrive.as<ActiveDriveLoaded>();
    if (!loaded || m_deps.browser.requestedDriveId() == loaded->drive.id || m_openRootPosted)
        return;
    m_openRootPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_openRootPosted = false;
        const auto* active = m_deps.activeDrive.as<ActiveDriveLoaded>();
        if (active && m_deps.browser.requestedDriveId() != active->drive.id)
            m_deps.browser.add(OpenRoot { active->drive.id });
    });
}

QWidget* FilesBrowserPage::buildBrowserBody()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("browserBody"));
    m_browserStack = new QStackedLayout(body);
    m_loadedContent = buildLoadedContent();
    m_browserStack->addWidget(m_loadedContent);
    return body;
}

void FilesBrowserPage::setBrowserBody(BrowserKind kind, QWidget* body)
{
    if (m_browserContent && m_browserContent != m_loadedContent) {
        m_browserStack->removeWidget(m_browserContent);
        m_browserContent->hide();
        m_browserContent->deleteLater();
    }
    m_browserKind = kind;
    m_browserContent = body;
    if (m_browserStack->indexOf(body) < 0)
        m_browserStack->addWidget(body);
    m_browserStack->setCurrentWidget(body);
}

void FilesBrowserPage::renderBrowser()
{
    if (m_bodyKind != BodyKind::Browser) {
        renderAppBar();
        return;
    }
    openRootWhenNeeded();
    const FilesBrowserState& state = m_deps.browser.state();
    const auto* active = m_deps.activeDrive.as<ActiveDriveLoaded>();
    // A listing of another drive is never shown, even for a moment.
    const bool ours = active && m_deps.browser.requestedDriveId() == active->drive.id;
    if (const auto* error = std::get_if<FilesBrowserError>(&state); error && ours) {
        if (m_browserKind == BrowserKind::Error && m_shownError == error->failure) {
            renderAppBar();
            return;
        }
        m_shownError = error->failure;
        auto* view = new AppErrorStateView(error->failure);
        view->setObjectName(QStringLiteral("browserError"));
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this, [this] {
            if (const auto* drive = m_deps.activeDrive.as<ActiveDriveLoaded>())
                m_deps.browser.add(OpenRoot { drive->drive.id });
        });
        setBrowserBody(BrowserKind::Error, view);
        showErrorSnackbar(this, error->failure);
    } else if (std::holds_alternative<FilesBrowserLoaded>(state) && ours) {
        m_shownError.reset();
        setBrowserBody(BrowserKind::Loaded, m_loadedContent);
        renderLoaded();
    } else if (m_browserKind != BrowserKind::Loading) {
        m_shownError.reset();
        QWidget* placeholder = m_deps.viewMode.state() == ViewMode::grid ? static_cast<QWidget*>(new SkeletonFileGrid(12))
                                                                          : new SkeletonFileList(8);
        placeholder->setObjectName(QStringLiteral("browserLoading"));
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(placeholder);
        layout->addStretch(1);
        setBrowserBody(BrowserKind::Loading, holder);
    }
    renderAppBar();
}

void FilesBrowserPage::renderLoaded()
{
    const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>();
    if (!loaded || !m_loadedContent)
        return;
    // A folder made in the folder left behind is no longer to be shown.
    const std::pair<QString, QString> folder { loaded->driveId, loaded->current.id };
    if (m_shownFolder && *m_shownFolder != folder)
        m_createdFolder.reset();
    m_shownFolder = folder;
    const bool atRoot = loaded->isRoot();
    // A type filter that keeps nothing leaves the view's empty area, not the empty folder.
    const bool listed = !loaded->items.isEmpty();
    m_folderHeader->setVisible(!atRoot);
    m_rootHeader->setVisible(atRoot && listed);
    if (m_homeGallery)
        m_homeGallery->setVisible(atRoot);
    m_folderTitle->setName(loaded->current.name);
    m_breadcrumbs->setCrumbs(loaded->breadcrumbs);
    m_emptyFolder->setVisible(!listed);
    const bool grid = m_deps.viewMode.state() == ViewMode::grid;
    const bool swapped = listed && (grid ? m_list->isVisible() : m_grid->isVisible());
    // The view left behind says where the user stood: the other takes up that place.
    std::optional<QString> topItem;
    std::optional<QString> currentItem;
    // Taken before the view left behind hides: hiding passes its focus on down the chain.
    QWidget* focused = QApplication::focusWidget();
    QWidget* leaving = grid ? m_list->rowsView() : static_cast<QWidget*>(m_grid);
    const bool keysFollow = swapped && focused
        && (focused == this || focused == leaving || leaving->isAncestorOf(focused));
    // A folder with nothing to list hides the view that had the keyboard: the page keeps it,
    // where the browser's keys go on answering, instead of hiding passing it on down the
    // window's chain, out of the browser.
    const auto holds = [focused](QWidget* view) { return focused == view || view->isAncestorOf(focused); };
    if (!listed && focused && (holds(m_list) || holds(m_grid)))
        setFocus(Qt::OtherFocusReason);
    if (swapped) {
        m_viewFade->start(grid ? static_cast<QWidget*>(m_list) : m_grid, grid ? static_cast<QWidget*>(m_grid) : m_list);
        topItem = grid ? m_list->topItemId() : m_grid->topItemId();
        currentItem = grid ? m_list->currentItemId() : m_grid->currentItemId();
    }
    m_list->setVisible(listed && !grid);
    // Hidden, the grid only keeps the items: its cards are laid out when it is shown.
    m_grid->setVisible(listed && grid);
    m_list->setOwnerLabel(ownerLabel());
    m_list->setFolder(loaded->items, atRoot);
    m_grid->setFolder(loaded->items, atRoot);
    // The view just shown gets its size now, so that the place is found on its rows.
    if (swapped && m_list->parentWidget()->layout())
        m_list->parentWidget()->layout()->activate();
    if (swapped && grid)
        m_grid->showPlace(topItem, currentItem);
    else if (swapped)
        m_list->showPlace(topItem, currentItem);
    // The keyboard goes on in the view that took the place of the one it was in.
    if (keysFollow)
        (grid ? static_cast<QWidget*>(m_grid) : m_list->rowsView())->setFocus(Qt::OtherFocusReason);
    // Below the root the grid's "Fichiers" header carries the toggle itself.
    const bool gridHasToggle = grid && !atRoot && m_grid->sectionTitles().contains(QStringLiteral("Fichiers"));
    m_folderToggle->setVisible(!gridHasToggle);
    placeSidePanel();
    if (m_createdFolder)
        showCreatedFolder();
}

void FilesBrowserPage::renderAppBar()
{
    m_appBar->render(m_bodyKind == BodyKind::Browser, m_deps.browser.as<FilesBrowserLoaded>(),
        m_uploads && m_deps.files);
}

} // namespace korvane

#include "moc_files_browser_page.cpp"
