#pragma once

#include "core/common/lifetime_guard.h"
#include "features/collaboration/application/notification_item_opener.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace korvane {

class Clock;
class CollaborationEmptyView;
class CollaborationIconButton;
class NotificationTile;
class NotificationsListCubit;
class RowListHost;

struct NotificationsPageDependencies {
    // A new list holder for each page.
    std::function<std::unique_ptr<NotificationsListCubit>()> makeList;
    NotificationItemOpenerDependencies opener;
    // Today's date, for the "today" group.
    const Clock* clock = nullptr;
    // Given: a back control before the title.
    std::function<void()> onBack;
};

// The user's notifications ("/notifications"): today's and earlier ones, an unread-only
// filter, marking read, further pages as the end of the list comes into view, and the
// item a notification names opened on a click. F5 loads the list again.
class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsPage(NotificationsPageDependencies dependencies, QWidget* parent = nullptr);
    ~NotificationsPage() override;

private:
    QWidget* buildList(QWidget* parent);
    void render();
    void showItems(const QList<AppNotification>& items, bool hasMore, bool loadingMore, bool pageFailed);
    void fillGroup(RowListHost* rows, QLabel* header, const QList<AppNotification>& items);
    NotificationTile* createTile(const AppNotification& notification, QWidget* parent);
    void scheduleLoadMore();
    void loadMoreIfInView();
    void load();
    QCoro::Task<> activate(AppNotification notification);

    NotificationsPageDependencies m_deps;
    std::unique_ptr<NotificationsListCubit> m_cubit;
    NotificationItemOpener m_opener;
    LifetimeGuard m_lifetime;
    CollaborationIconButton* m_filter = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QPointer<QWidget> m_error;
    CollaborationEmptyView* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_todayHeader = nullptr;
    RowListHost* m_todayRows = nullptr;
    QLabel* m_earlierHeader = nullptr;
    RowListHost* m_earlierRows = nullptr;
    QWidget* m_moreRow = nullptr;
    QWidget* m_moreSpinner = nullptr;
    QWidget* m_moreRetry = nullptr;
    bool m_loadMoreScheduled = false;
};

} // namespace korvane
