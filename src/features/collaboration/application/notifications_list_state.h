#pragma once

#include "features/collaboration/domain/app_notification.h"
#include "shared_models/failure.h"

#include <QList>
#include <variant>

namespace korvane {

struct NotificationsListInitial {
    bool operator==(const NotificationsListInitial&) const = default;
};
struct NotificationsListLoading {
    bool operator==(const NotificationsListLoading&) const = default;
};
struct NotificationsListLoaded {
    QList<AppNotification> items;
    bool hasMore = false;
    bool unreadOnly = false;
    bool loadingMore = false;
    // The last page received; the next one asked is the one after it.
    int lastPage = 0;
    // The last further page failed: the list waits for an explicit retry rather than
    // asking again at once.
    bool pageFailed = false;

    bool operator==(const NotificationsListLoaded&) const = default;
};
struct NotificationsListError {
    Failure failure;
    bool operator==(const NotificationsListError& other) const { return failure == other.failure; }
};

using NotificationsListState
    = std::variant<NotificationsListInitial, NotificationsListLoading, NotificationsListLoaded, NotificationsListError>;

} // namespace korvane
