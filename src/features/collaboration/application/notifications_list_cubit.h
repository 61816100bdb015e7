#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/collaboration/application/notifications_list_state.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class NotificationsRemoteDatasource;

// The notifications page's list: paged loading with an unread-only filter, and marks
// that show at once and are rolled back on failure while nothing replaced them.
class NotificationsListCubit : public StateHolder<NotificationsListState> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    // onChanged runs after a mark succeeded on the service (the badge refreshes).
    NotificationsListCubit(NotificationsRemoteDatasource& remote, std::function<void()> onChanged, const Clock& clock,
        QObject* parent = nullptr);

    // Without a filter, the current one stays.
    QCoro::Task<> load(std::optional<bool> unreadOnly = std::nullopt);
    // The page after the last one received; nothing while one loads, after the last
    // page, or after a failed page (see retryMore).
    QCoro::Task<> loadMore();
    // Asks again for the page that failed.
    QCoro::Task<> retryMore();
    QCoro::Task<> toggleUnreadOnly();
    QCoro::Task<> markRead(QString id);
    QCoro::Task<> markAllRead();

private:
    QCoro::Task<> fetchNextPage(NotificationsListLoaded before);
    bool currentFilter() const;
    void rollBack(const NotificationsListLoaded& optimistic, const NotificationsListLoaded& before);

    NotificationsRemoteDatasource& m_remote;
    std::function<void()> m_onChanged;
    const Clock& m_clock;
    // Renewed by each load, so an older list's pages and answers are dropped.
    LifetimeGuard m_loads;
};

} // namespace korvane
