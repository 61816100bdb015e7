#include "features/shell/presentation/root_scaffold.h"

#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "core/desktop/system_notifier.h"
#include "design_system/support/motion.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/files/application/file_type_filter_controller.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/presentation/text_input_dialog.h"
#include "features/shell/application/context_rail_controller.h"
#include "features/shell/application/files_browser_readiness.h"
#include "features/shell/application/shell_log.h"
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/bottom_navigation_bar.h"
#include "features/shell/presentation/rail_reopen_handle.h"
#include "features/shell/presentation/workspace_sidebar.h"
#include "features/upload/application/transfers_panel_controller.h"
#include "features/upload/presentation/floating_upload_panel.h"
#include "router/shell_navigation.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <exception>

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

// Covers the content while the narrow layout's rail is open; a press closes it.
class RailOverlayCatcher : public QWidget {
public:
    RailOverlayCatcher(QWidget* parent, std::function<void()> onTap)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("context-rail-catcher"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        m_onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor scrim = AppTheme::of(this).colors().scrim;
        scrim.setAlphaF(0.12);
        painter.fillRect(rect(), scrim);
    }

private:
    std::function<void()> m_onTap;
};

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

QString documentTitle(BlankDocumentType type)
{
    switch (type) {
    case BlankDocumentType::Word:
        return QStringLiteral("Nouveau document texte");
    case BlankDocumentType::Spreadsheet:
        return QStringLiteral("Nouvelle feuille de calcul");
    case BlankDocumentType::Presentation:
        return QStringLiteral("Nouvelle présentation");
    }
    return QString();
}

std::optional<FileTypeFilter> categoryOf(const QString& key)
{
    if (key == QLatin1String("cat.photos"))
        return FileTypeFilter::photos;
    if (key == QLatin1String("cat.videos"))
        return FileTypeFilter::videos;
    if (key == QLatin1String("cat.documents"))
        return FileTypeFilter::documents;
    if (key == QLatin1String("cat.audio"))
        return FileTypeFilter::audio;
    return std::nullopt;
}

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
    m_bottomBar = new BottomNavigationBar(m_shell, this);
    column->addWidget(m_bottomBar);

    m_drawer = new AppDrawer(
        AppDrawer::Dependencies {
            .session = &m_deps.session,
            .navigate = [this](const QString& location) { navigateFromDrawer(location); },
            .hasLocation = [this](const QString& location) { return hasLocation(location); },
            .openLocalFolder = m_deps.openLocalFolder
                ? std::function<void()>([this] { fireAndForget(openLocalFolder(), QStringLiteral("dossier local")); })
                : std::function<void()>(),
        },
        this);
    m_edgeStrip = new DrawerEdgeStrip(this, [this] { openDrawer(); });
    if (m_deps.uploads && m_deps.transfers)
        new FloatingUploadPanel(*m_deps.uploads, *m_deps.transfers, this, m_deps.downloads);

    connect(&m_deps.rail, &ContextRailController::changed, this, &RootScaffold::refreshRailArea);
    connect(&m_shell, &ShellNavigation::currentIndexChanged, this, &RootScaffold::closeTopPage);
    connect(&m_deps.activeDrive, &StateHolderBase::stateChanged, this, &RootScaffold::refreshSidebarActiveDrive);
    auto* newFolderKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    newFolderKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(newFolderKey, &QShortcut::activated, this, &RootScaffold::newFolder);
    applyLayout();
}

RootScaffold::~RootScaffold()
{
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
    QSet<QString> unavailable;
    const QStringList keys { QStringLiteral("workspaces"), QStringLiteral("search"), QStringLiteral("favorites"),
        QStringLiteral("groups"), QStringLiteral("shared"), QStringLiteral("trash"), QStringLiteral("settings"),
        QStringLiteral("help") };
    for (const QString& key : keys) {
        if (!m_deps.inlinePages.contains(key))
            unavailable.insert(key);
    }
    if (m_shell.branchIndexOfKey(QStringLiteral("recent")) < 0)
        unavailable.insert(QStringLiteral("recent"));
    if (!m_deps.openLocalFolder)
        unavailable.insert(QStringLiteral("localFolder"));
    m_sidebar = new WorkspaceSidebar(unavailable, this);
    m_sidebar->setSelectedKey(m_selectedKey);
    m_sidebar->setShowGroups(m_showGroups);
    connect(m_sidebar, &WorkspaceSidebar::entrySelected, this, &RootScaffold::selectSidebarEntry);
    connect(m_sidebar, &WorkspaceSidebar::driveSelected, this, &RootScaffold::selectDrive);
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
    refreshSidebarActiveDrive();
    startGroupsRefresh();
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

void RootScaffold::refreshSidebarActiveDrive()
{
    if (!m_sidebar)
        return;
    const auto* loaded = m_deps.activeDrive.as<ActiveDriveLoaded>();
    m_sidebar->setActiveDriveId(loaded ? std::optional<QString>(loaded->drive.id) : std::nullopt);
}

void RootScaffold::refreshContent()
{
    QWidget* shown = (!m_mobile && m_inlinePage) ? m_inlinePage.data() : m_shell.branchStack();
    if (m_topPage)
        shown = m_topPage;
    m_content->setCurrentWidget(shown);
}

QList<ContextRail::Action> RootScaffold::availableRailActions() const
{
    QList<ContextRail::Action> actions { ContextRail::Action::NewFolder, ContextRail::Action::NewWordDocument,
        ContextRail::Action::NewSpreadsheet, ContextRail::Action::NewPresentation, ContextRail::Action::Refresh };
    if (m_deps.uploads && m_deps.transfers)
        actions.append(ContextRail::Action::Transfers);
    if (m_deps.rescanAll)
        actions.append(ContextRail::Action::SyncNow);
    if (m_deps.inlinePages.contains(QStringLiteral("activity")))
        actions.append(ContextRail::Action::Activity);
    if (m_deps.inlinePages.contains(QStringLiteral("conflicts")))
        actions.append(ContextRail::Action::Conflicts);
    if (m_deps.inlinePages.contains(QStringLiteral("e2ee")))
        actions.append(ContextRail::Action::E2eeKeys);
    if (m_shell.branchIndexOfKey(QStringLiteral("offline")) >= 0)
        actions.append(ContextRail::Action::OfflineFiles);
    return actions;
}

ContextRail* RootScaffold::makeRail(QWidget* parent)
{
    AuthCubit* session = &m_deps.session;
    auto* rail = new ContextRail(
        ContextRail::Dependencies {
            .session = session,
            .conflicts = m_deps.conflicts,
            .signOut = [session] { return session->logout(); },
        },
        availableRailActions(), parent);
    connect(rail, &ContextRail::actionTriggered, this, &RootScaffold::onRailAction);
    return rail;
}

void RootScaffold::refreshRailArea()
{
    if (m_mobile)
        return;
    const ContextRailController& rail = m_deps.rail;
    const QString wanted = !m_wide ? QString()
        : rail.railVisible()       ? QStringLiteral("context-rail-expanded")
        : rail.handleVisible()     ? QStringLiteral("context-rail-handle")
                                   : QStringLiteral("context-rail-hidden");
    if (!m_railArea || m_railArea->objectName() != wanted) {
        const int previousWidth = m_railArea ? m_railArea->width() : -1;
        discardWidget(m_railArea);
        if (m_wide) {
            auto* area = new QWidget(this);
            area->setObjectName(wanted);
            auto* row = new QHBoxLayout(area);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            if (wanted == QLatin1String("context-rail-expanded")) {
                row->addWidget(verticalDivider(area));
                ContextRail* inlineRail = makeRail(area);
                connect(inlineRail, &ContextRail::collapseRequested, &m_deps.rail,
                    &ContextRailController::toggleUserCollapsed);
                row->addWidget(inlineRail);
            } else if (wanted == QLatin1String("context-rail-handle")) {
                auto* handle = new RailReopenHandle(area);
                connect(handle, &QAbstractButton::clicked, &m_deps.rail, &ContextRailController::toggleUserCollapsed);
                row->addWidget(handle);
            } else {
                area->setFixedWidth(0);
            }
            m_row->addWidget(area);
            area->show();
            m_railArea = area;
            if (previousWidth >= 0)
                animateRailArea(area, previousWidth);
        }
    }

    // The narrow layout: a handle at the right end, and the rail over the content while
    // it is open; neither while a document viewer is open.
    const bool narrow = !m_wide;
    const bool noDocument = rail.documentDepth() == 0;
    if (narrow && noDocument && !m_narrowHandle) {
        auto* handle = new RailReopenHandle(this);
        handle->setObjectName(QStringLiteral("context-rail-handle-narrow"));
        connect(handle, &QAbstractButton::clicked, this, [this] {
            m_narrowRailOpen = !m_narrowRailOpen;
            refreshRailArea();
        });
        m_row->addWidget(handle);
        handle->show();
        m_narrowHandle = handle;
    } else if (!(narrow && noDocument)) {
        discardWidget(m_narrowHandle);
    }

    const bool overlay = narrow && noDocument && m_narrowRailOpen;
    if (overlay && !m_overlayCatcher) {
        auto* catcher = new RailOverlayCatcher(this, [this] {
            m_narrowRailOpen = false;
            refreshRailArea();
        });
        ContextRail* overlayRail = makeRail(catcher);
        overlayRail->setObjectName(QStringLiteral("context-rail-overlay"));
        connect(overlayRail, &ContextRail::collapseRequested, this, [this] {
            m_narrowRailOpen = false;
            refreshRailArea();
        });
        m_overlayCatcher = catcher;
        m_overlayRail = overlayRail;
        catcher->show();
    } else if (!overlay) {
        discardWidget(m_overlayCatcher);
    }
    placeOverlay();
}

// The area grows or shrinks from the width the previous state had to its own, its
// content held at the left edge and cut at the right while it moves.
void RootScaffold::animateRailArea(QWidget* area, int fromWidth)
{
    const int target = area->objectName() == QLatin1String("context-rail-hidden") ? 0 : area->sizeHint().width();
    if (Motion::reduced() || fromWidth == target)
        return;
    area->setFixedWidth(fromWidth);
    auto* animation = new QVariantAnimation(area);
    animation->setObjectName(QStringLiteral("railAreaAnimation"));
    animation->setDuration(kRailAreaAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(fromWidth);
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, area,
        [area](const QVariant& width) { area->setFixedWidth(width.toInt()); });
    connect(animation, &QVariantAnimation::finished, area, [area, target] {
        area->setFixedWidth(target);
        if (target > 0) {
            area->setMinimumWidth(0);
            area->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RootScaffold::placeOverlay()
{
    if (m_overlayCatcher && m_overlayRail) {
        const QRect content(m_content->mapTo(this, QPoint(0, 0)), m_content->size());
        m_overlayCatcher->setGeometry(content);
        m_overlayRail->setGeometry(content.width() - ContextRail::kWidth, 0, ContextRail::kWidth, content.height());
        m_overlayCatcher->raise();
    }
    m_edgeStrip->raise();
}

// The overlay follows the content area, which the layout places after this frame's own
// resize.
bool RootScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeOverlay();
    return QWidget::eventFilter(watched, event);
}

void RootScaffold::onRailAction(ContextRail::Action action)
{
    switch (action) {
    case ContextRail::Action::NewFolder:
        newFolder();
        return;
    case ContextRail::Action::NewWordDocument:
        newDocument(BlankDocumentType::Word);
        return;
    case ContextRail::Action::NewSpreadsheet:
        newDocument(BlankDocumentType::Spreadsheet);
        return;
    case ContextRail::Action::NewPresentation:
        newDocument(BlankDocumentType::Presentation);
        return;
    case ContextRail::Action::Refresh:
        refreshCurrent();
        return;
    case ContextRail::Action::SyncNow:
        fireAndForget(syncNow(), QStringLiteral("synchronisation immediate"));
        return;
    case ContextRail::Action::Activity:
        showInlinePage(QStringLiteral("activity"), std::nullopt);
        return;
    case ContextRail::Action::Conflicts:
        showInlinePage(QStringLiteral("conflicts"), QStringLiteral("conflicts"));
        return;
    case ContextRail::Action::E2eeKeys:
        showInlinePage(QStringLiteral("e2ee"), std::nullopt);
        return;
    case ContextRail::Action::OfflineFiles:
        selectSidebarEntry(QStringLiteral("offline"));
        return;
    case ContextRail::Action::Transfers:
        if (m_deps.transfers)
            m_deps.transfers->toggle();
        return;
    }
}

void RootScaffold::selectSidebarEntry(const QString& key)
{
    if (key == QLatin1String("localFolder")) {
        fireAndForget(openLocalFolder(), QStringLiteral("dossier local"));
        return;
    }
    closeTopPage();
    m_deps.typeFilter.clear();
    if (m_deps.inlinePages.contains(key)) {
        showInlinePage(key, key);
        return;
    }
    m_selectedKey = key;
    if (m_sidebar)
        m_sidebar->setSelectedKey(key);
    dropInlinePage();
    if (const std::optional<FileTypeFilter> category = categoryOf(key)) {
        m_deps.typeFilter.selectOnly(*category);
        goBranch(kFilesKey);
    } else {
        goBranch(key);
    }
}

void RootScaffold::selectDrive(const QString& driveId)
{
    closeTopPage();
    fireAndForget(m_deps.activeDrive.select(driveId), QStringLiteral("choix du drive"));
    m_selectedKey = QStringLiteral("home");
    if (m_sidebar)
        m_sidebar->setSelectedKey(m_selectedKey);
    dropInlinePage();
    goBranch(kFilesKey);
}

void RootScaffold::goBranch(const QString& key)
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
    if (selectKey) {
        m_selectedKey = *selectKey;
        if (m_sidebar)
            m_sidebar->setSelectedKey(m_selectedKey);
    }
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

bool RootScaffold::hasLocation(const QString& location) const
{
    return m_shell.branchIndex(location) >= 0 || m_deps.inlinePages.contains(drawerPageKey(location));
}

void RootScaffold::navigateFromDrawer(const QString& location)
{
    const int branch = m_shell.branchIndex(location);
    if (branch < 0) {
        openOnTop(location);
        return;
    }
    // The branch must come on screen: an inline page would otherwise keep hiding it.
    closeTopPage();
    const QString key = m_shell.branchKey(branch);
    m_selectedKey = key.isEmpty() ? kFilesKey : key;
    if (m_sidebar)
        m_sidebar->setSelectedKey(m_selectedKey);
    dropInlinePage();
    if (branch != m_shell.currentIndex())
        m_shell.goBranch(branch);
}

void RootScaffold::openOnTop(const QString& location)
{
    const auto builder = m_deps.inlinePages.constFind(drawerPageKey(location));
    if (builder == m_deps.inlinePages.constEnd())
        return;
    closeTopPage();
    QWidget* page = (*builder)(*this);
    if (!page)
        return;
    page->setParent(m_content);
    m_content->addWidget(page);
    m_topPage = page;
    refreshContent();
}

void RootScaffold::closeTopPage()
{
    if (!m_topPage)
        return;
    m_content->removeWidget(m_topPage);
    m_topPage->deleteLater();
    m_topPage = nullptr;
    refreshContent();
}

void RootScaffold::pageBack()
{
    if (m_topPage)
        closeTopPage();
    else
        selectSidebarEntry(QStringLiteral("home"));
}

// The folder and document actions act on the folder the browser shows. When it has
// none yet the files branch is brought on screen and the action waits for it; when it
// cannot get one the user is told, rather than the action ending without a word.
void RootScaffold::withReadyBrowser(std::function<void(FilesBrowserBloc&)> action)
{
    if (!m_deps.browser)
        return;
    FilesBrowserBloc& browser = m_deps.browser();
    QPointer<RootScaffold> self(this);
    FilesBrowserBloc* target = &browser;
    ensureFilesBrowserReady(
        browser, this, m_deps.browserReadyTimeout,
        [this] {
            dropInlinePage();
            goBranch(kFilesKey);
        },
        [self, target, action = std::move(action)](FilesBrowserReadiness readiness) {
            if (!self)
                return;
            switch (readiness) {
            case FilesBrowserReadiness::Ready:
                action(*target);
                return;
            case FilesBrowserReadiness::Failed:
                AppSnackbar::warning(self, kBrowserFailed);
                return;
            case FilesBrowserReadiness::TimedOut:
                AppSnackbar::warning(self, kBrowserTimedOut);
                return;
            }
        });
}

void RootScaffold::newFolder()
{
    withReadyBrowser([this](FilesBrowserBloc&) { askFolderName(); });
}

void RootScaffold::newDocument(BlankDocumentType type)
{
    withReadyBrowser([this, type](FilesBrowserBloc&) { askDocumentName(type); });
}

void RootScaffold::refreshCurrent()
{
    withReadyBrowser([](FilesBrowserBloc& browser) { browser.add(RefreshCurrent {}); });
}

void RootScaffold::askFolderName()
{
    fireAndForget(askAndCreateFolder(), QStringLiteral("nouveau dossier"));
}

void RootScaffold::askDocumentName(BlankDocumentType type)
{
    fireAndForget(askAndCreateDocument(type), QStringLiteral("nouveau document"));
}

QCoro::Task<> RootScaffold::askAndCreateFolder()
{
    QPointer<RootScaffold> self(this);
    const std::optional<QString> name = co_await TextInputDialog::show(
        this, QStringLiteral("Créer"), QStringLiteral("Nom du dossier"), QStringLiteral("Nouveau dossier"));
    if (!self || !name)
        co_return;
    self->m_deps.browser().add(CreateFolderRequested { *name });
}

QCoro::Task<> RootScaffold::askAndCreateDocument(BlankDocumentType type)
{
    QPointer<RootScaffold> self(this);
    const std::optional<QString> name = co_await TextInputDialog::show(this, QStringLiteral("Créer"),
        QStringLiteral("Nom du document"), documentTitle(type), blankDocumentDefaultName(type));
    if (!self || !name)
        co_return;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        co_return;
    self->m_deps.browser().add(CreateDocumentRequested { trimmed, type });
}

QCoro::Task<> RootScaffold::openLocalFolder()
{
    QPointer<RootScaffold> self(this);
    std::function<QCoro::Task<bool>()> open = m_deps.openLocalFolder;
    bool opened = false;
    try {
        opened = co_await open();
    } catch (const std::exception& error) {
        qCWarning(lcShell) << "dossier local non ouvert:" << error.what();
    }
    if (!opened && self)
        AppSnackbar::error(self, kLocalFolderFailure);
}

QCoro::Task<> RootScaffold::syncNow()
{
    std::function<QCoro::Task<>()> pass = m_deps.syncPass;
    std::function<QCoro::Task<>()> rescan = m_deps.rescanAll;
    SystemNotifier* notifier = m_deps.notifier;
    if (pass) {
        try {
            co_await pass();
        } catch (const std::exception& error) {
            qCInfo(lcShell) << "passe de synchronisation ignoree:" << error.what();
        }
    }
    QString message = QStringLiteral("Synchronisation lancee.");
    try {
        co_await rescan();
    } catch (const std::exception& error) {
        qCWarning(lcShell) << "synchronisation non lancee:" << error.what();
        message = QStringLiteral("Impossible de lancer la synchronisation.");
    }
    if (notifier)
        notifier->notify(SystemNotifier::applicationName, message);
}

QCoro::Task<> RootScaffold::announceAvailableUpdate()
{
    QPointer<RootScaffold> self(this);
    std::function<QCoro::Task<std::optional<QString>>()> check = m_deps.availableUpdate;
    std::optional<QString> version;
    try {
        version = co_await check();
    } catch (const std::exception& error) {
        qCWarning(lcShell) << "verification de mise a jour impossible:" << error.what();
    }
    if (self && version)
        AppSnackbar::info(self, updateAvailableText(*version));
}

void RootScaffold::startGroupsRefresh()
{
    if (m_deps.workspaceType)
        fireAndForget(refreshGroupsVisibility(), QStringLiteral("visibilite des groupes"));
}

QCoro::Task<> RootScaffold::refreshGroupsVisibility()
{
    QPointer<RootScaffold> self(this);
    std::function<QCoro::Task<std::optional<QString>>()> read = m_deps.workspaceType;
    const std::optional<QString> type = co_await read();
    if (!self)
        co_return;
    const bool show = type != QStringLiteral("PERSONAL");
    if (show == self->m_showGroups)
        co_return;
    self->m_showGroups = show;
    if (self->m_sidebar)
        self->m_sidebar->setShowGroups(show);
}

} // namespace korvane

#include "moc_root_scaffold.cpp"
