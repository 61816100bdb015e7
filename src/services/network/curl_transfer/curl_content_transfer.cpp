// The content transfer's module: one GET of a content body over libcurl on a thread of its
// own, loaded by the HTTP client on the first transfer of content, so that libcurl, libssl
// and what they pull in stay out of every start-up. The transfers that follow one another
// take the same kept channel, so that they go over the connection (and the TLS session)
// the one before left open, instead of a TCP and TLS handshake each.
#include "services/network/content_transfer_module.h"
#include "services/network/curl_transfer/curl_channel_pool.h"
#include "services/network/redirect_rule.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QNetworkProxy>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace korvane::detail {

namespace {

using SteadyClock = std::chrono::steady_clock;

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int pinIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

QByteArray proxyUrl(const QNetworkProxy& proxy)
{
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
        return "http://" + QUrl::toAce(proxy.hostName()) + ':' + QByteArray::number(proxy.port());
    case QNetworkProxy::Socks5Proxy:
        return "socks5h://" + QUrl::toAce(proxy.hostName()) + ':' + QByteArray::number(proxy.port());
    default:
        return QByteArray(); // an empty name keeps curl off the environment's proxies too
    }
}

// A batch that fills slowly is handed over after this long, for the progress shown.
constexpr std::chrono::milliseconds kLongestHold { 100 };
constexpr int kMaxRedirects = 50;

using BodyRoute = ContentBodyRoute;

struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stop { false };
    AbortReason stopReason = AbortReason::None; // guarded by mutex
    qint64 inFlight = 0;                        // guarded by mutex
    qint64 sinkBacklog = 0;                     // guarded by mutex: what the sink still holds to write
    bool headDecided = false;                   // guarded by mutex
    BodyRoute route = BodyRoute::Undecided;     // guarded by mutex
    CURLM* multi = nullptr;                     // guarded by mutex
};

} // namespace

// The state of one request (a redirect starts another), on the transfer's thread.
struct TransferAttempt {
    ContentTransferHost* host = nullptr;
    CURL* easy = nullptr;
    QUrl url;
    bool pinned = false;
    bool verifyPeer = true;
    bool pinAccepted = false;
    bool pinRejected = false;
    std::optional<int> status;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<qint64> contentLength;
    bool identityEncoding = true;
    bool headSent = false;
    BodyRoute route = BodyRoute::Undecided;
    qint64 bodyBytes = 0;
    QByteArray batch;
    SteadyClock::time_point batchStarted;
    SteadyClock::time_point lastActivity;
    QByteArray keptBody;
    qint64 keptCap = 0;
    AbortReason reason = AbortReason::None;
    std::function<bool(int, const QHash<QString, QStringList>&, std::optional<qint64>)> onHead;
    std::function<bool(QByteArray)> flush;
};

namespace {

QHash<QString, QStringList> transferHeaders(const QList<QPair<QByteArray, QByteArray>>& lines)
{
    // As Qt gives them: repeated headers joined with ", ", set-cookie lines apart.
    QHash<QString, QStringList> headers;
    for (const auto& [name, value] : lines) {
        const QString key = QString::fromLatin1(name).toLower();
        QStringList& values = headers[key];
        if (values.isEmpty() || key == QLatin1String("set-cookie"))
            values.append(QString::fromLatin1(value));
        else
            values.last() += QStringLiteral(", ") + QString::fromLatin1(value);
    }
    return headers;
}

// The pins hold whether or not the chain is verified: without verification its errors
// are let pass (as curl would), a leaf off the pins never.
QByteArray certificateSha256Hex(X509* certificate)
{
    unsigned char* der = nullptr;
    const int length = certificate ? i2d_X509(certificate, &der) : -1;
    QByteArray hex;
    if (length > 0) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestLength = 0;
        EVP_Digest(der, size_t(length), digest, &digestLength, EVP_sha256(), nullptr);
        hex = QByteArray(reinterpret_cast<const char*>(digest), int(digestLength)).toHex();
    }
    OPENSSL_free(der);
    return hex;
}

int verifyWithPins(int preverified, X509_STORE_CTX* store)
{
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* channel = ssl ? static_cast<Channel*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), pinIndex())) : nullptr;
    TransferAttempt* const attempt = channel ? channel->current : nullptr;
    if (!attempt)
        return 0; // a handshake outside any transfer is none of ours
    if (!attempt->pinned)
        return preverified;
    if (X509_STORE_CTX_get_error_depth(store) != 0)
        return attempt->verifyPeer ? preverified : 1;
    if (!preverified && attempt->verifyPeer)
        return 0;
    const QByteArray hex = certificateSha256Hex(X509_STORE_CTX_get_current_cert(store));
    if (!hex.isEmpty() && attempt->host->pinMatches(QString::fromLatin1(hex))) {
        attempt->pinAccepted = true;
        return 1;
    }
    attempt->pinRejected = true;
    return 0;
}

CURLcode prepareTls(CURL*, void* context, void* user)
{
    auto* ctx = static_cast<SSL_CTX*>(context);
    auto* channel = static_cast<Channel*>(user);
    SSL_CTX_set_ex_data(ctx, pinIndex(), channel);
    // Without peer verification curl asks for none, and a refusal would not end the handshake.
    const bool pinned = channel->current && channel->current->pinned;
    const int mode = SSL_CTX_get_verify_mode(ctx) | (pinned ? SSL_VERIFY_PEER : 0);
    SSL_CTX_set_verify(ctx, mode, verifyWithPins);
    return CURLE_OK;
}

// Before each request leaves, on a new, kept or resumed connection alike: a pinned origin
// whose connection's leaf is off the pins gets nothing. A kept connection or a resumed
// session has no handshake's check of its own, so the leaf is looked at here every time.
int checkPinBeforeRequest(void* user, char*, char*, int, int)
{
    auto* attempt = static_cast<TransferAttempt*>(user);
    if (!attempt->pinned || attempt->url.scheme() != QLatin1String("https"))
        return CURL_PREREQFUNC_OK;
    curl_tlssessioninfo* session = nullptr;
    SSL* ssl = nullptr;
    if (curl_easy_getinfo(attempt->easy, CURLINFO_TLS_SSL_PTR, &session) == CURLE_OK && session
        && session->backend == CURLSSLBACKEND_OPENSSL)
        ssl = static_cast<SSL*>(session->internals);
    const QByteArray hex = ssl ? certificateSha256Hex(SSL_get0_peer_certificate(ssl)) : QByteArray();
    if (!hex.isEmpty() && attempt->host->pinMatches(QString::fromLatin1(hex))) {
        attempt->pinAccepted = true;
        return CURL_PREREQFUNC_OK;
    }
    attempt->pinRejected = true;
    return CURL_PREREQFUNC_ABORT;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto* attempt = static_cast<TransferAttempt*>(user);
    const size_t length = size * count;
    attempt->lastActivity = SteadyClock::now();
    QByteArray line(data, qsizetype(length));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // A new head (an interim 1xx answer came first, or this is the first).
        const QList<QByteArray> parts = line.split(' ');
        bool ok = false;
        const int code = parts.value(1).toInt(&ok);
        attempt->status = ok ? std::optional<int>(code) : std::nullopt;
        attempt->headers.clear();
        attempt->contentLength.reset();
        attempt->identityEncoding = true;
        return length;
    }
    if (!line.isEmpty()) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            attempt->headers.append({ name, value });
            if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const qint64 announced = value.toLongLong(&ok);
                if (ok)
                    attempt->contentLength = announced;
            } else if (name.compare("content-encoding", Qt::CaseInsensitive) == 0) {
                attempt->identityEncoding = value.isEmpty() || value.compare("identity", Qt::CaseInsensitive) == 0;
            }
        }
        return length;
    }
    // The end of a head.
    if (!attempt->status || *attempt->status < 200)
        return length;
    attempt->headSent = true;
    if (!attempt->onHead(*attempt->status, transferHeaders(attempt->headers), attempt->contentLength))
        return 0;
    return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* attempt = static_cast<TransferAttempt*>(user);
    const size_t length = size * count;
    const auto now = SteadyClock::now();
    attempt->lastActivity = now;
    attempt->bodyBytes += qint64(length);
    switch (attempt->route) {
    case BodyRoute::Sink:
        if (attempt->batch.isEmpty())
            attempt->batchStarted = now;
        attempt->batch.append(data, qsizetype(length));
        if (attempt->batch.size() >= kBatchBytes) {
            QByteArray full;
            full.reserve(kBatchBytes + 64 * 1024);
            std::swap(full, attempt->batch);
            if (!attempt->flush(std::move(full)))
                return CURL_WRITEFUNC_ERROR;
            // A wait for the sink is no silence of the server's.
            attempt->lastActivity = SteadyClock::now();
        }
        return length;
    case BodyRoute::ErrorBody:
        if (attempt->keptBody.size() + qint64(length) > attempt->keptCap) {
            attempt->reason = AbortReason::ResponseTooLarge;
            return CURL_WRITEFUNC_ERROR;
        }
        attempt->keptBody.append(data, qsizetype(length));
        return length;
    case BodyRoute::Discard:
        return length;
    default:
        return CURL_WRITEFUNC_ERROR;
    }
}

QNetworkReply::NetworkError networkErrorOf(CURLcode code, bool throughProxy, bool answered)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QNetworkReply::ProxyNotFoundError;
    case CURLE_COULDNT_CONNECT:
        return throughProxy ? QNetworkReply::ProxyConnectionRefusedError : QNetworkReply::ConnectionRefusedError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QNetworkReply::SslHandshakeFailedError;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return QNetworkReply::RemoteHostClosedError;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return answered ? QNetworkReply::RemoteHostClosedError : QNetworkReply::UnknownNetworkError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP_RETURNED_ERROR:
        return QNetworkReply::ProtocolFailure;
    case CURLE_TOO_MANY_REDIRECTS:
        return QNetworkReply::TooManyRedirectsError;
    case CURLE_OPERATION_TIMEDOUT:
        return QNetworkReply::TimeoutError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// The socket is read in large pieces and the body reaches the host in batches of
// kBatchBytes (a few KiB at a time, each a wake-up of the reader, would cost more than the
// transfer at disk speed). Everything the reply monitor does for a Qt reply is done here
// too: time-outs by phase, the rate floor, the deadline, the pin check, redirects (same
// rules), the head handed over before any body byte, a body held to its Content-Length.
class CurlContentTransfer final : public ContentTransferEngine {
public:
    CurlContentTransfer(ContentTransferSettings settings, ContentTransferHost* host)
        : m_settings(std::move(settings))
        , m_host(host)
    {
    }

    ~CurlContentTransfer() override
    {
        if (m_thread.joinable()) {
            stop(AbortReason::Cancelled);
            m_thread.join();
        }
    }

    void start() override
    {
        initialiseCurlOnce();
        m_thread = std::thread([this] {
            pthread_setname_np(pthread_self(), "korvane-content");
            run();
        });
    }

    void stop(AbortReason reason) override
    {
        const std::lock_guard lock(m_shared.mutex);
        if (m_shared.stop)
            return;
        m_shared.stopReason = reason;
        m_shared.stop = true;
        if (m_shared.multi)
            curl_multi_wakeup(m_shared.multi);
        m_shared.wake.notify_all();
    }

    void routeBody(ContentBodyRoute route) override
    {
        const std::lock_guard lock(m_shared.mutex);
        m_shared.route = route;
        m_shared.headDecided = true;
        m_shared.wake.notify_all();
    }

    void batchDelivered(qint64 bytes, qint64 sinkBacklog) override
    {
        const std::lock_guard lock(m_shared.mutex);
        m_shared.inFlight -= bytes;
        m_shared.sinkBacklog = sinkBacklog;
        m_shared.wake.notify_all();
    }

    void join() override
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run();

    const ContentTransferSettings m_settings;
    ContentTransferHost* const m_host;
    Shared m_shared;
    std::thread m_thread;
};

void CurlContentTransfer::run()
{
    Shared* const shared = &m_shared;
    ContentTransferHost* const host = m_host;
    const ContentTransferSettings& settings = m_settings;
    const QNetworkProxy& proxy = settings.proxy;
    const QByteArray proxyName = proxyUrl(proxy);
    const auto started = SteadyClock::now();
    QUrl url = settings.url;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    AbortReason reason = AbortReason::None;
    bool answered = false;
    bool cutShort = false;
    std::optional<int> finalStatus;
    QHash<QString, QStringList> finalHeaders;
    QByteArray keptBody;

    // Hands a batch of the body to the caller's thread, waiting while the sink is behind:
    // the network is held back here, never the thread that owns the sink.
    const auto flush = [host, shared](QByteArray bytes) {
        std::unique_lock lock(shared->mutex);
        shared->wake.wait(lock, [&] {
            return shared->stop || (shared->inFlight < kMaxInFlightBytes && shared->sinkBacklog < kMaxInFlightBytes);
        });
        if (shared->stop && shared->stopReason == AbortReason::SinkFailed)
            return false;
        shared->inFlight += bytes.size();
        lock.unlock();
        host->batchArrived(std::move(bytes));
        return true;
    };

    const char* const allowedProtocols = settings.plainHttpAllowed ? "http,https" : "https";
    QList<QByteArray> headerNames;
    for (const auto& [name, value] : settings.headers)
        headerNames.append(name);
    const bool withCredentials = carriesCredentials(headerNames);

    Channel* const channel = channelPool().take();
    for (int redirects = 0;; ++redirects) {
        TransferAttempt attempt;
        attempt.host = host;
        attempt.url = url;
        attempt.pinned = host->pinsApplyTo(url);
        attempt.verifyPeer = settings.verifyPeer;
        attempt.keptCap = settings.maxErrorBodyBytes;
        attempt.batch.reserve(kBatchBytes + 64 * 1024);
        attempt.lastActivity = SteadyClock::now();
        attempt.flush = flush;
        attempt.onHead = [&, host, shared](int status, const QHash<QString, QStringList>& headers,
                             std::optional<qint64> length) {
            const bool redirect = status >= 300 && status <= 399 && settings.followRedirects
                && headers.contains(QStringLiteral("location"));
            if (redirect) {
                attempt.route = BodyRoute::Discard;
                return true;
            }
            {
                const std::lock_guard lock(shared->mutex);
                shared->headDecided = false;
            }
            const std::optional<qint64> announced = attempt.identityEncoding ? length : std::nullopt;
            host->headArrived(status, headers, announced);
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stop || shared->headDecided; });
            if (shared->stop)
                return false;
            switch (shared->route) {
            case BodyRoute::Sink:
                attempt.route = BodyRoute::Sink;
                return true;
            case BodyRoute::ErrorBody:
                attempt.route = BodyRoute::ErrorBody;
                return true;
            default:
                return false;
            }
        };

        // The options are the request's own; what the handle keeps is its connections and
        // TLS sessions.
        CURL* const easy = channel->easy;
        CURLM* const multi = channel->multi;
        curl_easy_reset(easy);
        attempt.easy = easy;
        channel->current = &attempt;
        curl_slist* headerList = nullptr;
        for (const auto& [name, value] : settings.headers) {
            // The request's headers go along a redirect, except credentials to another origin,
            // which end the transfer below before they could.
            headerList = curl_slist_append(headerList, QByteArray(name + ": " + value).constData());
        }
        // curl's own would otherwise be added.
        headerList = curl_slist_append(headerList, "Expect:");
        const QByteArray target = url.toEncoded();
        curl_easy_setopt(easy, CURLOPT_URL, target.constData());
        // Redirects are followed here, each by a request of its own, under the same rule.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, allowedProtocols);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
        curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, settings.verifyPeer ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, settings.verifyPeer ? 2L : 0L);
        curl_blob caBlob { const_cast<char*>(settings.extraCaPem.constData()), size_t(settings.extraCaPem.size()),
            CURL_BLOB_NOCOPY };
        if (!settings.extraCaPem.isEmpty())
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &caBlob);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, prepareTls);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, channel);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, checkPinBeforeRequest);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, &attempt);
        curl_easy_setopt(easy, CURLOPT_PROXY, proxyName.constData());
        // Qt chose the proxy for this URL: the environment's exceptions are not curl's to add.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
        // The proxy's answer to CONNECT is no answer of the service's: it must not reach
        // the head handler (a "200 Connection established" taken for the content's head).
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        const QByteArray proxyUser = proxy.user().toUtf8();
        const QByteArray proxyPassword = proxy.password().toUtf8();
        if (!proxyName.isEmpty() && !proxyUser.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
        if (settings.connectTimeout.count() > 0)
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &attempt);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &attempt);

        curl_multi_add_handle(multi, easy);
        {
            const std::lock_guard lock(shared->mutex);
            shared->multi = multi;
        }
        bool connected = false;
        const TransferRateFloor floor = settings.minimumRate;
        const auto tick = std::max(std::chrono::milliseconds(1), floor.window / 4);
        std::deque<qint64> samples;
        SteadyClock::time_point nextTick;
        int running = 1;
        while (running) {
            curl_multi_perform(multi, &running);
            if (!running)
                break;
            if (shared->stop)
                break;
            const auto now = SteadyClock::now();
            if (!connected) {
                curl_off_t pretransfer = 0;
                curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
                if (pretransfer > 0) {
                    // The request went out: from here the wait is the receive time-out's.
                    connected = true;
                    attempt.lastActivity = now;
                }
            }
            if (connected && settings.receiveTimeout.count() > 0 && now - attempt.lastActivity >= settings.receiveTimeout) {
                attempt.reason = AbortReason::ReceiveTimeout;
                break;
            }
            if (settings.deadline.count() > 0 && now - started >= settings.deadline) {
                attempt.reason = AbortReason::DeadlineExceeded;
                break;
            }
            if (floor.isActive() && attempt.headSent) {
                if (samples.empty()) {
                    samples.push_back(attempt.bodyBytes);
                    nextTick = now + tick;
                } else if (now >= nextTick) {
                    nextTick = now + tick;
                    samples.push_back(attempt.bodyBytes);
                    if (samples.size() > 4) {
                        const qint64 moved = samples.back() - samples.front();
                        samples.pop_front();
                        if (moved * 1000 < floor.bytesPerSecond * floor.window.count()) {
                            attempt.reason = AbortReason::ReceiveTooSlow;
                            break;
                        }
                    }
                }
            }
            if (!attempt.batch.isEmpty() && now - attempt.batchStarted >= kLongestHold) {
                QByteArray part;
                std::swap(part, attempt.batch);
                attempt.batch.reserve(kBatchBytes + 64 * 1024);
                if (!flush(std::move(part)))
                    break;
                attempt.lastActivity = SteadyClock::now();
            }
            curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        }
        CURLcode result = CURLE_OK;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE)
                result = message->data.result;
        }
        {
            const std::lock_guard lock(shared->mutex);
            shared->multi = nullptr;
            if (shared->stop && attempt.reason == AbortReason::None)
                attempt.reason = shared->stopReason;
        }
        if (!running && result == CURLE_OPERATION_TIMEDOUT && attempt.reason == AbortReason::None)
            attempt.reason = connected ? AbortReason::ReceiveTimeout : AbortReason::ConnectTimeout;
        // What arrived is handed over whatever the outcome: a resumed transfer continues after it.
        if (!attempt.batch.isEmpty() && attempt.reason != AbortReason::SinkFailed)
            flush(std::move(attempt.batch));
        char* redirectTarget = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirectTarget);
        const QUrl next = redirectTarget ? QUrl::fromEncoded(redirectTarget) : QUrl();
        // The proxy's answer to CONNECT, when one was asked for.
        long tunnelStatus = 0;
        curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
        // A transfer cut short closes its connection here; one that ended leaves it open
        // for the next.
        curl_multi_remove_handle(multi, easy);
        channel->current = nullptr;
        curl_slist_free_all(headerList);

        answered = attempt.headSent;
        reason = attempt.reason;
        if (reason == AbortReason::None && attempt.pinRejected)
            reason = AbortReason::BadCertificate;
        if (reason == AbortReason::None && running == 0 && result != CURLE_OK) {
            if (result == CURLE_WRITE_ERROR || result == CURLE_ABORTED_BY_CALLBACK) {
                const std::lock_guard lock(shared->mutex);
                reason = shared->stop ? shared->stopReason : AbortReason::SinkFailed;
            } else {
                error = networkErrorOf(result, !proxyName.isEmpty(), answered);
                // A proxy that will not tunnel: the server is out of reach, as with Qt.
                if (!proxyName.isEmpty() && tunnelStatus >= 300) {
                    error = tunnelStatus == 407 ? QNetworkReply::ProxyAuthenticationRequiredError
                                                : QNetworkReply::ProxyConnectionRefusedError;
                }
            }
        }
        if (reason != AbortReason::None || error != QNetworkReply::NoError) {
            finalStatus = attempt.status;
            break;
        }
        if (attempt.route == BodyRoute::Discard) {
            if (!redirectAllowed(url, next, withCredentials, settings.plainHttpAllowed)) {
                reason = AbortReason::RedirectRefused;
                break;
            }
            if (redirects + 1 > kMaxRedirects) {
                error = QNetworkReply::TooManyRedirectsError;
                break;
            }
            url = next;
            continue;
        }
        finalStatus = attempt.status;
        finalHeaders = transferHeaders(attempt.headers);
        keptBody = std::move(attempt.keptBody);
        cutShort = attempt.contentLength && attempt.identityEncoding && attempt.bodyBytes < *attempt.contentLength
            && *attempt.status != 204 && *attempt.status != 304;
        break;
    }

    channelPool().give(channel);

    ContentTransferEnd end;
    end.reason = reason;
    end.error = error;
    end.answered = answered;
    end.cutShort = cutShort;
    end.status = finalStatus;
    end.headers = std::move(finalHeaders);
    end.errorBody = std::move(keptBody);
    host->ended(std::move(end));
}

} // namespace

} // namespace korvane::detail

extern "C" Q_DECL_EXPORT korvane::detail::ContentTransferEngine* korvane_create_content_transfer(
    const korvane::detail::ContentTransferSettings* settings, korvane::detail::ContentTransferHost* host)
{
    return new korvane::detail::CurlContentTransfer(*settings, host);
}
