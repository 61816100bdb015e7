#include "services/network/reply_monitor.h"

#include "services/network/nagle_off.h"
#include "services/network/redirect_rule.h"
#include "services/network/response_headers.h"
#include "services/network/tls_pinning.h"

#include <QNetworkReply>
#include <QSslConfiguration>

#include <algorithm>

namespace korvane::detail {

ReplyMonitor::ReplyMonitor(QNetworkReply* reply, const RequestOptions& options, MonitorSettings settings)
    : QObject(reply)
    , m_reply(reply)
    , m_options(options)
    , m_settings(std::move(settings))
    , m_currentUrl(reply->url())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ReplyMonitor::onTimeout);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { abortWith(AbortReason::DeadlineExceeded); });
    if (m_settings.deadline.count() > 0)
        m_deadline.start(m_settings.deadline);
    m_rateTick.setInterval(
        std::max(std::chrono::milliseconds(1), m_settings.minimumRate.window / kRateTicksPerWindow));
    connect(&m_rateTick, &QTimer::timeout, this, &ReplyMonitor::onRateTick);
    m_hold.setSingleShot(true);
    m_hold.setInterval(kLongestHold);
    connect(&m_hold, &QTimer::timeout, this, &ReplyMonitor::deliverAvailable);
    connect(reply, &QNetworkReply::encrypted, this, &ReplyMonitor::onEncrypted);
    connect(reply, &QNetworkReply::redirected, this, &ReplyMonitor::onRedirected);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyMonitor::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyMonitor::onReadyRead);
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        // The server's thinking time until its answer is the receive time-out's.
        watchRate(false);
        enter(Phase::Receiving);
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (sent == 0 && total == 0)
            return; // Qt's closing report once the upload is over: nothing to tell
        if (sent > 0 && m_phase == Phase::Connecting)
            enter(Phase::Sending);
        else if (m_phase == Phase::Sending)
            restartTimer();
        countMoved(sent, m_lastSent);
        if (m_phase == Phase::Sending)
            watchRate(total < 0 || sent < total);
        if (m_options.onSendProgress)
            m_options.onSendProgress(sent, total);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        enter(Phase::Receiving);
        countMoved(received, m_lastReceived);
        if (m_options.onReceiveProgress)
            m_options.onReceiveProgress(received, total);
    });
    if (m_options.cancelToken) {
        connect(m_options.cancelToken->state(), &CancelState::cancelled, this,
                [this] { abortWith(AbortReason::Cancelled); });
    }
    restartTimer();
}

void ReplyMonitor::abortWith(AbortReason reason)
{
    if (m_reason != AbortReason::None || m_reply->isFinished())
        return;
    // What arrived is handed over before the abort drops the reply's buffer: a
    // resumed transfer continues after it.
    if (reason != AbortReason::SinkFailed)
        deliverAvailable();
    if (m_reason != AbortReason::None || m_reply->isFinished())
        return;
    m_reason = reason;
    m_timer.stop();
    m_deadline.stop();
    m_rateTick.stop();
    m_reply->abort();
}

void ReplyMonitor::enter(Phase phase)
{
    // Phases only move forward; activity within a phase restarts its timer.
    if (phase > m_phase)
        m_phase = phase;
    restartTimer();
}

void ReplyMonitor::restartTimer()
{
    std::chrono::milliseconds limit { 0 };
    switch (m_phase) {
    case Phase::Connecting:
        limit = m_settings.connectTimeout;
        break;
    case Phase::Sending:
        limit = m_settings.sendTimeout;
        break;
    case Phase::Receiving:
        limit = m_settings.receiveTimeout;
        break;
    }
    if (limit.count() <= 0) {
        m_timer.stop();
        return;
    }
    // Activity comes with every network read: it is noted here, and the timer re-armed
    // for what is left when it fires, rather than restarted each time.
    m_sinceActivity.start();
    if (!m_timer.isActive() || limit != m_timerLimit) {
        m_timerLimit = limit;
        m_timer.start(limit);
    }
}

void ReplyMonitor::onTimeout()
{
    const std::chrono::milliseconds idle(m_sinceActivity.elapsed());
    if (idle < m_timerLimit) {
        m_timer.start(m_timerLimit - idle);
        return;
    }
    switch (m_phase) {
    case Phase::Connecting:
        abortWith(AbortReason::ConnectTimeout);
        break;
    case Phase::Sending:
        abortWith(AbortReason::SendTimeout);
        break;
    case Phase::Receiving:
        abortWith(AbortReason::ReceiveTimeout);
        break;
    }
}

void ReplyMonitor::onEncrypted()
{
    // Emitted after the chain validation passed and before any request byte is sent.
    m_reachedServer = true;
    if (m_settings.pins && m_settings.pins->isActive() && sameOrigin(m_currentUrl, m_settings.pinnedOrigin)
        && !TlsPinning::accepts(m_reply->sslConfiguration().peerCertificate(), *m_settings.pins)) {
        abortWith(AbortReason::BadCertificate);
        return;
    }
    // The manager waits for this slot before it writes the request: its connection goes
    // without Nagle's delay from its first request on.
    turnNagleOffForConnectionsTo(quint16(m_currentUrl.port(443)));
    enter(m_settings.hasBody ? Phase::Sending : Phase::Receiving);
}

void ReplyMonitor::onRedirected(const QUrl& url)
{
    // The request's headers follow a redirect: its credentials must not go to another origin.
    const bool withCredentials = carriesCredentials(m_reply->request().rawHeaderList());
    if (!redirectAllowed(m_currentUrl, url, withCredentials, m_settings.plainHttpAllowed)) {
        abortWith(AbortReason::RedirectRefused);
        return;
    }
    m_currentUrl = url;
    Q_EMIT m_reply->redirectAllowed();
}

void ReplyMonitor::onMetaData()
{
    m_reachedServer = true;
    if (m_reason != AbortReason::None)
        return; // aborted: metadata queued before the abort starts no delivery
    enter(Phase::Receiving);
    if (m_delivering)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    const QVariant redirectTarget = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (redirectTarget.isValid() && code >= 300 && code <= 399)
        return; // followed: the final response comes later
    watchRate(true);
    if (code > 399)
        m_bodyCap = m_settings.maxErrorBodyBytes; // an error body stays in the reply for the failure's message
    else if (!beginDelivery(code))
        m_bodyCap = m_settings.maxSuccessBodyBytes;
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && m_settings.expectsBody && code != 204 && code != 304) {
        checkBodySize(announced.toLongLong());
        // Content-Length counts the bytes on the wire: a body Qt decompressed is not held to it.
        const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed();
        if (encoding.isEmpty() || encoding.compare("identity", Qt::CaseInsensitive) == 0)
            m_announcedLength = announced.toLongLong();
    }
}

// Whether a success body goes to the caller's sink as it arrives.
bool ReplyMonitor::beginDelivery(int status)
{
    if (m_options.responseType != ResponseType::Stream)
        return false;
    if (!m_options.responseSink && m_options.saveToFile.isEmpty() && !m_options.onChunk)
        return false;
    if (m_options.onStreamStart && !m_options.onStreamStart(status)) {
        abortWith(AbortReason::SinkFailed);
        return true;
    }
    if (m_options.onStreamHeaders && !m_options.onStreamHeaders(status, responseHeadersOf(*m_reply))) {
        abortWith(AbortReason::SinkFailed);
        return true;
    }
    if (!m_options.responseSink && !m_options.saveToFile.isEmpty()) {
        m_file = std::make_unique<QFile>(m_options.saveToFile);
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_file.reset();
            abortWith(AbortReason::SinkFailed);
            return true;
        }
    }
    m_delivering = true;
    m_batching = m_options.responseSink || m_file;
    // Every byte is read as it arrives from here on, so the reply may stop reading from
    // the connection while its buffer is full: a server faster than the sink would
    // otherwise pile the body up in memory.
    m_reply->setReadBufferSize(kDeliveryBufferBytes);
    return true;
}

void ReplyMonitor::onReadyRead()
{
    enter(Phase::Receiving);
    if (!m_delivering) {
        checkBodySize(m_reply->bytesAvailable());
        return;
    }
    if (!m_batching || m_reply->bytesAvailable() >= kDeliveryBatchBytes)
        deliverAvailable();
    else if (!m_hold.isActive())
        m_hold.start();
}

void ReplyMonitor::deliverAvailable()
{
    m_hold.stop();
    // A sink may end the transfer from inside its write; the rest is not handed twice.
    if (!m_delivering || m_sinkFailed || m_inDelivery)
        return;
    m_inDelivery = true;
    deliver(m_reply->readAll());
    m_inDelivery = false;
}

void ReplyMonitor::checkBodySize(qint64 bytes)
{
    if (m_bodyCap && bytes > *m_bodyCap)
        abortWith(AbortReason::ResponseTooLarge);
}

bool ReplyMonitor::deliver(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return true;
    bool written = true;
    if (m_options.responseSink)
        written = m_options.responseSink->write(bytes) == bytes.size();
    else if (m_file)
        written = m_file->write(bytes) == bytes.size();
    else if (m_options.onChunk)
        m_options.onChunk(bytes);
    if (written)
        m_deliveredBytes += bytes.size();
    if (!written) {
        m_sinkFailed = true;
        abortWith(AbortReason::SinkFailed);
    }
    return written;
}

void ReplyMonitor::countMoved(qint64 total, qint64& last)
{
    // A redirect starts the count of the next response from zero.
    if (total < last)
        last = 0;
    m_moved += total - last;
    last = total;
}

void ReplyMonitor::watchRate(bool bodyMoving)
{
    if (!m_settings.minimumRate.isActive() || m_reason != AbortReason::None)
        return;
    if (!bodyMoving) {
        m_rateTick.stop();
        m_rateSamples.clear();
        return;
    }
    if (m_rateTick.isActive())
        return;
    m_rateSamples.assign(1, m_moved);
    m_rateTick.start();
}

void ReplyMonitor::onRateTick()
{
    // Counted in ticks rather than read from a clock: an event loop held up elsewhere
    // stretches the window, which only makes the floor more lenient.
    m_rateSamples.push_back(m_moved);
    if (qsizetype(m_rateSamples.size()) <= kRateTicksPerWindow)
        return;
    const qint64 moved = m_rateSamples.back() - m_rateSamples.front();
    m_rateSamples.pop_front();
    const TransferRateFloor& floor = m_settings.minimumRate;
    if (moved * 1000 < floor.bytesPerSecond * floor.window.count())
        abortWith(m_phase == Phase::Sending ? AbortReason::SendTooSlow : AbortReason::ReceiveTooSlow);
}

bool ReplyMonitor::finishDelivery(bool success)
{
    // The caller's sink and callbacks may live in a frame that ends right after this:
    // a signal the reply still has queued (metadata or bytes posted before an abort) must
    // not reach them.
    disconnect(m_reply, nullptr, this, nullptr);
    if (m_options.cancelToken)
        disconnect(m_options.cancelToken->state(), nullptr, this, nullptr);
    m_timer.stop();
    m_deadline.stop();
    m_rateTick.stop();
    // After an abort the reply holds nothing more; after a cut it holds what arrived
    // before the cut, which a resumed transfer continues after.
    if (success || m_reason == AbortReason::None)
        deliverAvailable();
    m_hold.stop();
    const qint64 received = m_delivering ? m_deliveredBytes : m_reply->bytesAvailable();
    m_cutShort = success && !m_sinkFailed && m_announcedLength && received < *m_announcedLength;
    if (m_file) {
        if (!m_file->flush())
            m_sinkFailed = true;
        m_file->close();
        if (!success || m_sinkFailed || m_cutShort)
            m_file->remove();
        m_file.reset();
    }
    return !m_sinkFailed;
}

} // namespace korvane::detail

#include "moc_reply_monitor.cpp"
