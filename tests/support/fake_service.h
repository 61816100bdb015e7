#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;

// A scripted HTTP/1.1 service on 127.0.0.1 for tests of remote data sources.
//
//   FakeService service;                                  // or FakeService(FakeService::Tls)
//   QVERIFY(service.start());
//   service.on("GET", "/api/v1/drives/:driveId/items",
//              FakeResponse::data(QJsonArray{...}));
//   service.on("POST", "/api/v1/files/*", [](const RecordedRequest& r) {
//       return FakeResponse::json(201, QJsonObject{{"path", r.params.value("*")}});
//   });
//   service.onSequence("GET", "/api/v1/me",
//                      {FakeResponse::error(401, "expired"), FakeResponse::data(QJsonObject{})});
//   client.setBaseUrl(service.baseUrl());                // "http://127.0.0.1:<port>"
//   ... run the code under test ...
//   QCOMPARE(service.requestsTo("GET", "/api/v1/me").size(), 2);
//   QCOMPARE(service.lastRequest().header("authorization"), "Bearer t2");
//
// Delivery options on a response: withDelay(ms) answers later (timer, no sleeping),
// withChunks(size, intervalMs) streams the body in pieces, chunked() uses
// Transfer-Encoding: chunked, resetAfter(n) closes the socket after n body bytes,
// holdAfter(n) stops after n body bytes until releaseHeld(), closingConnection() answers
// with "Connection: close", endingAtClose() answers as HTTP/1.0 without Content-Length, the
// body ending where the connection closes. FakeResponse::dropConnection() closes without
// any answer.
//
// Server-sent events: a route answering FakeResponse::eventStream() keeps its connection
// open; the test then pushes events:
//   service.on("GET", "/events", FakeResponse::eventStream());
//   ... client connects; waitUntil([&] { return !service.eventStreams().isEmpty(); });
//   service.sendEvent(service.eventStreams().first(), "message", R"({"x":1})");
//   service.closeEventStream(id);
//
// TLS: FakeService(FakeService::Tls) serves a self-signed certificate (CN 127.0.0.1, SAN
// 127.0.0.1 and localhost) made once per process; clients trust it through
// clientSslConfiguration(). Routes are tried newest first, so a test can re-script one.
// Unknown routes answer 404 with {"message": "...", "code": "NOT_FOUND"}.
namespace korvane::test {

struct RecordedRequest {
    QByteArray method; // "GET"
    QByteArray rawPath; // as sent, without the query: "/a%20b/c"
    QString path; // percent-decoded: "/a b/c"
    QByteArray rawQuery; // as sent, without '?'
    QUrlQuery query; // decoded with QUrlQuery
    QHash<QByteArray, QByteArray> headers; // lower-case names; repeated ones joined by ", "
    QByteArray body; // de-chunked when sent chunked
    bool chunkedBody = false; // the client used Transfer-Encoding: chunked
    QHash<QString, QString> params; // ":name" captures (decoded) and "*" for the tail
    int connectionId = 0; // 1-based number of the connection it came on

    QByteArray header(const QByteArray& lowerCaseName) const { return headers.value(lowerCaseName); }
    bool hasHeader(const QByteArray& lowerCaseName) const { return headers.contains(lowerCaseName); }
    QString queryItem(const QString& key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
    // The body parsed as JSON (null when it is not JSON) and as an object.
    QJsonValue json() const;
    QJsonObject jsonObject() const;
};

struct FakeResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers; // sent as given, in order
    QByteArray body;

    int delayMs = 0;
    bool useChunkedEncoding = false;
    int pieceSize = 0; // 0: the body goes in one write
    int pieceIntervalMs = 0;
    std::optional<qint64> resetAfterBytes;
    std::optional<qint64> holdAfterBytes;
    bool closeConnection = false;
    bool bodyEndsAtClose = false;
    bool isEventStream = false;
    bool dropWithoutAnswer = false;
    // A body read from a file as the socket drains, for contents too large to hold.
    QString bodyFilePath;
    qint64 bodyFileOffset = 0;
    qint64 bodyFileLength = 0;

    // Builders.
    static FakeResponse withStatus(int status);
    static FakeResponse json(int status, const QJsonValue& body);
    // {"data": payload}, the service's envelope.
    static FakeResponse data(const QJsonValue& payload, int status = 200);
    // {"data": items, "pagination": {"page", "size", "totalElements", "totalPages"}}.
    static FakeResponse page(const QJsonArray& items, int page, int size, qint64 totalElements);
    // {"message": message, "code": code}; code left out when empty.
    static FakeResponse error(int status, const QString& message, const QString& code = {});
    static FakeResponse raw(int status, const QByteArray& body, const QByteArray& contentType);
    static FakeResponse text(int status, const QString& body);
    static FakeResponse noContent();
    static FakeResponse eventStream();
    static FakeResponse dropConnection();
    // `length` bytes of the file from `offset` on, sent with their Content-Length.
    static FakeResponse fileSlice(int status, const QString& path, qint64 offset, qint64 length);

    // Copies with one option changed.
    FakeResponse withHeader(const QByteArray& name, const QByteArray& value) const; // replaces same name
    FakeResponse addHeader(const QByteArray& name, const QByteArray& value) const; // repeats a name
    FakeResponse withDelay(int ms) const;
    FakeResponse withChunks(int size, int intervalMs = 0) const; // pieces, Content-Length kept
    FakeResponse chunked(int size = 0, int intervalMs = 0) const; // Transfer-Encoding: chunked
    FakeResponse resetAfter(qint64 bodyBytes) const;
    FakeResponse holdAfter(qint64 bodyBytes) const;
    FakeResponse closingConnection() const;
    FakeResponse endingAtClose() const;
};

class FakeService : public QObject {
    Q_OBJECT
public:
    enum Transport { Plain, Tls };
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    explicit FakeService(Transport transport = Plain, QObject* parent = nullptr);
    ~FakeService() override;

    // Listens on 127.0.0.1 with a free port; false when that fails.
    bool start();
    quint16 port() const;
    // The service goes away as a stopped server does: open connections close and new
    // ones are refused, until it listens again on the same port (false when it cannot).
    void stopListening();
    bool listenAgain();
    QUrl baseUrl() const; // "http(s)://127.0.0.1:<port>"
    QUrl url(const QString& pathAndQuery) const; // baseUrl() + "/x?y=1"

    // Method "*" matches any method. Pattern: "/a/:id/b" (":id" matches one segment),
    // "/files/*" (any tail, possibly empty). Matching is on raw segments, so an encoded
    // "%2F" stays inside its segment; captures are decoded.
    void on(const QByteArray& method, const QString& pattern, Handler handler);
    void on(const QByteArray& method, const QString& pattern, const FakeResponse& response);
    // Each matching request takes the next response; the last one repeats.
    void onSequence(const QByteArray& method, const QString& pattern, QList<FakeResponse> responses);
    void clearRoutes();
    // Answers requests that match no route (default: 404 JSON).
    void setFallback(Handler handler);

    const QList<RecordedRequest>& requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& pattern) const;
    RecordedRequest lastRequest() const; // empty when none
    void clearLog();
    // With false, the log keeps requests without their bodies (handlers still get them),
    // so that benchmarks sending gigabytes do not measure the log.
    void setBodiesLogged(bool logged) { m_bodiesLogged = logged; }
    // Every answer waits this long more than its own delay, as a real service takes time
    // to answer (for benchmarks: requests in flight side by side wait side by side).
    void setLatency(int ms) { m_latencyMs = ms; }

    // Requests received whose answer has not begun yet (during requestReceived, the one
    // received is not among them), and the most there were at once: how many requests a
    // client had in flight side by side.
    QList<RecordedRequest> awaitingAnswer() const;
    int mostAwaitingAnswer() const { return m_mostAwaitingAnswer; }

    // Connections accepted so far (a keep-alive connection counts once; a TLS one once its
    // handshake succeeded) and still open.
    int connectionCount() const { return m_connectionCount; }
    int openConnectionCount() const;
    // Called with the 1-based number of each accepted connection.
    void setConnectionHook(std::function<void(int)> hook) { m_connectionHook = std::move(hook); }
    void closeAllConnections();

    // Server-sent events on connections answered with FakeResponse::eventStream().
    QList<int> eventStreams() const; // ids of the open streams, oldest first
    bool sendEvent(int streamId, const QByteArray& event, const QByteArray& data, const QByteArray& id = {});
    bool sendRaw(int streamId, const QByteArray& bytes); // exact bytes, for malformed input
    void broadcastEvent(const QByteArray& event, const QByteArray& data);
    void closeEventStream(int streamId); // ends the body cleanly

    // Resumes every response stopped by holdAfter(); number of responses resumed.
    int releaseHeld();
    int heldCount() const;

    // A name the certificate carries beside 127.0.0.1 and localhost, which no resolver
    // knows: reached through FakeConnectProxy, which takes it for 127.0.0.1. Qt never
    // sends a loopback address or "localhost" through a proxy, so a test of the proxy path
    // needs a name.
    static constexpr const char* kProxiedHostName = "drive.korvane.test";

    // TLS material of the certificate used in Tls mode (also valid in Plain mode).
    static QSslCertificate certificate();
    static QByteArray certificateSha256Hex(); // SHA-256 of the DER, lower-case hex
    static QByteArray certificateSha256Base64(); // SHA-256 of the DER, base64
    static QByteArray publicKeySha256Base64(); // SHA-256 of the SubjectPublicKeyInfo, base64
    static QSslConfiguration clientSslConfiguration(); // trusts the certificate
    // The certificate and its key, for a server of a benchmark's own on the same trust.
    static QSslConfiguration serverSslConfiguration();

Q_SIGNALS:
    void requestReceived(const korvane::test::RecordedRequest& request);
    void connectionAccepted(int connectionId);
    // The connection is gone, closed by either side.
    void connectionClosed(int connectionId);
    void eventStreamOpened(int streamId);
    void responseHeld();

private:
    class Connection;
    struct Route;
    friend class Connection;

    void acceptPending();
    FakeResponse answer(RecordedRequest& request);
    void forget(Connection* connection);
    void noteAwaiting();

    Transport m_transport;
    QTcpServer* m_server = nullptr;
    quint16 m_stoppedPort = 0;
    QList<std::shared_ptr<Route>> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    bool m_bodiesLogged = true;
    int m_latencyMs = 0;
    int m_mostAwaitingAnswer = 0;
    QList<Connection*> m_connections;
    int m_connectionCount = 0;
    std::function<void(int)> m_connectionHook;
};

} // namespace korvane::test

// Usable in QtTest data tables and signal spies.
Q_DECLARE_METATYPE(korvane::test::FakeResponse)
Q_DECLARE_METATYPE(korvane::test::RecordedRequest)
