#include "features/files/data/preview_remote_datasource.h"

#include "services/network/http_client.h"
#include "services/network/http_error.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <memory>

namespace korvane {

QString previewSizeWireValue(PreviewSize size)
{
    switch (size) {
    case PreviewSize::small:
        return QStringLiteral("SMALL");
    case PreviewSize::medium:
        return QStringLiteral("MEDIUM");
    case PreviewSize::large:
        return QStringLiteral("LARGE");
    }
    return QStringLiteral("SMALL");
}

std::optional<BatchPreviewItemState> tryParseBatchPreviewItemState(const QString& text)
{
    static const QHash<QString, BatchPreviewItemState> states {
        { QStringLiteral("READY"), BatchPreviewItemState::ready },
        { QStringLiteral("PENDING"), BatchPreviewItemState::pending },
        { QStringLiteral("GENERATING"), BatchPreviewItemState::generating },
        { QStringLiteral("UNSUPPORTED"), BatchPreviewItemState::unsupported },
        { QStringLiteral("FAILED"), BatchPreviewItemState::failed },
        { QStringLiteral("BLOCKED"), BatchPreviewItemState::blocked },
        { QStringLiteral("NONE"), BatchPreviewItemState::none },
        { QStringLiteral("UNAVAILABLE"), BatchPreviewItemState::unavailable },
    };
    const auto found = states.constFind(text.toUpper());
    if (found == states.constEnd())
        return std::nullopt;
    return *found;
}

namespace {

// The HTTP client's own error behind a failure, when there is one.
std::shared_ptr<const HttpClientError> httpErrorOf(const Failure& failure)
{
    return std::dynamic_pointer_cast<const HttpClientError>(failure.cause());
}

QString scalarText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

} // namespace

PreviewRemoteDatasource::PreviewRemoteDatasource(HttpClient& client, qint64 maxPreviewBytes)
    : m_client(client)
    , m_maxPreviewBytes(maxPreviewBytes)
{
}

QCoro::Task<PreviewFetch> PreviewRemoteDatasource::fetchPreview(
    QString driveId, QString itemId, PreviewSize size, std::optional<QString> cacheBuster)
{
    const QString path = ApiRoutes::preview(driveId, itemId);
    QueryParams query;
    query.add(QStringLiteral("size"), previewSizeWireValue(size));
    if (cacheBuster)
        query.add(QStringLiteral("v"), *cacheBuster);
    RequestOptions options;
    options.responseType = ResponseType::Bytes;
    options.maxResponseBytes = m_maxPreviewBytes;
    std::optional<HttpResponse> response;
    std::optional<PreviewUnavailable> unavailable;
    try {
        HttpResponse answer = co_await m_client.get(path, query, options);
        response = std::move(answer);
    } catch (const Failure& failure) {
        const std::shared_ptr<const HttpClientError> error = httpErrorOf(failure);
        if (!error)
            throw;
        const bool answered = error->kind == HttpErrorKind::BadResponse && error->status > 0;
        // The client stops reading a body at the cap: the service answered, with
        // something that is no preview, and asking again gives the same.
        if (error->responseTooLarge)
            unavailable = PreviewUnavailable { std::nullopt, false };
        else if (answered && error->status < 500)
            unavailable = PreviewUnavailable { error->status, false };
        else if (error->kind == HttpErrorKind::Cancelled)
            throw;
        else
            unavailable
                = PreviewUnavailable { error->status > 0 ? std::optional<int>(error->status) : std::nullopt, true };
    }
    if (unavailable)
        co_return *unavailable;
    if (response->status == 202)
        co_return PreviewGenerating {};
    if (response->status == 200 && !response->body.isEmpty())
        co_return PreviewBytesReady { response->body };
    co_return PreviewUnavailable { response->status, false };
}

QCoro::Task<QHash<QString, BatchPreviewItemState>> PreviewRemoteDatasource::fetchBatchPreviewStatus(
    QString driveId, QStringList itemIds, PreviewSize size)
{
    const QString path = ApiRoutes::previewBatchStatus(driveId);
    QJsonArray ids;
    for (const QString& id : itemIds)
        ids.append(id);
    const QJsonObject body { { QStringLiteral("itemIds"), ids }, { QStringLiteral("size"), previewSizeWireValue(size) },
        { QStringLiteral("generate"), true } };
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    QHash<QString, BatchPreviewItemState> states;
    const QJsonValue results = response.data.toObject().value(u"results");
    if (!results.isArray())
        co_return states;
    for (const QJsonValue& element : results.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject entry = element.toObject();
        const QString id = scalarText(entry.value(u"itemId"));
        const std::optional<BatchPreviewItemState> state
            = tryParseBatchPreviewItemState(scalarText(entry.value(u"state")));
        if (id.isEmpty() || !state)
            continue;
        states.insert(id, *state);
    }
    co_return states;
}

QCoro::Task<QByteArray> PreviewRemoteDatasource::getFileContentBytes(
    QString driveId, QString itemId, std::optional<qint64> maxBytes)
{
    const QString path = ApiRoutes::itemContent(driveId, itemId);
    RequestOptions options;
    options.responseType = ResponseType::Bytes;
    options.maxResponseBytes = maxBytes;
    QCoro::Task<HttpResponse> exchange = m_client.get(path, {}, options);
    const HttpResponse response = co_await std::move(exchange);
    co_return response.body;
}

QCoro::Task<QByteArray> PreviewRemoteDatasource::fetchPdfPageBytes(
    QString driveId, QString itemId, int page, QString version, std::optional<qint64> maxBytes)
{
    const QString path = ApiRoutes::pdfPage(driveId, itemId, page);
    QueryParams query;
    query.add(QStringLiteral("size"), previewSizeWireValue(PreviewSize::large));
    query.add(QStringLiteral("v"), version);
    RequestOptions options;
    options.responseType = ResponseType::Bytes;
    options.maxResponseBytes = maxBytes;
    const HttpResponse response = co_await m_client.get(path, query, options);
    co_return response.body;
}

QCoro::Task<int> PreviewRemoteDatasource::fetchPdfPageCount(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::pdfPageCount(driveId, itemId);
    const HttpResponse response = co_await m_client.get(path);
    const QJsonValue count = response.data.toObject().value(u"pageCount");
    if (!count.isDouble())
        co_return 0;
    co_return static_cast<int>(std::clamp(count.toDouble(), 0.0, 1.0e6));
}

} // namespace korvane
