#pragma once

#include "services/network/cancel_token.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

class QIODevice;

namespace korvane {

enum class ResponseType {
    Json,   // the body is kept and decoded as JSON
    Bytes,  // the body is kept as it came
    Stream, // the body is handed over as it arrives (sink, file or chunk callback)
};

// Keys of the per-request extras that the client and its interceptors read.
namespace request_extras {
inline const QString retriedAfterRefresh = QStringLiteral("korvane.retried_after_refresh");
inline const QString retriedAfterTransportError = QStringLiteral("korvane.retried_after_transport_error");
// true: the bearer token is not attached (calls that must go out anonymously).
inline const QString skipAuth = QStringLiteral("skipAuth");
// true: a 401 answers the request itself (a wrong current password), not the session, so
// no token renewal and no replay follow it.
inline const QString noRefreshOn401 = QStringLiteral("korvane.no_refresh_on_401");
} // namespace request_extras

// The least a transfer of content must move, averaged over a sliding window; below it the
// transfer is cut. Each phase's time-out restarts at every byte, so without this a server
// sending a byte now and then would hold a download or an upload for hours.
struct TransferRateFloor {
    qint64 bytesPerSecond = 0; // zero: no floor
    std::chrono::milliseconds window { 0 };

    bool isActive() const { return bytesPerSecond > 0 && window.count() > 0; }
};

// (bytes done, total bytes or -1 when unknown)
using ProgressCallback = std::function<void(qint64, qint64)>;

struct RequestOptions {
    // Headers of this request; they replace the client's defaults of the same name.
    QList<QPair<QByteArray, QByteArray>> headers;
    ResponseType responseType = ResponseType::Json;
    // Time-outs of this request; unset takes the client's; zero switches one off.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // The whole request, from start to last byte; unset takes the client's, which bounds
    // only exchanges of JSON (or nothing) each way; zero switches it off.
    std::optional<std::chrono::milliseconds> deadline;
    // Unset takes the client's floor for transfers of content (anything other than JSON or
    // nothing each way) and none for the others; a stream that may rightly stay quiet (the
    // change stream) sets an inactive one.
    std::optional<TransferRateFloor> minimumRate;
    // The most a response body held in memory may weigh; unset takes the client's cap
    // for JSON answers and none for the others. Error bodies always have the JSON cap.
    std::optional<qint64> maxResponseBytes;
    QVariantMap extras;
    ProgressCallback onSendProgress;
    ProgressCallback onReceiveProgress;
    std::optional<CancelToken> cancelToken;
    // false: a redirect answer is the response itself (its status and "location"), not
    // followed.
    bool followRedirects = true;
    // Stream responses of a success status go, as they arrive, to the first that is set:
    QIODevice* responseSink = nullptr; // kept open by the caller
    QString saveToFile;                // written anew; removed again when the request fails
    std::function<void(const QByteArray&)> onChunk;
    // (with none set, a stream response is kept in the body like Bytes)
    // Called with the status just before a success body starts to flow to the sink, so
    // that the caller can prepare it (open, truncate); false aborts the transfer.
    std::function<bool(int)> onStreamStart;
    // Then called with the status and the headers (names in lower case) of that response,
    // for a caller that decides from them how to take the body (append to a partial file
    // or start over); false aborts the transfer like a sink that refuses data.
    std::function<bool(int, const QHash<QString, QStringList>&)> onStreamHeaders;

    bool extra(const QString& key) const { return extras.value(key).toBool(); }
    std::optional<QByteArray> header(const QByteArray& name) const;
    // Sets the header, replacing any value under the same name in any case.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
};

} // namespace korvane
