/*
 * Turns the steps of a block upload into HTTP requests and reads their answers: ask which hashes
 * are missing, post the bytes of one block, then name the file and its ordered hashes. No state is
 * kept between calls, so the order of the steps rests with the caller. The client is held by
 * reference and must outlive this object and its running tasks.
 */
#include "features/upload/data/block_upload_datasource.h"

#include "core/common/json_reader.h"
#include "features/upload/domain/finalize_missing_item_id_exception.h"
#include "services/network/failure_mapper.h"
#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

#include <QJsonArray>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

// Built with nlohmann::ordered_json because it writes keys in the order they were inserted, while
// QJsonObject sorts them. Moving a line of the body therefore changes the bytes sent.
QByteArray finalizeBody(const QString& driveId, const QString& parentId, const QString& name, const QString& mimeType,
    qint64 totalSize, const QStringList& orderedHashes)
{
    nlohmann::ordered_json hashes = nlohmann::ordered_json::array();
    for (const QString& hash : orderedHashes)
        hashes.push_back(hash.toStdString());
    nlohmann::ordered_json body;
    body["driveId"] = driveId.toStdString();
    body["parentId"] = parentId.toStdString();
    body["name"] = name.toStdString();
    body["mimeType"] = mimeType.toStdString();
    body["totalSize"] = totalSize;
    body["orderedHashes"] = std::move(hashes);
    return QByteArray::fromStdString(body.dump());
}

} // namespace

BlockUploadDatasource::BlockUploadDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<QStringList> BlockUploadDatasource::checkMissing(QStringList hashes)
{
    const QJsonObject body { { QStringLiteral("hashes"), QJsonArray::fromStringList(hashes) } };
    QCoro::Task<HttpResponse> exchange = m_client.post(ApiRoutes::blocksCheck(), RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    // Two shapes are read: {"data":{"missing":["a"]}} and {"data":["a"]} both give the list "a".
    // With neither, the array stays empty and so does the result.
    const QJsonValue data = response.data.toObject().value(QStringLiteral("data"));
    QJsonArray missing;
    if (data.isObject())
        missing = data.toObject().value(QStringLiteral("missing")).toArray();
    else if (data.isArray())
        missing = data.toArray();
    QStringList result;
    for (const QJsonValue& entry : std::as_const(missing)) {
        // A number is turned into text, so 12 comes back as "12"; 17 significant digits are enough
        // to keep a double exact. Entries of other types are dropped.
        if (entry.isString())
            result.append(entry.toString());
        else if (entry.isDouble())
            result.append(QString::number(entry.toDouble(), 'g', 17));
    }
    co_return result;
}

QCoro::Task<> BlockUploadDatasource::putBlock(QString sha256, QByteArray bytes, std::optional<CancelToken> cancel)
{
    const QString path = ApiRoutes::block(sha256);
    RequestOptions options;
    options.cancelToken = std::move(cancel);
    // The answer's body says nothing that is used; it is kept small all the same.
    options.responseType = ResponseType::Bytes;
    options.maxResponseBytes = 64 * 1024;
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::bytes(std::move(bytes)), {}, options);
    const HttpResponse response = co_await std::move(exchange);
    // A 204 passes and a 304 does not. The error is filled by hand from the response so that it
    // goes through the same mapping to a Failure as an error of the client.
    if (response.status < 200 || response.status > 299) {
        HttpClientError error;
        error.kind = HttpErrorKind::BadResponse;
        error.method = QByteArrayLiteral("POST");
        error.url = response.request.url;
        error.status = response.status;
        error.headers = response.headers;
        error.body = response.body;
        mapDioExceptionToFailure(error).raise();
    }
}

QCoro::Task<QString> BlockUploadDatasource::finalizeBlocks(QString driveId, QString mimeType, QString name,
    QStringList orderedHashes, QString parentId, qint64 totalSize)
{
    const QByteArray body = finalizeBody(driveId, parentId, name, mimeType, totalSize, orderedHashes);
    // The body is already serialized, so it goes out as raw bytes and its content type has to be
    // named here.
    QCoro::Task<HttpResponse> exchange
        = m_client.post(ApiRoutes::blocksFinalize(), RequestBody::bytes(body, QByteArrayLiteral("application/json")));
    const HttpResponse response = co_await std::move(exchange);
    QJsonObject payload = response.data.toObject();
    // The id is looked for inside "data" when that is an object, else at the top level of the
    // answer.
    if (const std::optional<QJsonObject> data = json::optObject(payload, u"data"))
        payload = *data;
    const std::optional<QString> itemId = json::optNonEmptyString(payload, u"itemId");
    if (!itemId)
        throw FinalizeMissingItemIdException();
    co_return *itemId;
}

} // namespace korvane
