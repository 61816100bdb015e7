/*
 * Presents the notifications list in two groups, today and earlier, with an unread filter, a
 * mark-all action and paging on scroll. User actions go to m_cubit as coroutines; its stateChanged
 * leads back to render, which picks one of four stacked views: loading, error, empty or list.
 * Paging feeds itself: rendering, scrolling or a range change schedules a check, and a visible
 * loading row asks for the next page. Activating a tile marks it read, then opens its item. Since
 * the page may vanish during those waits, m_lifetime tells the coroutine whether it may still
 * touch it.
 */
#include "features/collaboration/presentation/notifications_page.h"

#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "features/collaboration/application/notifications_list_cubit.h"
#include "features/collaboration/domain/collaboration_time.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/collaboration/presentation/notification_tile.h"
#include "l10n/app_l10n.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kNotificationsListMaxWidth = 760;

QLabel* notificationsGroupHeader(const QString& objectName, QWidget* parent)
{
    auto* header = new QLabel(parent);
    header->setObjectName(objectName);
    header->setTextFormat(Qt::PlainText);
    header->setContentsMargins(20, 16, 20, 6);
    TextStyleBinding::bind(header, [](const AppTheme& theme) { return DriveTypography::sectionHeader(theme); });
    return header;
}

} // namespace

// m_cubit and m_opener are initialised from m_deps, not from the moved-from parameter. Members are
// initialised in declaration order, so m_deps has to be declared before both.
NotificationsPage::NotificationsPage(NotificationsPageDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_cubit(m_deps.makeList())
    , m_opener(m_deps.opener)
{
    setObjectName(QStringLiteral("notificationsPage"));
    const AppL10n& texts = AppL10n::of(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new CollaborationTopBar(QStringLiteral("Notifications"), bool(m_deps.onBack), this);
    // Without a back handler the bar is told so and nothing is connected; the lambda keeps its own
    // copy of the handler.
    if (m_deps.onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [back = m_deps.onBack] { back(); });
    m_filter = new CollaborationIconButton(CollaborationGlyph::filterOutlined, texts.notificationsUnreadOnly(), bar);
    m_filter->setObjectName(QStringLiteral("notificationsUnreadFilter"));
    m_filter->setCheckable(true);
    connect(m_filter, &QAbstractButton::clicked, this,
        [this] { fireAndForget(m_cubit->toggleUnreadOnly(), QStringLiteral("filtre des notifications")); });
    bar->addAction(m_filter);
    auto* markAll = new CollaborationIconButton(CollaborationGlyph::doubleCheck, texts.notificationsMarkAllRead(), bar);
    markAll->setObjectName(QStringLiteral("notificationsMarkAllRead"));
    connect(markAll, &QAbstractButton::clicked, this,
        [this] { fireAndForget(m_cubit->markAllRead(), QStringLiteral("notifications marquees lues")); });
    bar->addAction(markAll);
    root->addWidget(bar);

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("notificationsLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ProgressRing(36, m_loading), 0, Qt::AlignCenter);
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("notificationsError"));
    // Left empty here: render puts the error view into this layout when there is a failure to
    // show.
    new QVBoxLayout(m_errorHost);
    m_empty = new CollaborationEmptyView(CollaborationGlyph::bell, bodyHost);
    m_empty->setObjectName(QStringLiteral("notificationsEmpty"));
    m_body->addWidget(m_loading);
    m_body->addWidget(m_errorHost);
    m_body->addWidget(m_empty);
    m_body->addWidget(buildList(bodyHost));
    root->addWidget(bodyHost, 1);

    // Connected before load, so that no state change it causes is missed. The render in between
    // shows the state the cubit starts with.
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &NotificationsPage::render);
    render();
    load();
}

NotificationsPage::~NotificationsPage()
{
    // Revoking first makes a suspended activate see that the page is gone. The disconnect comes
    // before close so that a state change raised while closing cannot call render on a page being
    // destroyed.
    m_lifetime.revoke();
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

// Builds the scrolling view once and keeps its parts in members; showItems later only fills, shows
// or hides them. The loading row comes after both groups, so bringing it into view means the end
// of the list was reached.
QWidget* NotificationsPage::buildList(QWidget* parent)
{
    m_scroll = new QScrollArea(parent);
    m_scroll->setObjectName(QStringLiteral("notificationsList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(m_scroll);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(8, 0, 8, 16);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kNotificationsListMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_todayHeader = notificationsGroupHeader(QStringLiteral("notificationsTodayHeader"), column);
    m_todayRows = new RowListHost(column);
    m_todayRows->setObjectName(QStringLiteral("notificationsToday"));
    m_earlierHeader = notificationsGroupHeader(QStringLiteral("notificationsEarlierHeader"), column);
    m_earlierRows = new RowListHost(column);
    m_earlierRows->setObjectName(QStringLiteral("notificationsEarlier"));
    m_moreRow = new QWidget(column);
    m_moreRow->setObjectName(QStringLiteral("notificationsMore"));
    auto* more = new QHBoxLayout(m_moreRow);
    more->setContentsMargins(0, 12, 0, 12);
    m_moreSpinner = new ProgressRing(20, m_moreRow);
    auto* retry = new AppButton(QStringLiteral("Réessayer"), AppButtonVariant::Text, m_moreRow);
    retry->setObjectName(QStringLiteral("notificationsMoreRetry"));
    connect(retry, &QAbstractButton::clicked, this,
        [this] { fireAndForget(m_cubit->retryMore(), QStringLiteral("page suivante des notifications")); });
    m_moreRetry = retry;
    more->addStretch(1);
    more->addWidget(m_moreSpinner);
    more->addWidget(m_moreRetry);
    more->addStretch(1);
    layout->addWidget(m_todayHeader);
    layout->addWidget(m_todayRows);
    layout->addWidget(m_earlierHeader);
    layout->addWidget(m_earlierRows);
    layout->addWidget(m_moreRow);
    layout->addStretch(1);
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    m_scroll->setWidget(content);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &NotificationsPage::scheduleLoadMore);
    // The range changes when rows are added or the window is resized, which can bring the loading
    // row into view without any scrolling.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &NotificationsPage::scheduleLoadMore);
    return m_scroll;
}

void NotificationsPage::load()
{
    fireAndForget(m_cubit->load(), QStringLiteral("chargement des notifications"));
}

void NotificationsPage::render()
{
    const AppL10n& texts = AppL10n::of(this);
    const auto* loaded = m_cubit->as<NotificationsListLoaded>();
    const bool unreadOnly = loaded && loaded->unreadOnly;
    // A click has already toggled the checkable button, so the cubit's state is written back here
    // and has the last word. setChecked does not emit clicked, so this does not start another
    // toggle. In the loading and error states the filter shows as off.
    m_filter->setChecked(unreadOnly);
    m_filter->setGlyph(unreadOnly ? CollaborationGlyph::filterFilled : CollaborationGlyph::filterOutlined);
    if (const auto* error = m_cubit->as<NotificationsListError>()) {
        // Each failure gets its own view. The former one is deleted first, so the host never shows
        // two at once.
        delete m_error;
        auto* view = new AppErrorStateView(error->failure, m_errorHost);
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this, &NotificationsPage::load);
        m_errorHost->layout()->addWidget(view);
        m_error = view;
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->items.isEmpty()) {
        m_empty->setTexts(
            unreadOnly ? texts.notificationsNoUnread() : texts.notificationsNone(), texts.notificationsAllCaughtUp());
        m_body->setCurrentWidget(m_empty);
        return;
    }
    showItems(loaded->items, loaded->hasMore, loaded->loadingMore, loaded->pageFailed);
    m_body->setCurrentWidget(m_scroll);
    // A first page too short to scroll gives no scroll movement to react to, so each rendering of
    // the list asks for the check itself.
    scheduleLoadMore();
}

void NotificationsPage::showItems(const QList<AppNotification>& items, bool hasMore, bool loadingMore, bool pageFailed)
{
    const AppL10n& texts = AppL10n::of(this);
    // The day is the local one: 23:30 UTC on 4 May is already 5 May at UTC+2. Without a clock the
    // system time is used. The split is worked out at each rendering, so items do not change group
    // at midnight by themselves.
    const QDate today = (m_deps.clock ? m_deps.clock->nowUtc() : QDateTime::currentDateTimeUtc()).toLocalTime().date();
    QList<AppNotification> todays;
    QList<AppNotification> earlier;
    // Appending keeps the cubit's order within each group.
    for (const AppNotification& item : items)
        (collaboration::isOnLocalDay(item.createdAt, today) ? todays : earlier).append(item);
    m_todayHeader->setText(texts.notificationsToday());
    m_earlierHeader->setText(texts.notificationsEarlier());
    fillGroup(m_todayRows, m_todayHeader, todays);
    fillGroup(m_earlierRows, m_earlierHeader, earlier);
    m_moreRow->setVisible(hasMore);
    // The two conditions are opposites, so the row holds either the spinner or the retry button.
    // The spinner shows even before a request starts, since seeing the row is what starts it; a
    // retry under way brings it back in place of the button.
    m_moreSpinner->setVisible(!pageFailed || loadingMore);
    m_moreRetry->setVisible(pageFailed && !loadingMore);
}

// An empty group hides its header along with its rows, but still passes the empty list on. Rows
// are keyed by notification id, with one callback to build a tile and another to give an existing
// tile new data.
void NotificationsPage::fillGroup(RowListHost* rows, QLabel* header, const QList<AppNotification>& items)
{
    header->setVisible(!items.isEmpty());
    rows->setVisible(!items.isEmpty());
    QList<std::pair<QString, AppNotification>> keyed;
    keyed.reserve(items.size());
    for (const AppNotification& item : items)
        keyed.append({ item.id, item });
    rows->setRows(
        keyed, [this](const AppNotification& item, QWidget* parent) { return createTile(item, parent); },
        [](NotificationTile* tile, const AppNotification& item) { tile->setNotification(item); });
}

NotificationTile* NotificationsPage::createTile(const AppNotification& notification, QWidget* parent)
{
    auto* tile = new NotificationTile(notification, parent);
    connect(tile, &NotificationTile::activated, this, [this](const AppNotification& shown) {
        // activate takes its notification by value. The signal's argument refers to the tile's own
        // member, which a rendering during the wait may overwrite through setNotification.
        fireAndForget(activate(shown), QStringLiteral("ouverture d'une notification"));
    });
    return tile;
}

// After the frame, and only while the loading row is in view: reaching the end of the
// list asks for the next page.
void NotificationsPage::scheduleLoadMore()
{
    // Several signals in one pass of the event loop lead to a single check. The zero timer lets
    // pending layout work go first, and with the page as its context it does not fire once the
    // page is destroyed.
    if (m_loadMoreScheduled)
        return;
    m_loadMoreScheduled = true;
    QTimer::singleShot(0, this, &NotificationsPage::loadMoreIfInView);
}

void NotificationsPage::loadMoreIfInView()
{
    // Cleared before any return, or no later check could ever be scheduled.
    m_loadMoreScheduled = false;
    const auto* loaded = m_cubit->as<NotificationsListLoaded>();
    // A failed page stops automatic loading; otherwise a visible row would repeat the failing
    // request at each check. From there the retry button takes over.
    if (!loaded || !loaded->hasMore || loaded->loadingMore || loaded->pageFailed || !m_moreRow->isVisible()
        || m_body->currentWidget() != m_scroll)
        return;
    const QWidget* viewport = m_scroll->viewport();
    // The row is measured in viewport coordinates. In a viewport 600 px high, a 44 px row at y 580
    // intersects and loads; at y 640 it does not.
    const QRect row(m_moreRow->mapTo(viewport, QPoint(0, 0)), m_moreRow->size());
    if (!viewport->rect().intersects(row))
        return;
    fireAndForget(m_cubit->loadMore(), QStringLiteral("page suivante des notifications"));
}

// Runs across two waits, either of which may outlive the page. After each one, members and this
// may be used only if alive still holds.
QCoro::Task<> NotificationsPage::activate(AppNotification notification)
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    if (notification.isUnread()) {
        co_await m_cubit->markRead(notification.id);
        if (!alive)
            co_return;
    }
    // Navigating may take this page away: the message goes to the window.
    QPointer<QWidget> window = this->window();
    // Fetched before the wait, because the lookup needs this and the page may be gone when the
    // result arrives.
    const AppL10n* texts = &AppL10n::of(this);
    const NotificationItemOpener::Result result = co_await m_opener.open(notification, alive);
    // Showing the folder may already have replaced this page.
    if (result.outcome == NotificationItemOpener::Outcome::showedFolder && window && result.item) {
        AppSnackbar::info(window, texts->notificationOpenedInFiles(result.item->name));
        co_return;
    }
    // Here the message is placed on the page itself, so the page must still exist. Outcomes other
    // than these two end without a message.
    if (alive && result.outcome == NotificationItemOpener::Outcome::unavailable)
        AppSnackbar::info(this, texts->notificationsItemUnavailable());
}

} // namespace korvane

#include "moc_notifications_page.cpp"
