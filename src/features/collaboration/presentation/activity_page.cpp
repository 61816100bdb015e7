/*
 * Builds the activity feed screen as a top bar over a stack of four panels, for loading, error,
 * empty and list, with one in view at a time. Control runs in a circle: a button starts work on
 * the state holder, the holder reports through stateChanged, and render() reads its state and
 * picks the panel. No click handler touches the panels itself, so what is shown follows the state
 * alone.
 */
#include "features/collaboration/presentation/activity_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/feedback/progress_ring.h"
#include "error_views/app_error_state_view.h"
#include "features/collaboration/application/activity_feed_cubit.h"
#include "features/collaboration/presentation/activity_row.h"
#include "features/collaboration/presentation/collaboration_widgets.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace korvane {

namespace {
constexpr int kActivityListMaxWidth = 760;
} // namespace

ActivityPage::ActivityPage(std::unique_ptr<ActivityFeedCubit> cubit, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
{
    setObjectName(QStringLiteral("activityPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new CollaborationTopBar(QStringLiteral("Activité"), bool(onBack), this);
    // The lambda keeps its own copy of the callback, so the connection does not depend on the
    // constructor's argument.
    if (onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [onBack] { onBack(); });
    auto* markAll
        = new CollaborationIconButton(CollaborationGlyph::doubleCheck, QStringLiteral("Tout marquer lu"), bar);
    markAll->setObjectName(QStringLiteral("activityMarkAllRead"));
    connect(markAll, &QAbstractButton::clicked, this,
        [this] { fireAndForget(m_cubit->markAllRead(), QStringLiteral("activite marquee lue")); });
    bar->addAction(markAll);
    auto* refresh = new CollaborationIconButton(CollaborationGlyph::refresh, QStringLiteral("Rafraichir"), bar);
    refresh->setObjectName(QStringLiteral("activityRefresh"));
    connect(refresh, &QAbstractButton::clicked, this, &ActivityPage::load);
    bar->addAction(refresh);
    root->addWidget(bar);

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("activityLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ProgressRing(36, m_loading), 0, Qt::AlignCenter);
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("activityError"));
    // The layout installs itself on the host; render() reaches it later through layout().
    new QVBoxLayout(m_errorHost);
    m_empty = new CollaborationEmptyView(CollaborationGlyph::bell, bodyHost);
    m_empty->setObjectName(QStringLiteral("activityEmpty"));
    m_empty->setTexts(QStringLiteral("Aucune activité récente"));
    const CenteredRowList list = centeredRowList(QStringLiteral("activityList"), kActivityListMaxWidth, bodyHost);
    m_scroll = list.scroll;
    m_rows = list.rows;
    // Takes up the spare height, so that a few rows stay at the top.
    list.column->addStretch(1);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_errorHost);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_scroll);
    root->addWidget(bodyHost, 1);

    // Connected before load(), so that a state change made while it runs is not missed; the
    // render() call between them shows the state the holder starts with.
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &ActivityPage::render);
    render();
    load();
}

// Cuts the signal before close(), so that nothing the holder reports while closing can call
// render() on a page that is going away.
ActivityPage::~ActivityPage()
{
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

void ActivityPage::load()
{
    fireAndForget(m_cubit->load(), QStringLiteral("chargement de l'activite"));
}

void ActivityPage::render()
{
    if (const auto* error = m_cubit->as<ActivityFeedError>()) {
        // At most one error view exists: the last is deleted before the next is added. On the
        // first error the pointer is null, and deleting null does nothing.
        delete m_error;
        auto* view = new AppErrorStateView(error->failure, m_errorHost);
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this, &ActivityPage::load);
        m_errorHost->layout()->addWidget(view);
        m_error = view;
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    // Any state that is neither an error nor a loaded list shows the progress ring.
    const auto* loaded = m_cubit->as<ActivityFeedLoaded>();
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->entries.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    QList<std::pair<QString, ActivityEntry>> keyed;
    for (const ActivityEntry& entry : loaded->entries)
        keyed.append({ entry.id, entry });
    ActivityFeedCubit* cubit = m_cubit.get();
    m_rows->setRows(
        keyed,
        [this, cubit](const ActivityEntry& entry, QWidget* parent) {
            auto* row = new ActivityRow(entry, true, parent);
            // The row sends the id of the entry it holds at the click, so a row given another
            // entry by setEntry() needs no new connection.
            connect(row, &ActivityRow::markReadRequested, this, [cubit](const QString& id) {
                fireAndForget(cubit->markRead(id), QStringLiteral("activite marquee lue"));
            });
            return row;
        },
        [](ActivityRow* row, const ActivityEntry& entry) { row->setEntry(entry); });
    m_body->setCurrentWidget(m_scroll);
}

} // namespace korvane

#include "moc_activity_page.cpp"
