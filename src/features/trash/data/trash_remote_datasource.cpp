/*
 * Turns the trash operations of a drive into HTTP requests and their JSON answers into domain
 * values. A method builds its route, sends the request through trashCall and reads the body with
 * the small helpers above the class. The helpers are lenient: a missing or mistyped field becomes
 * a fallback, an empty list or a skipped id. Reading a whole item is strict, and restore converts
 * its format error into a Failure that callers can handle.
 */
#include "features/trash/data/trash_remote_datasource.h"

#include "core/common/json_reader.h"
#include "core/common/readable_entries.h"
#include "features/files/data/drive_item_dto.h"
#include "features/trash/data/trash_log.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "services/network/request_body.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"
#include "shared_models/unreadable_answer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korvane {

namespace {

// "data" when it is an object, else the body itself (an empty body reads as empty).
QJsonObject trashPayloadOf(const QJsonValue& body)
{
    const QJsonObject object = body.toObject();
    const QJsonValue data = object.value(u"data");
    return data.isObject() ? data.toObject() : object;
}

QString trashTextOr(const QJsonObject& object, QStringView key, const QString& fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

QStringList trashIdsOf(const QJsonObject& payload, QStringView key)
{
    QStringList ids;
    for (const QJsonValue& id : payload.value(key).toArray()) {
        // An id that is not a string is dropped, and a key that is missing or holds no array gives
        // an empty list.
        if (id.isString())
            ids.append(id.toString());
    }
    return ids;
}

// Every entry counts, one without a readable id under the empty id.
QList<BatchDeleteFailure> trashFailuresOf(const QJsonObject& payload)
{
    QList<BatchDeleteFailure> failures;
    for (const QJsonValue& entry : payload.value(u"failed").toArray()) {
        // An entry that is not an object reads as an empty one. A "failed" array holding just the
        // number 7 thus still gives one failure, with an empty id and the code INTERNAL_ERROR.
        const QJsonObject object = entry.toObject();
        failures.append({ trashTextOr(object, u"id", QString()),
            trashTextOr(object, u"errorCode", QStringLiteral("INTERNAL_ERROR")),
            trashTextOr(object, u"message", QString()) });
    }
    return failures;
}

QCoro::Task<QJsonValue> trashCall(QCoro::Task<HttpResponse> request)
{
    // Owns the request task for as long as it runs; an exception from the client passes through to
    // the caller.
    const HttpResponse answered = co_await std::move(request);
    co_return answered.data;
}

} // namespace

TrashRemoteDatasource::TrashRemoteDatasource(HttpClient& client, const Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

QCoro::Task<TrashListPage> TrashRemoteDatasource::listTrashed(QString driveId, int page)
{
    const QString path = ApiRoutes::trash(driveId);
    QueryParams query;
    query.add(QStringLiteral("page"), QString::number(page));
    query.add(QStringLiteral("size"), QString::number(kPageSize));
    QCoro::Task<HttpResponse> request = m_client.get(path, query);
    const QJsonValue body = co_await trashCall(std::move(request));
    // Read from the body itself and not through trashPayloadOf, because "pagination" sits beside
    // "data" and would be lost with it.
    const QJsonObject object = body.toObject();
    TrashListPage result;
    const Clock& clock = m_clock;
    result.items = readingAnswer([&] {
        return json::readableEntries(object.value(u"data").toArray(), lcTrash, "element de corbeille",
            [&clock](const QJsonObject& entry) { return DriveItemDto::fromJson(entry, clock).toDomain(clock); });
    });
    // Without a pagination object the field stays empty, and TrashCubit then offers no further
    // page.
    if (const QJsonValue pagination = object.value(u"pagination"); pagination.isObject())
        result.pagination = Pagination::fromJson(pagination.toObject());
    co_return result;
}

QCoro::Task<DriveItem> TrashRemoteDatasource::restore(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::trashRestore(driveId, itemId);
    QCoro::Task<HttpResponse> request = m_client.post(path);
    const QJsonValue body = co_await trashCall(std::move(request));
    try {
        co_return DriveItemDto::fromJson(trashPayloadOf(body), m_clock).toDomain(m_clock);
    } catch (const json::JsonFormatError& error) {
        throw UnknownFailure(error.message());
    }
}

QCoro::Task<TrashRestoreBatchResult> TrashRemoteDatasource::restoreBatch(QString driveId, QStringList itemIds)
{
    const QString path = ApiRoutes::trashRestoreBatch(driveId);
    const QJsonObject payload { { QStringLiteral("itemIds"), QJsonArray::fromStringList(itemIds) } };
    QCoro::Task<HttpResponse> request = m_client.post(path, RequestBody::json(payload));
    const QJsonValue body = co_await trashCall(std::move(request));
    const QJsonObject answer = trashPayloadOf(body);
    // The fields are filled by position: here the refusals come first, whereas BatchDeleteResult
    // in emptyTrash takes the deleted ids first.
    co_return TrashRestoreBatchResult { trashFailuresOf(answer), trashIdsOf(answer, u"restored") };
}

QCoro::Task<> TrashRemoteDatasource::permanentlyDelete(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::trashPermanent(driveId, itemId);
    QCoro::Task<HttpResponse> request = m_client.del(path);
    // Awaited so that a failed request throws; the content of the answer is not used.
    const QJsonValue body = co_await trashCall(std::move(request));
    Q_UNUSED(body);
}

QCoro::Task<BatchDeleteResult> TrashRemoteDatasource::emptyTrash(QString driveId)
{
    const QString path = ApiRoutes::trashEmpty(driveId);
    QCoro::Task<HttpResponse> request = m_client.post(path);
    const QJsonValue body = co_await trashCall(std::move(request));
    const QJsonObject answer = trashPayloadOf(body);
    co_return BatchDeleteResult { trashIdsOf(answer, u"deleted"), trashFailuresOf(answer) };
}

} // namespace korvane
