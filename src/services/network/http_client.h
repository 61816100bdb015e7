#pragma once

#include "core/common/lifetime_guard.h"
#include "services/network/http_error.h"
#include "services/network/http_interceptor.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "services/network/query_params.h"
#include "services/network/tls_pinning_config.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QSslConfiguration>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace korvane {

namespace detail {
class ContentTransfer;
}

struct HttpClientOptions {
    QUrl baseUrl;
    std::chrono::milliseconds connectTimeout { 30'000 };
    std::chrono::milliseconds sendTimeout { 30'000 };
    std::chrono::milliseconds receiveTimeout { 30'000 };
    // Each phase's time-out restarts with activity, so a server that sends a byte now and
    // then would hold a request forever: this bounds the whole of it, for exchanges of JSON
    // (or nothing) each way. Transfers of content set their own, if any: their length has
    // no natural bound.
    std::chrono::milliseconds deadline { 120'000 };
    // Transfers of content have no deadline; this cuts those that crawl instead, so that
    // one does not hold up the work queued behind it. Only while a body moves: the wait
    // for the server's answer keeps the receive time-out.
    TransferRateFloor contentRateFloor { 1024, std::chrono::milliseconds(60'000) };
    // The most a JSON answer (or an error body) may weigh; beyond it the request fails.
    qint64 maxJsonBodyBytes = 32 * 1024 * 1024;
    QList<QPair<QByteArray, QByteArray>> defaultHeaders { { QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json") } };
    // TLS settings of every request (tests trust the loopback certificate with it).
    std::optional<QSslConfiguration> sslConfiguration;
};

// The one HTTP client of the application, over one long-lived QNetworkAccessManager.
// Paths are relative to the base URL; statuses above 399 are errors; every request and
// its outcome go through the interceptors in the order they were added. Errors leave
// send() and its helpers only as Failure values (mapDioExceptionToFailure); interceptors
// that replay use fetch(), which throws HttpClientError instead.
// Content bodies that go to a sink or a file (GET, stream answers) travel on a transfer
// thread of their own rather than through the manager, unless the client was given a
// manager of the caller's. The client must outlive the requests it runs.
class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options);
    // Over a manager of the caller's, whose replies stand in for a transport's quirks.
    HttpClient(HttpClientOptions options, std::unique_ptr<QNetworkAccessManager> manager);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpClientOptions& options() const { return m_options; }
    const QUrl& baseUrl() const { return m_options.baseUrl; }

    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);
    const std::vector<std::shared_ptr<HttpInterceptor>>& interceptors() const { return m_interceptors; }

    // Starts afresh (dropping open connections) and checks the pins on every new
    // connection to the API's origin (the base URL's scheme, host and port).
    void setCertificatePins(TlsPinningConfig pins);

    // Sends the request; throws a Failure subclass on any error.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<HttpResponse> get(QString path, QueryParams query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> head(QString path, QueryParams query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> post(QString path, RequestBody body = {}, QueryParams query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> put(QString path, RequestBody body = {}, QueryParams query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> patch(QString path, RequestBody body = {}, QueryParams query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> del(QString path, RequestBody body = {}, QueryParams query = {}, RequestOptions options = {});

    // Sends the request through the interceptors; throws HttpClientError. For interceptors.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    // The full URL a request goes to: its absolute URL, or the base URL joined with its path,
    // with the query added and dot segments resolved.
    QUrl resolve(const HttpRequest& request) const;

private:
    QCoro::Task<HttpResponse> dispatch(HttpRequest request);
    bool travelsOnTransferThread(const HttpRequest& request) const;
    QCoro::Task<HttpResponse> dispatchContent(HttpRequest request);
    QNetworkReply* start(const HttpRequest& request, QString* error);
    // The proxy the manager takes for `url` (its own, else the application's).
    QNetworkProxy proxyFor(const QUrl& url) const;

    HttpClientOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::vector<std::shared_ptr<HttpInterceptor>> m_interceptors;
    std::shared_ptr<const TlsPinningConfig> m_pins;
    bool m_ownManager = false;
    // The content transfers under way, cancelled when the client goes.
    QList<QPointer<detail::ContentTransfer>> m_transfers;
    LifetimeGuard m_guard;
};

} // namespace korvane
