#pragma once

#include "services/network/reply_monitor.h"
#include "services/network/request_options.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

// What crosses into the content transfer's module (libcurl, loaded on the first transfer):
// plain data and two abstract classes, so the module links none of the client's code and
// the client none of libcurl's.
namespace korvane::detail {

struct ContentTransferSettings {
    QUrl url;
    // Final request headers, in order (the client's defaults already merged in).
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds connectTimeout { 0 };
    std::chrono::milliseconds receiveTimeout { 0 };
    std::chrono::milliseconds deadline { 0 };
    TransferRateFloor minimumRate;
    qint64 maxErrorBodyBytes = 0;
    bool followRedirects = true;
    // Certificates trusted beside the system's, in PEM.
    QByteArray extraCaPem;
    bool verifyPeer = true;
    // Whether the transfer and its redirects may use plain HTTP besides HTTPS
    // (redirect_rule.h); no other scheme is ever spoken.
    bool plainHttpAllowed = false;
    QNetworkProxy proxy { QNetworkProxy::NoProxy };
};

// The body crosses to the host in batches of this size.
inline constexpr qsizetype kBatchBytes = qsizetype(1) << 20;
// At most this much waits for the sink in flight, and the network is not read while a sink
// that writes behind reports as much still to write: it is read no faster than the sink
// takes it.
inline constexpr qint64 kMaxInFlightBytes = qint64(8) << 20;

// Where the body of an answer goes.
enum class ContentBodyRoute { Undecided, Sink, ErrorBody, Discard, Refused };

// What the transfer's thread came to.
struct ContentTransferEnd {
    AbortReason reason = AbortReason::None;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool answered = false; // a final head arrived
    bool cutShort = false; // fewer body bytes than the head announced
    std::optional<int> status;
    QHash<QString, QStringList> headers;
    QByteArray errorBody;
};

// The side that started a transfer, as the transfer's thread sees it. Every call comes
// from that thread; the head and the batches wait for the answers below.
class ContentTransferHost {
public:
    // Whether the API's certificate pins apply to a connection to this URL.
    virtual bool pinsApplyTo(const QUrl& url) const = 0;
    // Whether the leaf certificate's SHA-256 (lower-case hex) is one of the pins.
    virtual bool pinMatches(const QString& sha256Hex) const = 0;
    // A final head; the transfer waits for ContentTransferEngine::routeBody (or a stop).
    virtual void headArrived(int status, QHash<QString, QStringList> headers, std::optional<qint64> length) = 0;
    // Body bytes for the sink; ContentTransferEngine::batchDelivered gives their room back.
    virtual void batchArrived(QByteArray bytes) = 0;
    // The last call.
    virtual void ended(ContentTransferEnd end) = 0;

protected:
    ~ContentTransferHost() = default;
};

// One GET of a content body on a thread of its own.
class ContentTransferEngine {
public:
    virtual ~ContentTransferEngine() = default;
    virtual void start() = 0;
    // Ends the transfer; the first reason given is the one kept. Any thread.
    virtual void stop(AbortReason reason) = 0;
    // The answer to headArrived: Sink, ErrorBody or Refused.
    virtual void routeBody(ContentBodyRoute route) = 0;
    // A batch handed over (0 when only the sink caught up), and what the sink still holds
    // to write: the network is not read while either is deep.
    virtual void batchDelivered(qint64 bytes, qint64 sinkBacklog) = 0;
    // Waits for the thread, once ended() has come.
    virtual void join() = 0;
};

// The one function the module exports: a transfer that calls back the host, which
// outlives it. Owned by the caller.
using CreateContentTransferEntryPoint = ContentTransferEngine* (*)(const ContentTransferSettings* settings,
    ContentTransferHost* host);
inline constexpr const char* kCreateContentTransferSymbol = "korvane_create_content_transfer";

} // namespace korvane::detail
