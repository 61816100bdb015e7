/*
 * Shows the user's drives as a responsive grid of cards under a top bar. The list holder drives
 * the screen: each state change runs render(), which replaces the whole body with a spinner, an
 * error view, an empty state or a grid. The grid starts as empty slots of fixed height, and cards
 * are put into them as scrolling, resizing or a new column count brings them near the viewport.
 * Those triggers go through zero-delay timers, so createVisibleCards() runs after the current
 * event and checks again that there is still a grid to fill.
 */
#include "features/drives/presentation/workspaces_overview_page.h"

#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_avatar.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "error_views/app_error_state_view.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/drives/application/workspace_preview_cubit.h"
#include "features/drives/presentation/drive_card.h"
#include "features/drives/presentation/glyph_view.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kTopBarHeight = 64;
constexpr int kTopBarButtonSide = 40;

QWidget* centredSpinner()
{
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->addWidget(new ProgressRing(36, area), 0, Qt::AlignCenter);
    return area;
}

} // namespace

// m_list is built from m_deps, so m_deps must stay declared before it in the class. makeDrivesList
// must be set, since it is called without a test.
WorkspacesOverviewPage::WorkspacesOverviewPage(WorkspacesOverviewDependencies deps, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_list(m_deps.makeDrivesList())
{
    setObjectName(QStringLiteral("workspacesOverviewPage"));
    setAccessibleName(kTitle);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTopBar());
    auto* bodyHost = new QWidget(this);
    m_bodyStack = new QStackedLayout(bodyHost);
    m_bodyStack->setObjectName(QStringLiteral("overviewBody"));
    root->addWidget(bodyHost, 1);

    // buildTopBar() has already run and created m_avatar under this same condition, which is why
    // refreshAvatar() can use both pointers without testing them.
    if (m_deps.session) {
        connect(m_deps.session, &StateHolderBase::stateChanged, this, &WorkspacesOverviewPage::refreshAvatar);
        refreshAvatar();
    }
    // Connected before the load starts, so no state it publishes is missed. The direct render()
    // call shows the holder's current state, as no signal has announced it.
    connect(m_list.get(), &StateHolderBase::stateChanged, this, &WorkspacesOverviewPage::render);
    render();
    // Runs on its own; the holder publishes the outcome, or nothing once closed.
    fireAndForget(m_list->load(), QStringLiteral("liste des espaces"));
}

WorkspacesOverviewPage::~WorkspacesOverviewPage()
{
    // Signals are cut first so that closing the holder cannot run render() on a page that is being
    // destroyed.
    disconnect(m_list.get(), nullptr, this, nullptr);
    m_list->close();
}

QWidget* WorkspacesOverviewPage::buildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, kContentMargin, 0);
    row->setSpacing(8);
    if (m_deps.goBack) {
        // The arrow takes the title's on-surface colour rather than the button's quieter
        // default: the button paints its highlight and a glyph view on top, which reads
        // the theme at paint time, draws the arrow.
        m_back = new AppIconButton(AppIconGlyph::None, 22, bar);
        m_back->setObjectName(QStringLiteral("backButton"));
        m_back->setButtonSize(kTopBarButtonSide);
        m_back->setToolTip(QStringLiteral("Retour"));
        m_back->setAccessibleName(QStringLiteral("Retour"));
        auto* arrow = new GlyphView(
            AppIconGlyph::ArrowBack, 22, [](const ColorScheme& scheme) { return scheme.onSurface; }, m_back);
        // The arrow is centred by hand because it sits in no layout: (40 - 22) / 2 = 9 pixels from
        // the left and top. It lets the mouse through, so the button still gets the clicks.
        arrow->move((kTopBarButtonSide - 22) / 2, (kTopBarButtonSide - 22) / 2);
        connect(m_back, &QAbstractButton::clicked, this, [this] { m_deps.goBack(); });
        row->addWidget(m_back);
        PageTopBar::declare(this, bar, m_back);
    } else {
        PageTopBar::declare(this, bar);
        // Adds 12 to the row's left margin of 12, so that without a back button the title is
        // indented by 24, like the content below.
        row->addSpacing(kContentMargin - 12);
    }
    row->addWidget(new TextLabel(
        kTitle,
        [](const AppTheme& theme) { return theme.text().titleLarge.withWeight(600); }, bar));
    row->addStretch(1);
    if (m_deps.session) {
        // Created without a name; the constructor calls refreshAvatar() after the bar is built to
        // fill it in or hide it.
        m_avatar = new AppAvatar(QString(), AppAvatarSize::Sm, bar);
        if (m_deps.openSettings) {
            m_avatar->setInteractive(true);
            connect(m_avatar, &AppAvatar::clicked, this, [this] { m_deps.openSettings(); });
        }
        row->addWidget(m_avatar);
    }
    return bar;
}

void WorkspacesOverviewPage::refreshAvatar()
{
    // Runs at each session change. Without a signed-in user the avatar is hidden and keeps its old
    // name; with one, the e-mail address stands in for an empty name.
    const auto* authenticated = m_deps.session->as<Authenticated>();
    m_avatar->setVisible(authenticated != nullptr);
    if (authenticated) {
        const AuthUser& user = authenticated->user;
        m_avatar->setName(user.name.isEmpty() ? user.email : user.name);
        m_avatar->setToolTip(user.name.isEmpty() ? user.email : user.name);
    }
}

void WorkspacesOverviewPage::render()
{
    const DrivesListState& state = m_list->state();
    // These pointers refer to widgets of the body about to be replaced. Clearing them first makes
    // a timer still queued for the old grid find nothing, and m_columns = 0 forces arrangeGrid()
    // to place the new slots.
    m_scroll = nullptr;
    m_grid = nullptr;
    m_slots.clear();
    m_drives.clear();
    m_columns = 0;
    if (const auto* error = std::get_if<DrivesListError>(&state)) {
        auto* view = new AppErrorStateView(error->failure);
        view->setRetryOffered(true);
        // The retry only starts a load. The error view stays until the holder publishes another
        // state, which brings render() back here.
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_list->load(), QStringLiteral("liste des espaces")); });
        setBody(view);
    } else if (const auto* loaded = std::get_if<DrivesListLoaded>(&state); loaded && loaded->drives.isEmpty()) {
        setBody(new EmptyState(AppIconGlyph::Workspaces, QStringLiteral("Aucun espace de travail"),
            QStringLiteral("Vos espaces personnels et partagés apparaîtront ici.")));
    } else if (loaded) {
        setBody(buildGrid(loaded->drives));
    } else {
        // Any state that is neither an error nor a loaded list ends here, including the one before
        // the first load.
        setBody(centredSpinner());
    }
}

void WorkspacesOverviewPage::setBody(QWidget* body)
{
    // The old body may be the error view whose retry button is running this very call.
    if (m_body) {
        m_bodyStack->removeWidget(m_body);
        // Leaving the layout does not unparent the widget, so it is hidden until the event loop
        // deletes it.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_bodyStack->addWidget(body);
    m_bodyStack->setCurrentWidget(body);
}

QWidget* WorkspacesOverviewPage::buildGrid(const QList<Drive>& drives)
{
    // m_drives and m_slots share their indexes: slot i receives the card of drive i. The copy is
    // kept because cards are created long after this call returns.
    m_drives = drives;
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("overviewScroll"));
    // Tab and a press between the cards go to the cards, never to a stop with no name
    // around them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kContentMargin, 8, kContentMargin, kContentMargin);
    column->setSpacing(kGridSpacing);
    column->addWidget(new TextLabel(
        QStringLiteral("Vos espaces de travail"),
        [](const AppTheme& theme) { return DriveTypography::sectionHeader(theme); }, content));
    m_grid = new QGridLayout;
    m_grid->setSpacing(kGridSpacing);
    column->addLayout(m_grid);
    column->addStretch(1);
    for (qsizetype i = 0; i < drives.size(); ++i) {
        auto* slot = new QWidget(content);
        // The fixed height gives the content its full length while slots are still empty, so the
        // scroll range is right from the start and does not jump as cards arrive.
        slot->setFixedHeight(DriveCard::kHeight);
        auto* slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        m_slots.append(slot);
    }
    m_scroll->setWidget(content);
    // Both are watched because either can bring slots into view: the viewport when the window
    // grows, the content when its layout changes size.
    m_scroll->viewport()->installEventFilter(this);
    content->installEventFilter(this);
    // Queued so that the check reads the content's position after the scroll area has moved it.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { QTimer::singleShot(0, this, &WorkspacesOverviewPage::createVisibleCards); });
    arrangeGrid();
    return m_scroll;
}

// Slots without a card are skipped, so an index in the result is not necessarily an index in
// m_drives.
QList<DriveCard*> WorkspacesOverviewPage::cards() const
{
    QList<DriveCard*> result;
    for (QWidget* slot : m_slots) {
        if (auto* card = slot->findChild<DriveCard*>(QString(), Qt::FindDirectChildrenOnly))
            result.append(card);
    }
    return result;
}

void WorkspacesOverviewPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeGrid();
}

bool WorkspacesOverviewPage::eventFilter(QObject* watched, QEvent* event)
{
    // Layout has already placed the slots when the resize reaches the filter; the
    // cards are created after the event, once every geometry has settled.
    if (m_scroll && event->type() == QEvent::Resize
        && (watched == m_scroll->viewport() || watched == m_scroll->widget()))
        QTimer::singleShot(0, this, &WorkspacesOverviewPage::createVisibleCards);
    // The event is only observed and still goes on to its target.
    return QWidget::eventFilter(watched, event);
}

// Two columns from 900 pixels of available width, one below.
void WorkspacesOverviewPage::arrangeGrid()
{
    if (!m_grid)
        return;
    const int columns = width() >= kTwoColumnMinWidth ? 2 : 1;
    // Resizes that stay on the same side of the limit stop here: from 950 to 1200 pixels the count
    // stays at 2.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Only the layout positions are dropped. The slots live on with their cards, so a change of
    // columns creates no card twice.
    for (QWidget* slot : std::as_const(m_slots))
        m_grid->removeWidget(slot);
    // Slots fill row by row: with two columns, slot 3 goes to row 1, column 1; with one column, to
    // row 3, column 0.
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        m_grid->addWidget(m_slots.at(i), int(i / columns), int(i % columns));
    m_grid->setColumnStretch(0, 1);
    // The stretch has to return to 0, or the emptied second column would still claim half the
    // width.
    m_grid->setColumnStretch(1, columns == 2 ? 1 : 0);
    QTimer::singleShot(0, this, &WorkspacesOverviewPage::createVisibleCards);
}

// A card, and so its preview request, exists only once its slot has come near the
// visible part of the grid.
void WorkspacesOverviewPage::createVisibleCards()
{
    // A queued call can arrive after the grid was replaced by another body, or while the page is
    // hidden; no card is made then.
    if (!m_scroll || !isVisible())
        return;
    QWidget* content = m_scroll->widget();
    const QRect viewport = m_scroll->viewport()->rect();
    // Translates the viewport into content coordinates, in which slot geometries are expressed.
    // Scrolled down by 500 with a viewport 600 high, it covers 500 to 1100, and half a card is
    // then added above and below.
    const QRect visible(content->mapFrom(m_scroll->viewport(), viewport.topLeft()), viewport.size());
    const QRect nearby = visible.adjusted(0, -DriveCard::kHeight / 2, 0, DriveCard::kHeight / 2);
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        QWidget* slot = m_slots.at(i);
        // A slot that already has its card is passed over, so repeated calls are harmless. Cards
        // are not removed when they scroll out of view.
        if (!slot->geometry().intersects(nearby) || slot->findChild<DriveCard*>(QString(), Qt::FindDirectChildrenOnly))
            continue;
        DriveCard::Actions actions { m_deps.makePreview, m_deps.openDrive, m_deps.openFile };
        auto* card = new DriveCard(m_drives.at(i), std::move(actions), slot);
        slot->layout()->addWidget(card);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        card->show();
    }
}

} // namespace korvane

#include "moc_workspaces_overview_page.cpp"
