/*
 * Wraps the REST calls for uploads that stream a file's bytes: a small file in one request, or a
 * session that is created, fed with slices, asked for its progress and cancelled. It also lists a
 * folder's children with their content hashes. Nothing is remembered between calls, so the caller
 * carries the session id and the byte positions. Most answers are unwrapped from an optional
 * "data" object first; slices and listings are read differently.
 */
#include "features/upload/data/upload_remote_datasource.h"

#include "core/common/json_reader.h"
#include "core/common/readable_entries.h"
#include "services/network/http_client.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <utility>

namespace korvane {

namespace {

// The "data" object when the answer has one, else the answer itself.
QJsonObject uploadPayload(const QJsonValue& body)
{
    // A body that is not an object becomes an empty one, so the readers find their fields absent.
    const QJsonObject object = body.toObject();
    if (const std::optional<QJsonObject> data = json::optObject(object, u"data"))
        return *data;
    return object;
}

// Without a mode the query stays empty, so the parameter is left out rather than sent blank.
QueryParams conflictQuery(const std::optional<QString>& onConflict)
{
    QueryParams query;
    if (onConflict)
        query.add(QStringLiteral("onConflict"), *onConflict);
    return query;
}

} // namespace

UploadRemoteDatasource::UploadRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<UploadSessionDto> UploadRemoteDatasource::createSession(
    QString driveId, QString name, std::optional<QString> onConflict, QString parentId, qint64 totalSize)
{
    // The drive and the parent are part of the path, the name and the size go in the body, and the
    // conflict mode goes in the query.
    const QString path = ApiRoutes::createUploadSession(driveId, parentId);
    const QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("totalSize"), totalSize } };
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body), conflictQuery(onConflict));
    const HttpResponse response = co_await std::move(exchange);
    co_return UploadSessionDto::fromJson(uploadPayload(response.data));
}

QCoro::Task<qint64> UploadRemoteDatasource::getReceivedBytes(QString sessionId)
{
    const QString path = ApiRoutes::uploadSession(sessionId);
    const HttpResponse response = co_await m_client.get(path);
    // An answer without a usable number counts as nothing received.
    co_return json::optTruncatedInt64(uploadPayload(response.data), u"bytesReceived").value_or(0);
}

QCoro::Task<ChunkUploadResult> UploadRemoteDatasource::putChunk(UploadBody slice, qint64 lastByte, QString sessionId,
    qint64 firstByte, qint64 totalSize, std::optional<CancelToken> cancel)
{
    const QString path = ApiRoutes::uploadSession(sessionId);
    RequestOptions options;
    // Both bounds are inclusive. A 10-byte file cut into slices of 4 sends "bytes 0-3/10", "bytes
    // 4-7/10" and "bytes 8-9/10".
    options.setHeader(QByteArrayLiteral("Content-Range"),
        QStringLiteral("bytes %1-%2/%3").arg(firstByte).arg(lastByte).arg(totalSize).toLatin1());
    options.cancelToken = std::move(cancel);
    // slice.size is the length of this slice, not of the file, and has to match the range
    // announced above.
    RequestBody body = RequestBody::stream(std::move(slice.open), slice.size);
    QCoro::Task<HttpResponse> exchange = m_client.put(path, std::move(body), {}, std::move(options));
    const HttpResponse response = co_await std::move(exchange);
    // The slice's answer is read as it is, without the "data" envelope.
    co_return ChunkUploadResult::fromJson(response.status, response.data.toObject(), lastByte);
}

QCoro::Task<QString> UploadRemoteDatasource::uploadSmall(UploadBody file, QString driveId, QString contentType,
    QString name, std::optional<QString> onConflict, ProgressCallback progress, QString parentId,
    std::optional<CancelToken> cancel)
{
    // Here the name is part of the path, since the request body is the file's content itself.
    const QString path = ApiRoutes::childContent(driveId, parentId, name);
    RequestOptions options;
    options.onSendProgress = std::move(progress);
    options.cancelToken = std::move(cancel);
    RequestBody body = RequestBody::stream(std::move(file.open), file.size, contentType.toUtf8());
    QCoro::Task<HttpResponse> exchange
        = m_client.put(path, std::move(body), conflictQuery(onConflict), std::move(options));
    const HttpResponse response = co_await std::move(exchange);
    const std::optional<QString> id = json::optNonEmptyString(uploadPayload(response.data), u"id");
    // A success status alone is not enough: an answer with no id, or an empty one, ends in a
    // format error.
    if (!id)
        throw json::JsonFormatError(QStringLiteral("uploadSmall : id absent de la reponse"));
    co_return *id;
}

QCoro::Task<UploadedChildrenPage> UploadRemoteDatasource::listChildren(
    QString driveId, QString parentId, int page, int size)
{
    QueryParams query;
    query.add(QStringLiteral("page"), QString::number(page));
    query.add(QStringLiteral("size"), QString::number(size));
    const QString path = ApiRoutes::itemChildren(driveId, parentId);
    const HttpResponse response = co_await m_client.get(path, query);
    const QJsonObject body = response.data.toObject();
    const QJsonArray list = json::folderEntriesOf(body);
    UploadedChildrenPage result;
    for (const QJsonValue& entry : std::as_const(list)) {
        const QJsonObject item = entry.toObject();
        const std::optional<QString> id = json::optNonEmptyString(item, u"id");
        const std::optional<QString> name = json::optNonEmptyString(item, u"name");
        // An entry lacking an id or a name is skipped, so a page can hold fewer items than the
        // service listed. A missing content hash is accepted and stays empty.
        if (!id || !name)
            continue;
        result.items.append({ *id, *name, json::optNonEmptyString(item, u"contentHash") });
    }
    const QJsonObject paging = body.value(u"pagination").toObject();
    // Page 1 of 3 has more and page 3 of 3 has not. When the paging data is absent both numbers
    // read as 0, so the listing ends there.
    result.hasMore = paging.value(u"page").toDouble() < paging.value(u"totalPages").toDouble();
    co_return result;
}

QCoro::Task<> UploadRemoteDatasource::cancel(QString sessionId)
{
    const QString path = ApiRoutes::uploadSession(sessionId);
    // The answer is awaited, so errors of the client reach the caller, but its content is not
    // used.
    const HttpResponse response = co_await m_client.del(path);
    Q_UNUSED(response);
}

} // namespace korvane
