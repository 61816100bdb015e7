#pragma once

#include "services/network/reply_monitor.h"
#include "services/network/request_options.h"
#include "services/network/tls_pinning_config.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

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
    std::shared_ptr<const TlsPinningConfig> pins;
    QUrl pinnedOrigin;
    // Certificates trusted beside the system's, in PEM.
    QByteArray extraCaPem;
    bool verifyPeer = true;
    QNetworkProxy proxy { QNetworkProxy::NoProxy };
};

// What a finished transfer came to, in the terms the client classifies Qt's replies in.
struct ContentTransferOutcome {
    AbortReason reason = AbortReason::None;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    std::optional<int> status; // none: no answer arrived
    QHash<QString, QStringList> headers;
    QByteArray errorBody; // the body of an answer above 399
    bool delivered = false; // the success body went to the sink
    bool cutShort = false;
};

// One GET of a content body on a thread of its own (libcurl), for the bodies that go to
// a sink or a file: Qt's HTTP thread hands a body over in pieces of a few KiB, each one a
// posted event and a wake-up of the reader, which costs more than the transfer itself at
// disk speed. Here the socket is read in large pieces and the body reaches the sink, on
// the thread that owns it, in batches of kBatchBytes. Everything else the reply monitor
// does for a Qt reply is done here too: time-outs by phase, the rate floor, the deadline,
// the pin check, redirects (same rules), cancellation, progress, the head handed to the
// caller before any body byte, a body held to its Content-Length. Lives on the thread
// that started it; done() is its last signal.
class ContentTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kBatchBytes = qsizetype(1) << 20;
    // At most this much waits for the sink in flight, and the network is not read while a
    // sink that writes behind reports as much in its bytesToWrite(): the network is read
    // no faster than the sink takes it.
    static constexpr qint64 kMaxInFlightBytes = qint64(8) << 20;
    // A batch that fills slowly is handed over after this long, for the progress shown.
    static constexpr std::chrono::milliseconds kLongestHold { 100 };
    static constexpr int kMaxRedirects = 50;
    // Where the body of an answer goes.
    enum class BodyRoute { Undecided, Sink, ErrorBody, Discard, Refused };

    ContentTransfer(ContentTransferSettings settings, const RequestOptions& options, QObject* parent = nullptr);
    ~ContentTransfer() override;

    void start();
    // Ends the transfer as Cancelled (from the caller's thread).
    void cancel();
    bool isDone() const { return m_done; }
    // After done(): what the transfer came to.
    const ContentTransferOutcome& outcome() const { return m_outcome; }
    // Closes the file of saveToFile, removed again unless success with the whole body;
    // false when the sink refused data.
    bool finishDelivery(bool success);

Q_SIGNALS:
    void done();

private:
    struct Shared;

    void run();
    void stopWith(AbortReason reason);
    // On the caller's thread.
    void onHead(int status, const QHash<QString, QStringList>& headers, std::optional<qint64> length);
    void onBatch(const QByteArray& bytes);
    void noteSinkBacklog(qint64 backlog, qint64 delivered);
    void onFinished();
    bool deliver(const QByteArray& bytes);

    ContentTransferSettings m_settings;
    RequestOptions m_options;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    ContentTransferOutcome m_outcome;
    std::unique_ptr<QFile> m_file;
    qint64 m_deliveredBytes = 0;
    std::optional<qint64> m_total;
    bool m_sinkFailed = false;
    bool m_done = false;
};

} // namespace korvane::detail
