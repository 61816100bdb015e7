#pragma once

#include "features/collaboration/domain/app_notification.h"

#include <QCoroTask>
#include <QJsonObject>

namespace korvane {

class HttpClient;

// The user's notifications on the service. Errors of the HTTP client arrive as Failures
// (mapDioExceptionToFailure); a value of the wrong JSON type is a JsonFormatError.
class NotificationsRemoteDatasource {
public:
    explicit NotificationsRemoteDatasource(HttpClient& client);
    virtual ~NotificationsRemoteDatasource() = default;

    virtual QCoro::Task<NotificationsPageResult> list(int size, bool unread, int page = 0);
    virtual QCoro::Task<int> unreadCount();
    // The number marked, as the service reports it.
    virtual QCoro::Task<int> markAllRead();
    virtual QCoro::Task<> markRead(QString id);

    static AppNotification notificationFromJson(const QJsonObject& json);

private:
    HttpClient& m_client;
};

} // namespace korvane
