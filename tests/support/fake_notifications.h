#pragma once

#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// The user's notifications and activity, as the service keeps them, newest first.
//
//   FakeNotifications inbox;
//   inbox.addNotification("n1", "SHARE_RECEIVED", "Alice a partagé « Plan »", at, "item-1");
//   inbox.addActivity("a1", 7, "FILE_UPLOADED", "Vous avez envoyé plan.pdf", at);
//   inbox.serve(service);
//
// Notifications: GET /api/v1/notifications (unread, page from 0, size; "pagination"
// with totalPages), GET .../unread-count ({"data": {"count"}}), POST .../read-all
// ({"data": {"marked"}}), POST .../:id/read (404 for an unknown id). Activity: GET
// /api/v1/activity/feed (page from 1, size), GET .../unread-count, POST .../read-until
// ?sequence=, POST .../:id/read, GET .../items/:itemId/history (size). A test scripts
// failures over these routes with service.on(...) afterwards (newest routes win).
namespace korvane::test {

class FakeNotifications {
public:
    // Added newest first: each added notification goes to the top of the list.
    void addNotification(const QString& id, const QString& type, const QString& message, const QDateTime& createdAt,
        const QString& itemId = {}, bool read = false);
    void addActivity(const QString& id, qint64 sequence, const QString& type, const QString& summary,
        const QDateTime& createdAt, const QString& itemId = {}, bool read = false);
    int unreadNotifications() const;
    int unreadActivity() const;
    bool isRead(const QString& notificationId) const;

    void serve(FakeService& service);
    // The answer of GET /api/v1/notifications, for a test's own route over it.
    FakeResponse notificationsPage(const RecordedRequest& request) const;

private:
    struct Stored {
        QJsonObject json;
        QString itemId;
    };
    FakeResponse markNotificationRead(const RecordedRequest& request);
    FakeResponse markAllNotificationsRead();
    FakeResponse activityFeed(const RecordedRequest& request) const;
    FakeResponse markActivityReadUntil(const RecordedRequest& request);
    FakeResponse markActivityRead(const RecordedRequest& request);
    FakeResponse itemHistory(const RecordedRequest& request) const;

    QList<Stored> m_notifications;
    QList<Stored> m_activity;
};

} // namespace korvane::test
