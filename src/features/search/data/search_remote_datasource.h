#pragma once

#include "features/search/domain/search_filters.h"
#include "features/search/domain/search_hit.h"
#include "services/network/query_params.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvane {

class Clock;
class HttpClient;

// The service's two searches: in one drive, and across the user's drives with filters.
// Only the first page of kPageSize hits is asked for. Errors are thrown as Failures.
class SearchRemoteDatasource {
public:
    static constexpr int kPageSize = 30;

    SearchRemoteDatasource(HttpClient& client, const Clock& clock);
    virtual ~SearchRemoteDatasource() = default;

    // The query goes out as typed.
    virtual QCoro::Task<QList<SearchHit>> driveSearch(QString driveId, QString query);
    // Empty texts among the filters are left out of the request; `from` is sent in UTC.
    virtual QCoro::Task<QList<SearchHit>> globalSearch(QString query, SearchFilters filters = {});

    // The hits of an answer body: "data" as a list, or its "items" list; anything else
    // gives none. Entries that are not objects, or whose item cannot be read, are left out
    // with a warning; a list of which none can be read throws json::JsonFormatError.
    static QList<SearchHit> hitsOf(const QJsonObject& body, const Clock& clock);

private:
    QCoro::Task<QList<SearchHit>> exec(QString path, QueryParams query);

    HttpClient& m_client;
    const Clock& m_clock;
};

} // namespace korvane
