#pragma once

#include "features/download/data/download_stream_response.h"
#include "services/network/cancel_token.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;

namespace korvane {

class HttpClient;

// The one network call of the download manager: a streamed GET of an item's content,
// from an offset on. Errors are the HTTP client's own (HttpClientError), unmapped, so
// that the manager can tell a transient transport error from a refusal.
class DownloadRemoteDatasource {
public:
    // Sees the head of a success answer before any byte of its body reaches the sink;
    // false refuses the body and the call then fails.
    using HeadHandler = std::function<bool(const DownloadStreamResponse&)>;

    explicit DownloadRemoteDatasource(HttpClient& client);

    // GET ApiRoutes::itemContent(driveId, itemId) with "Range: bytes=<offset>-"
    // when offset >= 1, and "If-Range" with the given entity tag along with the range. The
    // body goes to sink (open for writing) as it arrives, once onHead accepted it. An
    // answer without a body (204) fails with DownloadStateError "Reponse de
    // telechargement vide".
    QCoro::Task<DownloadStreamResponse> openContentStream(CancelToken cancelToken, QString driveId, QString itemId,
        qint64 offset, std::optional<QString> ifRange, HeadHandler onHead, QIODevice* sink);

private:
    HttpClient& m_client;
};

} // namespace korvane
