#pragma once

#include "services/network/request_options.h"
#include "services/network/tls_pinning_config.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class QNetworkReply;

namespace korvane::detail {

// Why the client itself aborted a transfer.
enum class AbortReason {
    None,
    Cancelled,
    ConnectTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    RedirectRefused,
    SinkFailed,
    DeadlineExceeded,
    SendTooSlow,
    ReceiveTooSlow,
    ResponseTooLarge,
};

struct MonitorSettings {
    std::chrono::milliseconds connectTimeout { 0 };
    std::chrono::milliseconds sendTimeout { 0 };
    std::chrono::milliseconds receiveTimeout { 0 };
    std::chrono::milliseconds deadline { 0 }; // zero: none
    TransferRateFloor minimumRate; // measured while a body moves, either way
    std::optional<qint64> maxSuccessBodyBytes; // for a success body kept in memory
    std::optional<qint64> maxErrorBodyBytes;
    bool hasBody = false;
    bool expectsBody = true; // false for HEAD: its Content-Length announces nothing
    std::shared_ptr<const TlsPinningConfig> pins; // null or inactive: no pin check
    // The pins are the API's: they apply to connections to this origin (scheme, host
    // and port) only, so other hosts (the release host) keep the usual validation.
    QUrl pinnedOrigin;
    // Whether a redirect may lead to plain HTTP (redirect_rule.h).
    bool plainHttpAllowed = false;
};

// Watches one transfer for the client: time-outs by phase (connecting, sending,
// receiving; each restarted by activity) and for the whole transfer, a floor on the rate
// of a body moving (sent, or received once the answer's head is in), cancellation, the
// pin check once the TLS handshake has passed chain validation, redirects, progress,
// the size of a body kept in memory (announced, then as it arrives), and the delivery of
// a stream response. Child of its reply.
class ReplyMonitor : public QObject {
    Q_OBJECT
public:
    ReplyMonitor(QNetworkReply* reply, const RequestOptions& options, MonitorSettings settings);

    AbortReason reason() const { return m_reason; }
    // Whether a success body went to the caller's sink rather than the reply's buffer.
    bool delivered() const { return m_delivering; }
    // At the end of a transfer: hands over what is left and closes the file (removed
    // again unless success with the whole body). False when the sink refused data.
    bool finishDelivery(bool success);
    // After finishDelivery(true): the reply ended with fewer body bytes than its
    // Content-Length announced.
    bool bodyCutShort() const { return m_cutShort; }
    // Whether a TLS session with the server (past any proxy's tunnel) came up, or an
    // answer's head arrived.
    bool reachedServer() const { return m_reachedServer; }

private:
    enum class Phase { Connecting, Sending, Receiving };
    // Small enough to stay in the processor's cache between the network thread and the
    // sink: 16 MiB halved the throughput, 4 MiB gave nothing over this.
    static constexpr qint64 kDeliveryBufferBytes = qint64(512) << 10;
    // A body going to a file or a sink is taken from the reply in pieces of this size,
    // or what came within kLongestHold, rather than one piece per network read: each
    // piece costs the sink a call and the reply a message to its network thread.
    static constexpr qint64 kDeliveryBatchBytes = qint64(256) << 10;
    static constexpr std::chrono::milliseconds kLongestHold { 50 };

    void abortWith(AbortReason reason);
    void enter(Phase phase);
    void restartTimer();
    void onTimeout();
    void onEncrypted();
    void onRedirected(const QUrl& url);
    void onMetaData();
    bool beginDelivery(int status);
    void onReadyRead();
    void deliverAvailable();
    bool deliver(const QByteArray& bytes);
    void checkBodySize(qint64 bytes);
    void watchRate(bool bodyMoving);
    void countMoved(qint64 total, qint64& last);
    void onRateTick();

    QNetworkReply* m_reply;
    RequestOptions m_options;
    MonitorSettings m_settings;
    QTimer m_timer;
    std::chrono::milliseconds m_timerLimit { 0 };
    QElapsedTimer m_sinceActivity;
    QTimer m_deadline;
    // The rate floor: bytes moved (both ways), and their count at each tick of the last
    // window, a tick being a quarter of it.
    static constexpr int kRateTicksPerWindow = 4;
    QTimer m_rateTick;
    qint64 m_moved = 0;
    qint64 m_lastSent = 0;
    qint64 m_lastReceived = 0;
    std::deque<qint64> m_rateSamples;
    std::optional<qint64> m_bodyCap; // set once the status of the final response is known
    Phase m_phase = Phase::Connecting;
    AbortReason m_reason = AbortReason::None;
    QUrl m_currentUrl;
    bool m_delivering = false;
    bool m_batching = false;
    bool m_inDelivery = false;
    QTimer m_hold;
    bool m_sinkFailed = false;
    // The final answer's Content-Length, when its body can be held to it.
    std::optional<qint64> m_announcedLength;
    qint64 m_deliveredBytes = 0;
    bool m_cutShort = false;
    bool m_reachedServer = false;
    std::unique_ptr<QFile> m_file;
};

} // namespace korvane::detail
