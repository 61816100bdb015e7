#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

// The kinds of notification the service sends; unknown stands for any other text.
enum class AppNotificationType { shareReceived, shareRevoked, quotaWarning, mention, generic, unknown };

namespace app_notification_type {
// Exact, case-sensitive match of the wire text; anything else is unknown.
AppNotificationType fromWire(const QString& text);
// The French title of desktop notifications.
QString humanTitleFr(AppNotificationType type);
} // namespace app_notification_type

struct AppNotification {
    QString id;
    AppNotificationType type = AppNotificationType::unknown;
    // The type text as received, empty when absent.
    QString rawType;
    std::optional<QString> actorUserId;
    std::optional<QString> itemId;
    QString message;
    // Absent while unread.
    std::optional<QDateTime> readAt;
    QDateTime createdAt;

    bool isUnread() const { return !readAt.has_value(); }
    // Keeps an existing read time.
    AppNotification markedRead(const QDateTime& at) const;

    // The type follows from rawType, so it is left out.
    bool operator==(const AppNotification& other) const
    {
        return id == other.id && rawType == other.rawType && actorUserId == other.actorUserId && itemId == other.itemId
            && message == other.message && readAt == other.readAt && createdAt == other.createdAt;
    }
};

struct NotificationsPageResult {
    QList<AppNotification> items;
    // The page asked for.
    int page = 0;
    int totalPages = 0;
};

} // namespace korvane
