/*
 * Requests an item's content as a stream and reduces the answer's headers to a
 * DownloadStreamResponse. The header hook records that head in shared storage, then lets onHead
 * decide whether the body may flow into the sink. Once the fetch ends, the recorded head settles
 * which result the caller gets: the empty-answer error, the client's own error or the head itself.
 */
#include "features/download/data/download_remote_datasource.h"

#include "features/download/domain/download_errors.h"
#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

#include <QIODevice>
#include <memory>

namespace korvane {

namespace {

// Blank values are skipped: " " followed by " abc " gives "abc". The lookup is case-sensitive, so
// the map's keys have to be in lower case like the names passed in.
std::optional<QString> firstHeader(const QHash<QString, QStringList>& headers, const QString& name)
{
    for (const QString& value : headers.value(name)) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

DownloadStreamResponse streamHead(int status, const QHash<QString, QStringList>& headers)
{
    DownloadStreamResponse head;
    head.statusCode = status;
    head.etag = firstHeader(headers, QStringLiteral("etag"));
    if (const std::optional<QString> length = firstHeader(headers, QStringLiteral("content-length"))) {
        bool ok = false;
        const qint64 value = length->toLongLong(&ok);
        // A value that does not parse or overflows leaves the length unset, as if the header had
        // not been sent.
        if (ok)
            head.contentLength = value;
    }
    head.contentRange = firstHeader(headers, QStringLiteral("content-range"));
    for (const QString& coding : headers.value(QStringLiteral("transfer-encoding"))) {
        // A substring test, because one value can list several codings, as in "gzip, chunked".
        if (coding.contains(QLatin1String("chunked"), Qt::CaseInsensitive))
            head.chunked = true;
    }
    return head;
}

} // namespace

DownloadRemoteDatasource::DownloadRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<DownloadStreamResponse> DownloadRemoteDatasource::openContentStream(CancelToken cancelToken,
    QString driveId, QString itemId, qint64 offset, std::optional<QString> ifRange, HeadHandler onHead, QIODevice* sink)
{
    // Shared with the hook, which the reply's monitor keeps as long as the reply lives.
    auto seen = std::make_shared<std::optional<DownloadStreamResponse>>();
    HttpRequest request;
    request.path = ApiRoutes::itemContent(driveId, itemId);
    RequestOptions& options = request.options;
    options.responseType = ResponseType::Stream;
    options.cancelToken = cancelToken;
    options.responseSink = sink;
    options.onStreamHeaders
        = [seen, onHead = std::move(onHead)](int status, const QHash<QString, QStringList>& headers) {
              *seen = streamHead(status, headers);
              // Refused before onHead is asked, so the caller never prepares a file for an answer
              // that has no body.
              if (status == 204)
                  return false;
              return onHead(**seen);
          };
    // At offset 0 neither header is sent, even when ifRange is given. With both, a server whose
    // content no longer matches the tag answers with the whole content instead of the range.
    if (offset >= 1) {
        options.setHeader(QByteArrayLiteral("Range"), "bytes=" + QByteArray::number(offset) + '-');
        if (ifRange)
            options.setHeader(QByteArrayLiteral("If-Range"), ifRange->toLatin1());
    }
    std::exception_ptr error;
    try {
        // fetch, not send: the manager classifies the client's own errors.
        const HttpResponse response = co_await m_client.fetch(std::move(request));
        Q_UNUSED(response);
    } catch (...) {
        // Held rather than rethrown at once: refusing a 204 in the hook makes the fetch fail too,
        // and the check below must come first for the caller to get the DownloadStateError.
        error = std::current_exception();
    }
    if (*seen && (*seen)->statusCode == 204)
        throw DownloadStateError(QStringLiteral("Reponse de telechargement vide"));
    // A refusal by onHead also surfaces here, as the client's error.
    if (error)
        std::rethrow_exception(error);
    if (!*seen) // a success answer always passes the hook; this one never did
        throw DownloadStateError(QStringLiteral("Reponse de telechargement vide"));
    DownloadStreamResponse head = **seen;
    co_return head;
}

} // namespace korvane
