/*
 * Sends the drive and global searches over HTTP and turns their answers into SearchHit values.
 * Both methods only build a path and its parameters; exec performs the request and hitsOf reads
 * the body, so the two routes share one tolerant parser.
 */
#include "features/search/data/search_remote_datasource.h"

#include "core/common/json_reader.h"
#include "core/common/readable_entries.h"
#include "features/files/data/drive_item_dto.h"
#include "features/search/application/search_log.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"
#include "shared_models/unreadable_answer.h"

#include <QJsonArray>
#include <QJsonValue>

namespace korvane {

namespace {

// Accepts the entries as "data": [...] or as "data": {"items": [...]}. Any other shape gives an
// empty array, hence no hits instead of an error.
QJsonArray searchEntriesOf(const QJsonObject& body)
{
    const QJsonValue data = body.value(u"data");
    if (data.isArray())
        return data.toArray();
    if (data.isObject()) {
        const QJsonValue items = data.toObject().value(u"items");
        if (items.isArray())
            return items.toArray();
    }
    return {};
}

// An entry either wraps the drive item under "item" or is the item itself. Snippet and score are
// read from the entry, not from the nested item, and stay empty when missing or of another JSON
// type.
SearchHit searchHitOf(const QJsonObject& entry, const Clock& clock)
{
    const QJsonValue nested = entry.value(u"item");
    const QJsonObject itemJson = nested.isObject() ? nested.toObject() : entry;
    SearchHit hit { DriveItemDto::fromJson(itemJson, clock).toDomain(clock), std::nullopt, std::nullopt };
    if (const QJsonValue snippet = entry.value(u"snippet"); snippet.isString())
        hit.snippet = snippet.toString();
    if (const QJsonValue score = entry.value(u"score"); score.isDouble())
        hit.score = score.toDouble();
    return hit;
}

} // namespace

SearchRemoteDatasource::SearchRemoteDatasource(HttpClient& client, const Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

QCoro::Task<QList<SearchHit>> SearchRemoteDatasource::driveSearch(QString driveId, QString query)
{
    const QString path = ApiRoutes::driveSearch(driveId);
    QueryParams params;
    params.add(QStringLiteral("q"), query);
    params.add(QStringLiteral("page"), QStringLiteral("1"));
    params.add(QStringLiteral("size"), QString::number(kPageSize));
    QList<SearchHit> hits = co_await exec(path, params);
    co_return hits;
}

QCoro::Task<QList<SearchHit>> SearchRemoteDatasource::globalSearch(QString query, SearchFilters filters)
{
    QueryParams params;
    params.add(QStringLiteral("q"), query);
    params.add(QStringLiteral("page"), QStringLiteral("0"));
    params.add(QStringLiteral("size"), QString::number(kPageSize));
    // An empty filter counts as no filter: the parameter is left out, not sent blank.
    if (filters.type && !filters.type->isEmpty())
        params.add(QStringLiteral("type"), *filters.type);
    if (filters.tag && !filters.tag->isEmpty())
        params.add(QStringLiteral("tag"), *filters.tag);
    if (filters.ownerId && !filters.ownerId->isEmpty())
        params.add(QStringLiteral("owner"), *filters.ownerId);
    // Converted to UTC so the instant does not depend on the local time zone: 10:00 at UTC+2 is
    // sent as 08:00:00.000Z.
    if (filters.from)
        params.add(QStringLiteral("from"), filters.from->toUTC().toString(Qt::ISODateWithMs));
    const QString path = ApiRoutes::search();
    QList<SearchHit> hits = co_await exec(path, params);
    co_return hits;
}

QList<SearchHit> SearchRemoteDatasource::hitsOf(const QJsonObject& body, const Clock& clock)
{
    // The page asked for, whatever the service answers: hits are all drawn at once.
    return json::readableEntries(searchEntriesOf(body), lcSearch, "resultat de recherche",
        [&clock](const QJsonObject& entry) { return searchHitOf(entry, clock); }, kPageSize);
}

QCoro::Task<QList<SearchHit>> SearchRemoteDatasource::exec(QString path, QueryParams query)
{
    const HttpResponse answered = co_await m_client.get(path, query);
    // A body that is not a JSON object becomes an empty object, which hitsOf reads as no hits. The
    // parsing runs inside readingAnswer, while a failed request throws from the co_await above,
    // outside it.
    QList<SearchHit> hits = readingAnswer([&] { return hitsOf(answered.data.toObject(), m_clock); });
    co_return hits;
}

} // namespace korvane
