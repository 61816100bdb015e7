#include "features/shell/presentation/root_scaffold.h"

#include "core/common/fire_and_forget.h"
#include "design_system/toast/app_snackbar.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/files/application/file_type_filter_controller.h"
#include "features/shell/application/context_rail_controller.h"
#include "features/shell/application/shell_log.h"
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/bottom_navigation_bar.h"
#include "features/shell/presentation/root_scaffold_commands.h"
#include "features/shell/presentation/workspace_sidebar.h"
#include "features/upload/presentation/floating_upload_panel.h"
#include "router/shell_navigation.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

namespace korvane {

namespace {

// The files branch's key, where the folder actions and the drive choice lead.
const QString kFilesKey = QStringLiteral("home");

// Widgets of the frame go while one of their own buttons may be reporting the press that
// removes them: hidden now, deleted once the event is over.
template <typename T> void discardWidget(QPointer<T>& widget)
{
    if (widget) {
        widget->hide();
        widget->deleteLater();
    }
    widget = nullptr;
}

QFrame* verticalDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    return line;
}

// A strip along the window's left edge: dragging from it towards the right opens the
// drawer, as no control of the frame does.
class DrawerEdgeStrip : public QWidget {
public:
    DrawerEdgeStrip(QWidget* parent, std::function<void()> onSwipe)
        : QWidget(parent)
        , m_onSwipe(std::move(onSwipe))
    {
        setObjectName(QStringLiteral("drawerEdge"));
        setCursor(Qt::SizeHorCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_start = event->position().x(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_start >= 0 && event->position().x() - m_start > 24) {
            m_start = -1;
            m_onSwipe();
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_start = -1; }

private:
    std::function<void()> m_onSwipe;
    qreal m_start = -1;
};

// The drawer's page locations are the inline pages' keys behind a slash.
QString drawerPageKey(const QString& location)
{
    return location.startsWith(QLatin1Char('/')) ? location.mid(1) : QString();
}

} // namespace

RootScaffold::RootScaffold(ShellNavigation& shell, RootScaffoldDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("rootScaffold"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* frame = new QWidget(this);
    m_row = new QHBoxLayout(frame);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_content = new QStackedWidget(frame);
    m_content->setObjectName(QStringLiteral("shellContent"));
    m_content->addWidget(m_shell.branchStack());
    m_content->installEventFilter(this);
    m_row->addWidget(m_content, 1);
    column->addWidget(frame, 1);
    m_commands = std::make_unique<RootScaffoldCommands>(*this, m_shell, m_deps);
    const ShellCommands& commands = m_commands->commands();
    m_bottomBar = new BottomNavigationBar(m_shell, commands.actions(ShellSurface::BottomBar), this);
    column->addWidget(m_bottomBar);
    for (QAction* keys : commands.actions(ShellSurface::Keyboard)) {
        addAction(keys);
        m_filesBrowserKeys.append(keys);
    }
    m_focusFollower = connect(qApp, &QApplication::focusChanged, this, &RootScaffold::followFilesBrowserFocus);
    followFilesBrowserFocus();

    m_drawer = new AppDrawer(
        AppDrawer::Dependencies { .session = &m_deps.session, .notificationsCount = m_deps.notificationsCount }, commands.actions(ShellSurface::Drawer), this);
    m_edgeStrip = new DrawerEdgeStrip(this, [this] { openDrawer(); });
    if (m_deps.uploads && m_deps.transfers)
        new FloatingUploadPanel(*m_deps.uploads, *m_deps.transfers, this);

    connect(&m_deps.rail, &ContextRailController::changed, this, &RootScaffold::refreshRailArea);
    connect(&m_shell, &ShellNavigation::currentIndexChanged, this, &RootScaffold::followBranch);
    connect(&m_deps.activeDrive, &StateHolderBase::stateChanged, this, &RootScaffold::refreshHighlight);
    // A drive loaded may have moved the session to another workspace.
    connect(&m_deps.activeDrive, &StateHolderBase::stateChanged, this, [this] {
        if (m_deps.activeDrive.is<ActiveDriveLoaded>())
            m_commands->refreshGroupsVisibility();
    });
    // The router may have started the shell on a branch other than the files.
    if (m_shell.currentIndex() >= 0)
        selectBranchKey(m_shell.branchKey(m_shell.currentIndex()));
    applyLayout();
}

RootScaffold::~RootScaffold()
{
    // The pages go after this destructor, and the focus leaving them is told to the
    // application: no longer to this frame, whose members are gone by then.
    disconnect(m_focusFollower);
    if (m_drivesList)
        m_drivesList->close();
}

void RootScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// The update check waits for the frame to be on screen; it runs once per frame.
void RootScaffold::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_updateCheckScheduled || !m_deps.availableUpdate)
        return;
    m_updateCheckScheduled = true;
    QTimer::singleShot(0, this, [this] { fireAndForget(announceAvailableUpdate(), QStringLiteral("mise a jour")); });
}

void RootScaffold::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}

void RootScaffold::applyLayout()
{
    const bool mobile = width() < kMobileBelow;
    const bool wide = width() >= kWideFrom;
    const bool changed = !m_laidOut || mobile != m_mobile || wide != m_wide;
    m_laidOut = true;
    m_mobile = mobile;
    m_wide = wide;
    m_edgeStrip->setGeometry(0, 0, 6, height());
    m_edgeStrip->raise();
    if (m_drawer->isOpen())
        m_drawer->open();
    if (!changed) {
        refreshRailArea();
        return;
    }
    m_bottomBar->setVisible(m_mobile);
    if (m_mobile)
        dropDesktop();
    else
        buildDesktop();
    refreshContent();
    refreshRailArea();
}

void RootScaffold::buildDesktop()
{
    if (m_sidebar)
        return;
    m_sidebar = new WorkspaceSidebar(m_commands->commands().actions(ShellSurface::Sidebar), this);
    connect(m_sidebar, &WorkspaceSidebar::driveSelected, this, &RootScaffold::selectDrive);
    connect(m_sidebar, &WorkspaceSidebar::chosenWithPointer, this, &RootScaffold::focusPageChosenWithPointer);
    m_sidebarDivider = verticalDivider(this);
    m_row->insertWidget(0, m_sidebar);
    m_row->insertWidget(1, m_sidebarDivider);
    m_sidebar->show();
    m_sidebarDivider->show();

    if (m_deps.makeDrivesList) {
        m_drivesList = m_deps.makeDrivesList();
        connect(m_drivesList.get(), &StateHolderBase::stateChanged, this, &RootScaffold::refreshSidebarDrives);
        fireAndForget(m_drivesList->load(), QStringLiteral("liste des drives"));
    }
    refreshSidebarDrives();
    refreshHighlight();
    m_commands->refreshGroupsVisibility();
}

void RootScaffold::dropDesktop()
{
    if (m_drivesList) {
        m_drivesList->close();
        m_drivesList.reset();
    }
    discardWidget(m_sidebar);
    discardWidget(m_sidebarDivider);
    discardWidget(m_railArea);
    discardWidget(m_narrowHandle);
    discardWidget(m_overlayCatcher);
}

void RootScaffold::refreshSidebarDrives()
{
    if (!m_sidebar)
        return;
    QList<SidebarDrive> drives;
    if (const auto* loaded = m_drivesList ? m_drivesList->as<DrivesListLoaded>() : nullptr) {
        for (const Drive& drive : loaded->drives) {
            drives.append(SidebarDrive { drive.id, drive.name,
                drive.type == DriveType::organization ? AppIconGlyph::Workspaces : AppIconGlyph::Folder });
        }
    }
    m_sidebar->setDrives(drives);
}

void RootScaffold::refreshContent()
{
    QWidget* shown = (!m_mobile && m_inlinePage) ? m_inlinePage.data() : m_shell.branchStack();
    if (m_topPage)
        shown = m_topPage;
    // Left to itself the stack hands the focus of the page it hides to the first control
    // of the page it shows, the back arrow, ringed for a user who used the mouse: the
    // frame holds it meanwhile, and the page shown gets it back where it had it.
    QWidget* leaving = m_content->currentWidget();
    const QWidget* focused = QApplication::focusWidget();
    if (leaving && leaving != shown && focused && leaving->isAncestorOf(focused))
        m_content->setFocus(Qt::OtherFocusReason);
    m_content->setCurrentWidget(shown);
    settleFocus();
    refreshHighlight();
}

// The sidebar highlights what the content area shows, whichever road led there: the
// page opened on top while there is one, else the selected key. The active drive's row
// goes with the files branch only, so that no other page shows two highlighted rows.
void RootScaffold::refreshHighlight()
{
    if (!m_sidebar)
        return;
    m_sidebar->setSelectedKey(m_topPage ? m_topKey : m_selectedKey);
    const auto* loaded = m_deps.activeDrive.as<ActiveDriveLoaded>();
    const bool filesShown = !m_topPage && !m_inlinePage && m_shell.branchKey(m_shell.currentIndex()) == kFilesKey;
    m_sidebar->setActiveDriveId(loaded && filesShown ? std::optional<QString>(loaded->drive.id) : std::nullopt);
}

void RootScaffold::selectSidebarEntry(const QString& key)
{
    if (QAction* entry = m_commands->commands().action(ShellSurface::Sidebar, key)) {
        entry->trigger();
        return;
    }
    showKey(key);
}

bool RootScaffold::hasPage(const QString& key) const
{
    return m_deps.inlinePages.contains(key) || m_shell.branchIndexOfKey(key) >= 0;
}

void RootScaffold::showKey(const QString& key)
{
    closeTopPage();
    m_deps.typeFilter.clear();
    if (m_deps.inlinePages.contains(key)) {
        showInlinePage(key, key);
        return;
    }
    setSelectedKey(key);
    dropInlinePage();
    // A category is the files under a filter: the files come on screen in the same step,
    // so the way back sees one move.
    showBranch(key.startsWith(QLatin1String("cat.")) ? kFilesKey : key);
}

void RootScaffold::showKeyInLayout(const QString& key, bool select)
{
    if (m_mobile)
        openFromDrawer(key);
    else if (select)
        showKey(key);
    else
        showPage(key, false);
}

void RootScaffold::showPage(const QString& key, bool select)
{
    showInlinePage(key, select ? std::optional<QString>(key) : std::nullopt);
}

void RootScaffold::showFiles()
{
    closeTopPage();
    dropInlinePage();
    selectBranchKey(kFilesKey);
    showBranch(kFilesKey);
}

void RootScaffold::setSelectedKey(const QString& key)
{
    m_selectedKey = key;
    refreshHighlight();
}

// A category is the files branch under a filter: it stays selected while that branch
// is shown.
void RootScaffold::selectBranchKey(const QString& branchKey)
{
    const QString selectedBranch = m_selectedKey.startsWith(QLatin1String("cat.")) ? kFilesKey : m_selectedKey;
    if (!branchKey.isEmpty() && selectedBranch != branchKey)
        setSelectedKey(branchKey);
}

// A branch reached by another road than the sidebar (a route, the bottom bar, a folder
// opened from a page) takes the selection with it, and on the desktop it replaces the
// inline page, which would otherwise keep hiding it. The mobile layout keeps an inline
// page and its key for when the window is widened again.
void RootScaffold::followBranch(int index)
{
    closeTopPage();
    if (m_mobile && m_inlinePage) {
        refreshHighlight();
        return;
    }
    dropInlinePage();
    selectBranchKey(m_shell.branchKey(index));
    refreshHighlight();
}

void RootScaffold::selectDrive(const QString& driveId)
{
    closeTopPage();
    fireAndForget(m_deps.activeDrive.select(driveId), QStringLiteral("choix du drive"));
    setSelectedKey(kFilesKey);
    dropInlinePage();
    showBranch(kFilesKey);
}

void RootScaffold::showBranch(const QString& key)
{
    const int index = m_shell.branchIndexOfKey(key);
    if (index >= 0 && index != m_shell.currentIndex())
        m_shell.goBranch(index);
}

void RootScaffold::showInlinePage(const QString& key, std::optional<QString> selectKey)
{
    const auto builder = m_deps.inlinePages.constFind(key);
    if (builder == m_deps.inlinePages.constEnd())
        return;
    closeTopPage();
    if (selectKey)
        setSelectedKey(*selectKey);
    if (m_inlinePage && m_inlineKey == key) {
        refreshContent();
        return;
    }
    dropInlinePage();
    QWidget* page = (*builder)(*this);
    if (!page)
        return;
    page->setParent(m_content);
    m_content->addWidget(page);
    m_inlinePage = page;
    m_inlineKey = key;
    refreshContent();
}

void RootScaffold::dropInlinePage()
{
    if (m_inlinePage) {
        releaseFocusOf(m_inlinePage);
        m_content->removeWidget(m_inlinePage);
        m_inlinePage->deleteLater();
    }
    m_inlinePage = nullptr;
    m_inlineKey.clear();
    refreshContent();
}

void RootScaffold::openDrawer()
{
    m_drawer->open();
}

void RootScaffold::openFromDrawer(const QString& key)
{
    const int branch = m_shell.branchIndexOfKey(key);
    if (branch < 0) {
        openOnTop(QLatin1Char('/') + key);
        return;
    }
    // The branch must come on screen: an inline page would otherwise keep hiding it.
    closeTopPage();
    setSelectedKey(key);
    dropInlinePage();
    if (branch != m_shell.currentIndex())
        m_shell.goBranch(branch);
}

void RootScaffold::openOnTop(const QString& location)
{
    const auto builder = m_deps.inlinePages.constFind(drawerPageKey(location));
    if (builder == m_deps.inlinePages.constEnd())
        return;
    // Asked for again, the page on top keeps what the user has typed in it.
    if (m_topPage && m_topKey == drawerPageKey(location))
        return;
    closeTopPage();
    m_buildingOnTop = true;
    QWidget* page = (*builder)(*this);
    m_buildingOnTop = false;
    if (!page)
        return;
    page->setParent(m_content);
    m_content->addWidget(page);
    m_topPage = page;
    m_topKey = drawerPageKey(location);
    refreshContent();
}

void RootScaffold::closeTopPage()
{
    if (!m_topPage)
        return;
    releaseFocusOf(m_topPage);
    m_content->removeWidget(m_topPage);
    m_topPage->deleteLater();
    m_topPage = nullptr;
    m_topKey.clear();
    refreshContent();
}

void RootScaffold::addFilesBrowserKeys(const QList<QKeySequence>& keys, std::function<void()> run)
{
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, run);
        m_filesBrowserKeys.append(shortcut);
    }
    followFilesBrowserFocus();
}

bool RootScaffold::filesBrowserHasFocus() const
{
    const int index = m_shell.branchIndexOfKey(kFilesKey);
    const QWidget* page = index >= 0 ? m_shell.branchPage(index) : nullptr;
    const QWidget* focused = QApplication::focusWidget();
    return page && focused && page->isVisible() && (page == focused || page->isAncestorOf(focused));
}

// Disabled rather than ignored: elsewhere the keys reach the widget that has the focus.
void RootScaffold::followFilesBrowserFocus()
{
    const bool enabled = filesBrowserHasFocus();
    for (const QPointer<QObject>& keys : std::as_const(m_filesBrowserKeys)) {
        if (auto* action = qobject_cast<QAction*>(keys))
            action->setEnabled(enabled);
        else if (auto* shortcut = qobject_cast<QShortcut*>(keys))
            shortcut->setEnabled(enabled);
    }
}

std::function<void()> RootScaffold::backActionForPageBeingBuilt()
{
    if (!m_buildingOnTop)
        return {};
    QPointer<RootScaffold> frame(this);
    return [frame] {
        if (frame)
            frame->closeTopPage();
    };
}

void RootScaffold::newFolder()
{
    m_commands->newFolder();
}

void RootScaffold::newDocument(BlankDocumentType type)
{
    m_commands->newDocument(type);
}

void RootScaffold::refreshCurrent()
{
    m_commands->refreshCurrent();
}

QCoro::Task<> RootScaffold::syncNow()
{
    return m_commands->syncNow();
}

QCoro::Task<> RootScaffold::announceAvailableUpdate()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::function<QCoro::Task<std::optional<QString>>()> check = m_deps.availableUpdate;
    std::optional<QString> version;
    try {
        version = co_await check();
    } catch (const std::exception& error) {
        qCWarning(lcShell) << "verification de mise a jour impossible:" << error.what();
    }
    if (alive && version)
        AppSnackbar::info(this, updateAvailableText(*version));
}

} // namespace korvane

#include "moc_root_scaffold.cpp"
