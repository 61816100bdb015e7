#pragma once

#include "features/collaboration/domain/activity_entry.h"

#include "services/network/query_params.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

namespace korvane {

class Clock;
class HttpClient;

// The user's activity on the service. Errors of the HTTP client arrive as Failures
// (mapDioExceptionToFailure); a value of the wrong JSON type is a JsonFormatError.
class ActivityRemoteDatasource {
public:
    static constexpr int kFeedSize = 30;
    static constexpr int kHistorySize = 10;

    ActivityRemoteDatasource(HttpClient& client, const Clock& clock);
    virtual ~ActivityRemoteDatasource() = default;

    // The first page only: the feed has no further pages.
    virtual QCoro::Task<QList<ActivityEntry>> feed();
    virtual QCoro::Task<int> unreadCount();
    virtual QCoro::Task<> markReadUntil(qint64 sequence);
    virtual QCoro::Task<> markRead(QString id);
    virtual QCoro::Task<QList<ActivityEntry>> itemHistory(QString itemId);

    // An entry without a readable date takes `now`.
    static ActivityEntry entryFromJson(const QJsonObject& json, const QDateTime& now);
    // data.unreadCount, else the top-level unreadCount, else 0.
    static int unreadCountFromBody(const QJsonValue& body);

private:
    QCoro::Task<QList<ActivityEntry>> entries(QString path, QueryParams query, int limit);

    HttpClient& m_client;
    const Clock& m_clock;
};

} // namespace korvane
