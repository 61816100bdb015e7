/*
 * Sends HTTP requests through a chain of interceptors and reports what goes wrong as Failure
 * objects. The verb methods build an HttpRequest for send(), which calls fetch() and converts
 * whatever it throws; fetch() resolves the URL and runs the interceptors around dispatch().
 * dispatch() starts a QNetworkReply watched by a ReplyMonitor, or hands a streamed download to
 * dispatchContent(), which uses a ContentTransfer. Both fill an HttpClientError through the same
 * classify helpers, so the interceptors see one form of error. After the wait for the network,
 * both check m_guard before using the client again, since it may have been destroyed meanwhile.
 */
#include "services/network/http_client.h"

#include "services/network/content_transfer.h"
#include "services/network/failure_mapper.h"
#include "services/network/redirect_rule.h"
#include "services/network/reply_monitor.h"
#include "services/network/response_headers.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslSocket>
#include <QNetworkReply>

namespace korvane {

namespace {

using detail::AbortReason;

// Qt's error codes 1-199 and 301-399 are failures of the connection or of the protocol;
// the others come with an HTTP status, which decides.
bool isTransferFailure(QNetworkReply::NetworkError error)
{
    // TimeoutError is 4 and ProtocolFailure 399, so both count as failures of the transfer.
    // ContentNotFoundError is 203 and InternalServerError 401, so neither does, and dispatch()
    // goes by their HTTP status.
    const int code = int(error);
    return (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
}

TransportCause socketCause(const char* text)
{
    return TransportCause { transport_types::socket, QString::fromLatin1(text) };
}

// Classifies a failed transfer without a usable response. Messages never carry the URL.
void classifyTransferFailure(QNetworkReply::NetworkError error, HttpClientError& out)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        out.kind = HttpErrorKind::ConnectionError;
        out.cause = socketCause("Connection refused");
        break;
    case QNetworkReply::HostNotFoundError:
        out.kind = HttpErrorKind::ConnectionError;
        out.cause = socketCause("Failed host lookup");
        break;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    // A proxy that does not answer in time is as out of reach as one that refuses.
    case QNetworkReply::ProxyTimeoutError:
    // The proxy wants credentials the application does not hold: as out of reach as a
    // proxy that refuses.
    case QNetworkReply::ProxyAuthenticationRequiredError:
        out.kind = HttpErrorKind::ConnectionError;
        out.cause = socketCause("Network unreachable");
        break;
    case QNetworkReply::TimeoutError:
        out.kind = HttpErrorKind::ReceiveTimeout;
        out.message = QStringLiteral("Receive timed out");
        break;
    // A connection that closed early is kept apart from one that could not be opened: the kind
    // stays Unknown and the socket cause tells what happened. mapOtherError() looks at that cause
    // before any message.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        out.kind = HttpErrorKind::Unknown;
        out.cause = socketCause("Connection closed by the server");
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        out.kind = HttpErrorKind::Unknown;
        out.cause = socketCause("Connection reset");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        out.kind = HttpErrorKind::Unknown;
        out.cause = TransportCause { transport_types::tlsHandshake, QStringLiteral("Handshake error in client") };
        break;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        out.kind = HttpErrorKind::Unknown;
        out.cause = TransportCause { transport_types::httpProtocol, QStringLiteral("Invalid response from the server") };
        break;
    case QNetworkReply::TooManyRedirectsError:
        out.kind = HttpErrorKind::Unknown;
        out.message = QStringLiteral("Trop de redirections");
        break;
    case QNetworkReply::InsecureRedirectError:
        out.kind = HttpErrorKind::Unknown;
        out.message = QStringLiteral("Redirection non securisee refusee");
        break;
    case QNetworkReply::OperationCanceledError:
        out.kind = HttpErrorKind::Cancelled;
        out.message = QStringLiteral("Request cancelled");
        break;
    default:
        out.kind = HttpErrorKind::Unknown;
        out.message = QStringLiteral("Erreur reseau (%1)").arg(int(error));
        break;
    }
}

// Translates the reason recorded when the transfer was ended on this side. An aborted
// QNetworkReply reports OperationCanceledError whatever led to the abort, so callers consult this
// reason before Qt's error code. None leaves the error as it was.
void classifyAbort(AbortReason reason, HttpClientError& out)
{
    switch (reason) {
    case AbortReason::Cancelled:
        out.kind = HttpErrorKind::Cancelled;
        out.message = QStringLiteral("Request cancelled");
        break;
    case AbortReason::ConnectTimeout:
        out.kind = HttpErrorKind::ConnectionTimeout;
        out.message = QStringLiteral("Connection timed out");
        break;
    case AbortReason::SendTimeout:
        out.kind = HttpErrorKind::SendTimeout;
        out.message = QStringLiteral("Send timed out");
        break;
    case AbortReason::ReceiveTimeout:
        out.kind = HttpErrorKind::ReceiveTimeout;
        out.message = QStringLiteral("Receive timed out");
        break;
    case AbortReason::BadCertificate:
        out.kind = HttpErrorKind::BadCertificate;
        out.message = QStringLiteral("The server certificate matches no pin");
        break;
    case AbortReason::RedirectRefused:
        out.kind = HttpErrorKind::Unknown;
        out.message = QStringLiteral("Redirection refusee vers un autre serveur");
        break;
    case AbortReason::SinkFailed:
        out.kind = HttpErrorKind::Unknown;
        out.message = QStringLiteral("Ecriture de la reponse impossible");
        break;
    // Shares its kind with the receive time-out, so mapDioExceptionToFailure() turns it into a
    // NetworkFailure as well.
    case AbortReason::DeadlineExceeded:
        out.kind = HttpErrorKind::ReceiveTimeout;
        out.message = QStringLiteral("Request deadline exceeded");
        break;
    case AbortReason::SendTooSlow:
    case AbortReason::ReceiveTooSlow:
        // A time-out as far as every caller's retry rule goes: the transfer may well pass
        // on another connection.
        out.kind = reason == AbortReason::SendTooSlow ? HttpErrorKind::SendTimeout : HttpErrorKind::ReceiveTimeout;
        out.message = QStringLiteral("Transfert trop lent, nouvel essai");
        // Makes mapDioExceptionToFailure() keep the message set here; without the flag the general
        // time-out text would replace it.
        out.belowMinimumRate = true;
        break;
    case AbortReason::ResponseTooLarge:
        out.kind = HttpErrorKind::Unknown;
        out.message = QStringLiteral("Reponse du serveur trop volumineuse");
        out.responseTooLarge = true;
        break;
    case AbortReason::None:
        break;
    }
}

QByteArray jsonBytes(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A bare value: serialise it inside an array and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // Example: the string ab is wrapped as ["ab"], 6 bytes long; taking 4 bytes from position 1
    // leaves "ab" with its quotes, which is the JSON form of the value.
    return wrapped.mid(1, wrapped.size() - 2);
}

bool hasLineBreak(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// An exchange with the API: nothing but JSON (or nothing) either way. Transfers of
// content have no natural bound on their length, so the client's deadline skips them.
bool isApiExchange(const HttpRequest& request)
{
    // Raw bytes, streams and multipart forms count as content whatever the response type, so a
    // file upload answered in JSON is not an API exchange.
    const auto& content = request.body.content();
    const bool smallBody
        = std::holds_alternative<RequestBody::Empty>(content) || std::holds_alternative<RequestBody::Json>(content);
    return smallBody && request.options.responseType == ResponseType::Json;
}

// Plain HTTP is spoken only by a client configured for it: one whose base URL is itself in
// plain HTTP (development and tests; the configure step refuses it for a deployable build).
bool plainHttpConfigured(const HttpClientOptions& options)
{
    return options.baseUrl.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

// Starts an error with the method and the final URL; the kind, cause and message are left to the
// classify helpers or the caller.
HttpClientError errorFor(const HttpRequest& request)
{
    HttpClientError error;
    error.method = request.method;
    error.url = request.url;
    return error;
}

} // namespace

HttpClient::HttpClient(HttpClientOptions options)
    : HttpClient(std::move(options), std::make_unique<QNetworkAccessManager>())
{
    // Read by travelsOnTransferThread(): downloads leave the QNetworkAccessManager only when the
    // client made that manager itself. With a manager passed in, requests go through it.
    m_ownManager = true;
}

HttpClient::HttpClient(HttpClientOptions options, std::unique_ptr<QNetworkAccessManager> manager)
    : m_options(std::move(options))
    , m_manager(std::move(manager))
{
    // Replies must outlive their finished signal, because dispatch() reads the status, headers and
    // body after its co_await and then schedules the deletion itself.
    m_manager->setAutoDeleteReplies(false);
    // Under this policy Qt announces a redirect and follows it only once redirectAllowed() is
    // emitted on the reply, which leaves room to check the target first. start() sets the policy
    // again for each request.
    m_manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

HttpClient::~HttpClient()
{
    // Entries are QPointers, so a transfer that has already been deleted reads as null and is
    // skipped. The coroutine that waits for a transfer owns it; the list exists only for this
    // cancellation.
    for (const QPointer<detail::ContentTransfer>& transfer : std::as_const(m_transfers)) {
        if (transfer)
            transfer->cancel();
    }
}

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

void HttpClient::setCertificatePins(TlsPinningConfig pins)
{
    // Replaces the pointer, not the object behind it: a transfer already running keeps the set of
    // pins it was started with.
    m_pins = std::make_shared<const TlsPinningConfig>(std::move(pins));
    // Connections still open were accepted under the earlier pins. Without this call later
    // requests could reuse them and skip a new handshake.
    m_manager->clearConnectionCache();
}

// An absolute address is used as it stands. Anything else is appended to the base URL's path
// instead of being resolved against it like a relative link, so a leading slash does not drop the
// base path: base path /v1/ with either users or /users gives /v1/users.
QUrl HttpClient::resolve(const HttpRequest& request) const
{
    QUrl url;
    QString givenQuery;
    const QUrl asGiven(request.path, QUrl::StrictMode);
    if (asGiven.isValid() && !asGiven.isRelative()) {
        url = asGiven;
        givenQuery = url.query(QUrl::FullyEncoded);
    } else {
        QString path = request.path;
        // The query is cut off before setPath(), which would encode the question mark as %3F and
        // make it part of the path.
        const qsizetype mark = path.indexOf(QLatin1Char('?'));
        if (mark >= 0) {
            givenQuery = path.mid(mark + 1);
            path.truncate(mark);
        }
        url = m_options.baseUrl;
        QString basePath = url.path(QUrl::FullyEncoded);
        while (basePath.endsWith(QLatin1Char('/')))
            basePath.chop(1);
        if (!path.startsWith(QLatin1Char('/')))
            path.prepend(QLatin1Char('/'));
        url.setPath(basePath + path, QUrl::TolerantMode);
    }
    // A query written in the path and the separate parameters are both kept, path first: page=2
    // and sort=name give page=2&sort=name.
    QStringList parts;
    if (!givenQuery.isEmpty())
        parts.append(givenQuery);
    if (!request.query.isEmpty())
        parts.append(QString::fromLatin1(request.query.encoded()));
    // A null string removes the query altogether, including one left over from the base URL; an
    // empty string that is not null would leave a bare question mark at the end.
    url.setQuery(parts.isEmpty() ? QString() : parts.join(QLatin1Char('&')), QUrl::TolerantMode);
    // Dot segments are folded here, so /v1/a/../users becomes /v1/users before the interceptors
    // see the URL.
    return url.adjusted(QUrl::NormalizePathSegments);
}

// Errors change type here: fetch() and the interceptors work with HttpClientError, while callers
// of send() and the verb methods receive Failure subclasses. Exceptions of other types, for
// instance from an interceptor, are converted too.
QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    std::exception_ptr error;
    try {
        HttpResponse response = co_await fetch(std::move(request));
        co_return response;
    } catch (...) {
        error = std::current_exception();
    }
    rethrowAsFailure(error);
}

// Not a coroutine itself: the arguments are moved into the request, which send() takes by value,
// so the task holds no reference to the parameters of this call. The other verb methods work the
// same way.
QCoro::Task<HttpResponse> HttpClient::get(QString path, QueryParams query, RequestOptions options)
{
    return send(HttpRequest { QByteArrayLiteral("GET"), std::move(path), std::move(query), {}, std::move(options), {}, {} });
}

QCoro::Task<HttpResponse> HttpClient::head(QString path, QueryParams query, RequestOptions options)
{
    return send(HttpRequest { QByteArrayLiteral("HEAD"), std::move(path), std::move(query), {}, std::move(options), {}, {} });
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, RequestBody body, QueryParams query, RequestOptions options)
{
    return send(HttpRequest { QByteArrayLiteral("POST"), std::move(path), std::move(query), std::move(body),
                              std::move(options), {}, {} });
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, RequestBody body, QueryParams query, RequestOptions options)
{
    return send(HttpRequest { QByteArrayLiteral("PUT"), std::move(path), std::move(query), std::move(body),
                              std::move(options), {}, {} });
}

QCoro::Task<HttpResponse> HttpClient::patch(QString path, RequestBody body, QueryParams query, RequestOptions options)
{
    return send(HttpRequest { QByteArrayLiteral("PATCH"), std::move(path), std::move(query), std::move(body),
                              std::move(options), {}, {} });
}

QCoro::Task<HttpResponse> HttpClient::del(QString path, RequestBody body, QueryParams query, RequestOptions options)
{
    return send(HttpRequest { QByteArrayLiteral("DELETE"), std::move(path), std::move(query), std::move(body),
                              std::move(options), {}, {} });
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request)
{
    // Later comparisons with GET, HEAD and DELETE are exact, so a method given in lower case would
    // otherwise take the wrong branch.
    request.method = request.method.toUpper();
    request.baseUrl = m_options.baseUrl;
    // Resolved once, before the interceptors run. An interceptor that wants another address must
    // change url, because a changed path or query is not resolved again.
    request.url = resolve(request);
    // A copy: the chain stays whole even if interceptors are added meanwhile.
    const std::vector<std::shared_ptr<HttpInterceptor>> chain = m_interceptors;
    // An exception thrown by onRequest() leaves fetch() at once: the try block below covers
    // dispatch() only, so no onError() hook sees it.
    for (const auto& interceptor : chain) {
        HttpRequest next = co_await interceptor->onRequest(std::move(request));
        request = std::move(next);
    }

    // The result of dispatch() is stored first because co_await is not allowed inside a catch
    // handler, and the error hooks have to be awaited.
    std::optional<HttpClientError> error;
    std::optional<HttpResponse> response;
    try {
        HttpResponse received = co_await dispatch(request);
        response.emplace(std::move(received));
    } catch (const HttpClientError& e) {
        error.emplace(e);
    }

    if (error) {
        // Each hook receives the error left by the one before it. The first to return a response
        // ends the loop, and that response goes to the caller without passing through this chain's
        // onResponse() hooks.
        for (const auto& interceptor : chain) {
            ErrorOutcome outcome = co_await interceptor->onError(std::move(*error), request);
            if (auto* resolved = std::get_if<HttpResponse>(&outcome))
                co_return std::move(*resolved);
            error.emplace(std::get<HttpClientError>(std::move(outcome)));
        }
        throw *error;
    }
    // Runs in the order of registration, as onRequest() does, not in reverse as nested middleware
    // would.
    for (const auto& interceptor : chain) {
        HttpResponse next = co_await interceptor->onResponse(std::move(*response));
        response.emplace(std::move(next));
    }
    co_return std::move(*response);
}

// Builds the Qt request with its body and starts it. Null means nothing was sent, and dispatch()
// then uses *error as the message. A returned reply has to be deleted by the caller, since
// automatic deletion is off.
QNetworkReply* HttpClient::start(const HttpRequest& request, QString* error)
{
    QNetworkRequest qrequest(request.url);
    // Manual means the manager's cookie jar takes no part: stored cookies are not added to the
    // request, and cookies in the response are not saved.
    qrequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    qrequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        request.options.followRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                        : QNetworkRequest::ManualRedirectPolicy);
    if (m_options.sslConfiguration)
        qrequest.setSslConfiguration(*m_options.sslConfiguration);
    if (request.options.onSendProgress) // otherwise Qt reports upload progress at most every 100 ms
        qrequest.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
    // Defaults are set first and the request's own headers last. setRawHeader() replaces an
    // earlier value of the same name, so a request can override User-Agent or the Content-Type
    // chosen from its body.
    for (const auto& [name, value] : m_options.defaultHeaders)
        qrequest.setRawHeader(name, value);

    const auto& content = request.body.content();
    QByteArray bytes;
    QIODevice* device = nullptr;
    QHttpMultiPart* multiPart = nullptr;
    std::unique_ptr<QIODevice> ownedDevice;
    if (const auto* json = std::get_if<RequestBody::Json>(&content)) {
        bytes = jsonBytes(json->value);
        qrequest.setRawHeader("Content-Type", "application/json");
    } else if (const auto* raw = std::get_if<RequestBody::Bytes>(&content)) {
        bytes = raw->data;
        if (!raw->contentType.isEmpty())
            qrequest.setRawHeader("Content-Type", raw->contentType);
    } else if (const auto* stream = std::get_if<RequestBody::Stream>(&content)) {
        // A device from open() belongs to this request and is tied to the reply below. Without
        // open() the device is only borrowed, and its owner must keep it alive until the reply has
        // finished.
        if (stream->open) {
            ownedDevice = stream->open();
            device = ownedDevice.get();
        } else {
            device = stream->device;
        }
        if (!device || !device->isReadable()) {
            *error = QStringLiteral("Flux de la requete illisible");
            return nullptr;
        }
        if (stream->size)
            qrequest.setHeader(QNetworkRequest::ContentLengthHeader, *stream->size);
        if (!stream->contentType.isEmpty())
            qrequest.setRawHeader("Content-Type", stream->contentType);
    } else if (const auto* form = std::get_if<MultipartForm>(&content)) {
        multiPart = form->build(error);
        if (!multiPart)
            return nullptr;
    }
    for (const auto& [name, value] : request.options.headers) {
        // A line break would end the header and start one of the sender's choosing.
        if (hasLineBreak(name) || hasLineBreak(value) || name.isEmpty()) {
            *error = QStringLiteral("En-tete de requete invalide");
            return nullptr;
        }
        qrequest.setRawHeader(name, value);
    }

    QNetworkReply* reply = nullptr;
    if (multiPart) {
        reply = m_manager->sendCustomRequest(qrequest, request.method, multiPart);
        // Qt reads the parts while it uploads, so the form must live as long as the reply; as its
        // child it is deleted with it. The opened device below is handled the same way.
        multiPart->setParent(reply);
    } else if (device) {
        reply = m_manager->sendCustomRequest(qrequest, request.method, device);
        if (ownedDevice)
            ownedDevice.release()->setParent(reply);
    } else if (request.body.isEmpty() && request.method == "GET") {
        reply = m_manager->get(qrequest);
    } else if (request.body.isEmpty() && (request.method == "HEAD" || request.method == "DELETE")) {
        reply = m_manager->sendCustomRequest(qrequest, request.method);
    } else {
        // Takes JSON and raw bytes, and also a POST, PUT or PATCH without a body, which is sent
        // with empty data.
        reply = m_manager->sendCustomRequest(qrequest, request.method, bytes);
    }
    return reply;
}

bool HttpClient::travelsOnTransferThread(const HttpRequest& request) const
{
    const RequestOptions& options = request.options;
    // Only a GET without a body whose response is streamed to a sink or a file qualifies. A
    // streamed response with neither destination stays on the QNetworkReply path.
    return m_ownManager && request.method == "GET" && request.body.isEmpty()
        && options.responseType == ResponseType::Stream && (options.responseSink || !options.saveToFile.isEmpty());
}

QCoro::Task<HttpResponse> HttpClient::dispatchContent(HttpRequest request)
{
    HttpClientError failure = errorFor(request);
    // Refers into the request, which lives in the coroutine's frame because it is taken by value.
    // The request may therefore be moved only at the very end, after the last use of options; the
    // same holds in dispatch().
    const RequestOptions& options = request.options;
    if (options.cancelToken && options.cancelToken->isCancelled()) {
        classifyAbort(AbortReason::Cancelled, failure);
        throw failure;
    }
    const bool plainHttpAllowed = plainHttpConfigured(m_options);
    if (!detail::transferSchemeAllowed(request.url, plainHttpAllowed)) {
        failure.kind = HttpErrorKind::Unknown;
        failure.message = QStringLiteral("Adresse de transfert refusee (HTTPS attendu)");
        throw failure;
    }
    detail::ContentTransferSettings settings;
    settings.url = request.url;
    settings.plainHttpAllowed = plainHttpAllowed;
    for (const auto& [name, value] : m_options.defaultHeaders) {
        // The settings hold a plain list, which would keep both entries, whereas setRawHeader() in
        // start() replaces. A default is therefore left out when the request has that header.
        if (!options.header(name))
            settings.headers.append({ name, value });
    }
    for (const auto& [name, value] : options.headers) {
        // A line break would end the header and start one of the sender's choosing.
        if (hasLineBreak(name) || hasLineBreak(value) || name.isEmpty()) {
            failure.kind = HttpErrorKind::Unknown;
            failure.message = QStringLiteral("En-tete de requete invalide");
            throw failure;
        }
        settings.headers.append({ name, value });
    }
    settings.connectTimeout = options.connectTimeout.value_or(m_options.connectTimeout);
    settings.receiveTimeout = options.receiveTimeout.value_or(m_options.receiveTimeout);
    settings.deadline = options.deadline.value_or(std::chrono::milliseconds(0));
    settings.minimumRate = options.minimumRate.value_or(m_options.contentRateFloor);
    settings.maxErrorBodyBytes = m_options.maxJsonBodyBytes;
    settings.followRedirects = options.followRedirects;
    if (m_options.sslConfiguration) {
        // Given in full (Qt's list holds the system's too), so that both trust the same.
        for (const QSslCertificate& certificate : m_options.sslConfiguration->caCertificates())
            settings.extraCaPem += certificate.toPem();
        // Every mode other than VerifyNone turns verification on, QueryPeer included.
        settings.verifyPeer = m_options.sslConfiguration->peerVerifyMode() != QSslSocket::VerifyNone;
    }
    // The transfer is not given the manager, so the proxy the manager would use has to be worked
    // out and passed along.
    settings.proxy = proxyFor(request.url);

    auto transfer = std::make_unique<detail::ContentTransfer>(std::move(settings), options, m_pins, m_options.baseUrl);
    if (!transfer->start()) {
        // A broken installation: said as such, like any transfer that cannot happen.
        failure.kind = HttpErrorKind::Unknown;
        failure.message = QStringLiteral("Le transfert des fichiers n'est pas disponible dans cette installation.");
        throw failure;
    }
    // Pointers to deleted transfers have become null; dropping them here keeps the list from
    // growing with each download.
    m_transfers.removeAll(nullptr);
    m_transfers.append(transfer.get());
    // Taken before the coroutine suspends. If the client is destroyed during the wait, no member
    // may be used afterwards, and the request ends as cancelled.
    const LifetimeGuard::Watch alive = m_guard.watch();
    co_await qCoro(transfer.get(), &detail::ContentTransfer::done);
    if (!alive) {
        classifyAbort(AbortReason::Cancelled, failure);
        throw failure;
    }
    const detail::ContentTransferOutcome& outcome = transfer->outcome();
    // A status alone does not make a response, since the transfer may have been stopped or broken
    // off after the headers. When neither a reason nor an error explains a missing status, it is
    // classed as a protocol failure.
    if (outcome.reason != AbortReason::None || outcome.error != QNetworkReply::NoError || !outcome.status) {
        // From here on each path calls finishDelivery() exactly once, with true only after the
        // status has been accepted.
        transfer->finishDelivery(false);
        if (outcome.reason != AbortReason::None)
            classifyAbort(outcome.reason, failure);
        else
            classifyTransferFailure(outcome.error != QNetworkReply::NoError ? outcome.error
                                                                             : QNetworkReply::ProtocolFailure,
                failure);
        if (outcome.status)
            failure.status = 0; // the response did not arrive whole: no response to speak of
        throw failure;
    }
    const int status = *outcome.status;
    if (status > 399) {
        transfer->finishDelivery(false);
        failure.kind = HttpErrorKind::BadResponse;
        failure.status = status;
        failure.headers = outcome.headers;
        failure.body = outcome.errorBody;
        throw failure;
    }
    // A good status is not yet a success: finishing the delivery can still fail, and that is
    // reported as a write error, not as a network error.
    if (!transfer->finishDelivery(true)) {
        classifyAbort(AbortReason::SinkFailed, failure);
        throw failure;
    }
    // Checked once the delivery is finished, in the same order as in dispatch(). The caller gets a
    // closed connection instead of a short body that looks complete.
    if (outcome.cutShort) {
        classifyTransferFailure(QNetworkReply::RemoteHostClosedError, failure);
        failure.status = 0;
        throw failure;
    }
    HttpResponse response;
    response.status = status;
    response.headers = outcome.headers;
    // Despite its name, errorBody also supplies the body of a successful response that was not
    // delivered to a sink or file.
    if (!outcome.delivered)
        response.body = outcome.errorBody;
    response.request = std::move(request);
    co_return response;
}

// DefaultProxy means the manager has no proxy of its own. Its factory is then asked, or the
// application-wide one when it has no factory. Only the first proxy in the answer is used, and an
// empty answer means a direct connection.
QNetworkProxy HttpClient::proxyFor(const QUrl& url) const
{
    QNetworkProxy proxy = m_manager->proxy();
    if (proxy.type() == QNetworkProxy::DefaultProxy) {
        const QList<QNetworkProxy> proxies = m_manager->proxyFactory()
            ? m_manager->proxyFactory()->queryProxy(QNetworkProxyQuery(url))
            : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
        proxy = proxies.value(0, QNetworkProxy(QNetworkProxy::NoProxy));
    }
    return proxy;
}

QCoro::Task<HttpResponse> HttpClient::dispatch(HttpRequest request)
{
    if (travelsOnTransferThread(request)) {
        QCoro::Task<HttpResponse> content = dispatchContent(std::move(request));
        HttpResponse response = co_await std::move(content);
        co_return response;
    }
    HttpClientError failure = errorFor(request);
    const RequestOptions& options = request.options;
    if (options.cancelToken && options.cancelToken->isCancelled()) {
        classifyAbort(AbortReason::Cancelled, failure);
        throw failure;
    }
    QString startError;
    QNetworkReply* reply = start(request, &startError);
    if (!reply) {
        failure.kind = HttpErrorKind::Unknown;
        failure.message = startError;
        throw failure;
    }
    detail::MonitorSettings settings;
    settings.connectTimeout = options.connectTimeout.value_or(m_options.connectTimeout);
    settings.sendTimeout = options.sendTimeout.value_or(m_options.sendTimeout);
    settings.receiveTimeout = options.receiveTimeout.value_or(m_options.receiveTimeout);
    // A deadline given with the request wins. Otherwise an API exchange gets the client's deadline
    // and a default-built rate floor, while content gets a zero deadline and the client's
    // contentRateFloor. A multipart upload, for example, is held to a rate and not to a total
    // time.
    settings.deadline
        = options.deadline.value_or(isApiExchange(request) ? m_options.deadline : std::chrono::milliseconds(0));
    settings.minimumRate = options.minimumRate.value_or(
        isApiExchange(request) ? TransferRateFloor {} : m_options.contentRateFloor);
    // A limit given with the request comes first, then the JSON limit for responses that are
    // parsed from memory; for other types the settings keep their default. Error bodies take the
    // JSON limit whatever the response type, as they are read whole.
    if (options.maxResponseBytes)
        settings.maxSuccessBodyBytes = options.maxResponseBytes;
    else if (options.responseType == ResponseType::Json)
        settings.maxSuccessBodyBytes = m_options.maxJsonBodyBytes;
    settings.maxErrorBodyBytes = m_options.maxJsonBodyBytes;
    settings.hasBody = !request.body.isEmpty();
    // A response to HEAD has no body even when its Content-Length announces one, so the missing
    // bytes must not be taken for a cut.
    settings.expectsBody = request.method != "HEAD";
    settings.pins = m_pins;
    settings.pinnedOrigin = m_options.baseUrl;
    settings.plainHttpAllowed = plainHttpConfigured(m_options);
    // Created without returning to the event loop since start(), so the reply is watched from the
    // beginning.
    auto* monitor = new detail::ReplyMonitor(reply, options, std::move(settings));

    const LifetimeGuard::Watch alive = m_guard.watch();
    co_await reply;
    // The reply may have gone together with the client's manager, so neither it nor the monitor is
    // touched on this path.
    if (!alive) {
        classifyAbort(AbortReason::Cancelled, failure);
        throw failure;
    }
    reply->deleteLater(); // after this coroutine is done with it; the monitor goes with it

    QNetworkReply::NetworkError networkError = reply->error();
    // Qt reports a proxy that is down or will not tunnel as an unknown network error
    // before any TLS session with the server: the server is out of reach, as the content
    // transfer says for the same proxy.
    if (networkError == QNetworkReply::UnknownNetworkError && !monitor->reachedServer()
        && proxyFor(reply->url()).type() != QNetworkProxy::NoProxy)
        networkError = QNetworkReply::ProxyConnectionRefusedError;
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const AbortReason reason = monitor->reason();
    // Qt reports a 400 answer as an invalid-operation protocol error; it is an answer
    // like any other error status, not a broken transport.
    const bool answeredBadRequest = statusAttribute.isValid() && statusAttribute.toInt() == 400
        && networkError == QNetworkReply::ProtocolInvalidOperationError;
    // The recorded reason is looked at first, then a broken transport, then a reply that ended
    // without a status. A 404 passes this test, since its Qt error lies outside the transfer
    // ranges, and is handled as a status below.
    if (reason != AbortReason::None || (isTransferFailure(networkError) && !answeredBadRequest)
        || !statusAttribute.isValid()) {
        monitor->finishDelivery(false);
        if (reason != AbortReason::None)
            classifyAbort(reason, failure);
        else
            classifyTransferFailure(networkError, failure);
        if (statusAttribute.isValid())
            failure.status = 0; // the response did not arrive whole: no response to speak of
        throw failure;
    }

    const int status = statusAttribute.toInt();
    // Statuses up to 399 count as responses: with followRedirects off, a 302 reaches the caller as
    // an HttpResponse and not as an error.
    if (status > 399) {
        monitor->finishDelivery(false);
        failure.kind = HttpErrorKind::BadResponse;
        failure.status = status;
        failure.headers = detail::responseHeadersOf(*reply);
        failure.body = reply->readAll();
        throw failure;
    }

    HttpResponse response;
    response.status = status;
    response.headers = detail::responseHeadersOf(*reply);
    if (!monitor->finishDelivery(true)) {
        classifyAbort(AbortReason::SinkFailed, failure);
        throw failure;
    }
    // Qt may end a reply whose connection closed mid-body as if the body were whole; taken
    // for a success, the short body would be saved as the file or resumed from the wrong
    // offset. It is the cut it is.
    if (monitor->bodyCutShort()) {
        classifyTransferFailure(QNetworkReply::RemoteHostClosedError, failure);
        failure.status = 0;
        throw failure;
    }
    // Valid only after finishDelivery(): once the body has gone to its destination, response.body
    // stays empty.
    if (!monitor->delivered())
        response.body = reply->readAll();
    // A body that is empty or only white space, as with a 204, is a success whose data is left
    // unset; parsing it would fail.
    if (options.responseType == ResponseType::Json && !response.body.trimmed().isEmpty()) {
        QJsonParseError parseError {};
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
        // A page from a captive portal or a body cut short is not an answer of the API:
        // taken as "no data", it would read as an empty list.
        if (parseError.error != QJsonParseError::NoError || (!document.isObject() && !document.isArray())) {
            failure.kind = HttpErrorKind::Unknown;
            // The status is kept, unlike for a broken transfer, because the response did arrive.
            // The kind Unknown still sends the error to mapOtherError(), so a 200 with unreadable
            // JSON is not mapped by its status.
            failure.status = status;
            failure.headers = response.headers;
            failure.message = QStringLiteral("Réponse illisible du serveur (JSON attendu)");
            throw failure;
        }
        if (document.isObject())
            response.data = document.object();
        else
            response.data = document.array();
    }
    response.request = std::move(request);
    co_return response;
}

} // namespace korvane
