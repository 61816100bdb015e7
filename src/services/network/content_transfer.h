#pragma once

#include "services/network/content_transfer_module.h"
#include "services/network/request_options.h"
#include "services/network/tls_pinning_config.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace korvane {

// The content transfer lives in a module loaded on the first transfer of content (libcurl
// and libssl are not loaded at start-up), by default "libkorvane_content_transfer.so"
// beside the application, never from the library search path. Whether it is there and
// loads; any thread.
bool contentTransferAvailable();
// Another place for the module (programs that do not live beside it: tests, tools,
// benches); before the first transfer.
void setContentTransferModulePath(const QString& absolutePath);

} // namespace korvane

namespace korvane::detail {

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

// One GET of a content body on a thread of its own (the module's), for the bodies that go
// to a sink or a file: Qt's HTTP thread hands a body over in pieces of a few KiB, each one
// a posted event and a wake-up of the reader, which costs more than the transfer itself at
// disk speed. This side, on the thread that started it, decides where a head's body goes,
// writes the batches to the sink or the file, reports progress and takes the request's
// cancellation. done() is its last signal.
class ContentTransfer : public QObject, private ContentTransferHost {
    Q_OBJECT
public:
    ContentTransfer(ContentTransferSettings settings, const RequestOptions& options,
        std::shared_ptr<const TlsPinningConfig> pins, QUrl pinnedOrigin, QObject* parent = nullptr);
    ~ContentTransfer() override;

    // False, and nothing started, when the transfer's module is not available.
    bool start();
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
    // On the transfer's thread.
    bool pinsApplyTo(const QUrl& url) const override;
    bool pinMatches(const QString& sha256Hex) const override;
    void headArrived(int status, QHash<QString, QStringList> headers, std::optional<qint64> length) override;
    void batchArrived(QByteArray bytes) override;
    void ended(ContentTransferEnd end) override;

    // On the caller's thread.
    void stopWith(AbortReason reason);
    void onHead(int status, const QHash<QString, QStringList>& headers, std::optional<qint64> length);
    void onBatch(const QByteArray& bytes);
    void onEnded(const ContentTransferEnd& end);
    bool deliver(const QByteArray& bytes);

    ContentTransferSettings m_settings;
    RequestOptions m_options;
    const std::shared_ptr<const TlsPinningConfig> m_pins;
    const QUrl m_pinnedOrigin;
    std::unique_ptr<ContentTransferEngine> m_engine;
    ContentTransferOutcome m_outcome;
    std::unique_ptr<QFile> m_file;
    qint64 m_deliveredBytes = 0;
    std::optional<qint64> m_total;
    bool m_sinkFailed = false;
    bool m_done = false;
};

} // namespace korvane::detail
