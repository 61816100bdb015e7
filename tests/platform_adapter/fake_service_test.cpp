/*
 * Tests the fake HTTP service that other tests depend on, by sending it real requests over local
 * sockets. Most tests start a service on its own port, register routes, send requests through a
 * QNetworkAccessManager and compare both the reply and what the service recorded. finish() turns
 * an asynchronous reply into a plain value by running the event loop until it ends. Client and
 * service share that loop, so a test has to wait through waitUntil() or finish() for either side
 * to make progress.
 */
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using korvane::test::FakeResponse;
using korvane::test::FakeService;
using korvane::test::RecordedRequest;
using korvane::test::waitUntil;

namespace {

// What is left of a reply once the reply object has been handed back for deletion. A status of 0
// means no HTTP status line was received, as when the connection drops.
struct Finished {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

// Waits up to ten seconds for the reply, gathers its body and schedules its deletion, so the
// caller must not use the pointer after later event processing. On a timeout it only warns and
// returns what has arrived so far.
Finished finish(QNetworkReply* reply)
{
    QByteArray body;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&body, reply] { body += reply->readAll(); });
    if (!waitUntil([reply] { return reply->isFinished(); }, 10000))
        qWarning("reply did not finish");
    // Picks up bytes that no readyRead signal announced here, such as those of a reply that had
    // already finished before this function was called.
    body += reply->readAll();
    Finished result { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(), body };
    reply->deleteLater();
    return result;
}

} // namespace

class FakeServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordsRequestAndCapturesRouteParameters()
    {
        FakeService service;
        QVERIFY(service.start());
        // The handler echoes the captured parameters, so the reply shows what the route matched:
        // ":driveId" takes one segment and "*" takes the rest of the path.
        service.on("GET", "/api/v1/drives/:driveId/items/*", [](const RecordedRequest& request) {
            return FakeResponse::data(
                QJsonObject { { "drive", request.params.value("driveId") }, { "rest", request.params.value("*") } });
        });
        QNetworkAccessManager manager;
        // Escapes are decoded after matching: "d%201" is captured as "d 1" and "a%2Fb/c" as
        // "a/b/c".
        QNetworkRequest request(service.url("/api/v1/drives/d%201/items/a%2Fb/c?page=2&q=x%20y"));
        request.setRawHeader("X-Device-Id", "dev-1");
        const Finished reply = finish(manager.get(request));

        QCOMPARE(reply.status, 200);
        // FakeResponse::data() wraps the given object under a "data" key, which has to be
        // unwrapped first.
        QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("data").toObject(),
            (QJsonObject { { "drive", "d 1" }, { "rest", "a/b/c" } }));
        const RecordedRequest recorded = service.lastRequest();
        QCOMPARE(recorded.method, QByteArray("GET"));
        // rawPath keeps the escapes and leaves out the query, while path holds the decoded form,
        // in which an encoded slash looks like a separator.
        QCOMPARE(recorded.rawPath, QByteArray("/api/v1/drives/d%201/items/a%2Fb/c"));
        QCOMPARE(recorded.path, QString("/api/v1/drives/d 1/items/a/b/c"));
        QCOMPARE(recorded.queryItem("page"), QString("2"));
        QCOMPARE(recorded.queryItem("q"), QString("x y"));
        QCOMPARE(recorded.header("x-device-id"), QByteArray("dev-1"));
        // The lookup uses ":id" where the route was registered with ":driveId": parameter names
        // play no part in finding requests.
        QCOMPARE(service.requestsTo("GET", "/api/v1/drives/:id/items/*").size(), 1);

        // An encoded slash stays inside its segment, so it does not match a two-segment route.
        service.on("GET", "/one/:a/:b", FakeResponse::noContent());
        QCOMPARE(finish(manager.get(QNetworkRequest(service.url("/one/x%2Fy")))).status, 404);
    }

    void unknownRouteAnswers404Json()
    {
        FakeService service;
        QVERIFY(service.start());
        QNetworkAccessManager manager;
        QNetworkRequest request(service.url("/nowhere"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const Finished reply = finish(manager.post(request, QByteArray("{}")));
        QCOMPARE(reply.status, 404);
        QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("code").toString(), QString("NOT_FOUND"));
        // A request that matches no route is still recorded, body included.
        QCOMPARE(service.lastRequest().body, QByteArray("{}"));
    }

    void tlsRequestTrustsGeneratedCertificate()
    {
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        service.on("GET", "/secure", FakeResponse::text(200, "ok"));
        {
            QNetworkAccessManager defaults; // a manager keeps the TLS settings of its open connections
            QNetworkRequest untrusted(service.url("/secure"));
            // The default configuration does not know the generated certificate, so the handshake
            // fails before any HTTP is exchanged.
            QCOMPARE(finish(defaults.get(untrusted)).error, QNetworkReply::SslHandshakeFailedError);
        }
        QNetworkAccessManager manager;

        QNetworkRequest trusted(service.url("/secure"));
        trusted.setSslConfiguration(FakeService::clientSslConfiguration());
        QNetworkReply* reply = manager.get(trusted);
        QSslCertificate peer;
        // Reads the peer certificate when the handshake completes, while the reply still exists;
        // finish() gives the reply up for deletion.
        connect(reply, &QNetworkReply::encrypted, this,
            [&peer, reply] { peer = reply->sslConfiguration().peerCertificate(); });
        const Finished result = finish(reply);
        QCOMPARE(result.error, QNetworkReply::NoError);
        QCOMPARE(result.body, QByteArray("ok"));
        QCOMPARE(peer, FakeService::certificate());
        QCOMPARE(FakeService::certificateSha256Hex(), peer.digest(QCryptographicHash::Sha256).toHex());
        // A SHA-256 digest is 32 bytes long, so this checks that the value is valid Base64 of a
        // digest rather than of its hex text.
        QCOMPARE(QByteArray::fromBase64(FakeService::publicKeySha256Base64()).size(), 32);

        // localhost is in the certificate too.
        QUrl byName = service.url("/secure");
        // Only the host changes; the port and path stay. A certificate that did not cover this
        // name would fail with a host name mismatch.
        byName.setHost("localhost");
        QNetworkRequest named(byName);
        named.setSslConfiguration(FakeService::clientSslConfiguration());
        QCOMPARE(finish(manager.get(named)).error, QNetworkReply::NoError);
    }

    void sequenceAnswersInOrderAndRepeatsTheLast()
    {
        FakeService service;
        QVERIFY(service.start());
        service.onSequence("GET", "/me",
            { FakeResponse::error(401, "expired"), FakeResponse::error(503, "busy"),
                FakeResponse::data(QJsonObject { { "id", 1 } }) });
        QNetworkAccessManager manager;
        QList<int> statuses;
        // Four requests for three prepared answers: the fourth gets the last one again, giving
        // 401, 503, 200, 200.
        for (int i = 0; i < 4; ++i)
            statuses.append(finish(manager.get(QNetworkRequest(service.url("/me")))).status);
        QCOMPARE(statuses, (QList<int> { 401, 503, 200, 200 }));
        // Keep-alive: every request came on the one connection.
        QCOMPARE(service.connectionCount(), 1);
    }

    // The network access manager never sends chunked bodies, so a raw socket does.
    void chunkedRequestFromRawSocketAndPipelining()
    {
        FakeService service;
        QVERIFY(service.start());
        service.on("POST", "/echo",
            [](const RecordedRequest& request) { return FakeResponse::raw(200, request.body, "text/plain"); });
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, service.port());
        QVERIFY(socket.waitForConnected(5000));
        // The first chunk carries an extension after its size, ";ext=1", which must be skipped and
        // not taken as content.
        socket.write("POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhello\r\n");
        socket.flush();
        // Ends the first request with a six-byte chunk, the zero chunk and a trailer, then sends a
        // second request in the same write. The parser has to stop exactly after the trailer, or
        // the start of the next request is lost.
        socket.write("6\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n"
                     "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
        QByteArray received;
        QVERIFY(waitUntil([&] {
            received += socket.readAll();
            // Two status lines and the final "abc" mean both answers are complete; reads may split
            // the stream at any point, so the text is collected until then.
            return received.count("HTTP/1.1 200") == 2 && received.endsWith("abc");
        }));
        QVERIFY(received.contains("hello world"));
        QCOMPARE(service.requests().size(), 2);
        QCOMPARE(service.requests().at(0).body, QByteArray("hello world"));
    }

    void streamedBodiesArriveWhole_data()
    {
        QTest::addColumn<FakeResponse>("response");
        // 5004 bytes, a multiple of neither 700 nor 999, with an ending that differs from the
        // filler so that a lost or misplaced tail shows up.
        const FakeResponse base = FakeResponse::raw(200, QByteArray(5000, 'b') + "tail", "application/octet-stream");
        QTest::newRow("pieces") << base.withChunks(700, 1);
        QTest::newRow("chunked") << base.chunked(999);
        QTest::newRow("chunked whole") << base.chunked();
        QTest::newRow("delayed") << base.withDelay(30);
    }

    // However the body is sent, the client must see the same bytes and no error.
    void streamedBodiesArriveWhole()
    {
        QFETCH(FakeResponse, response);
        FakeService service;
        QVERIFY(service.start());
        service.on("GET", "/blob", response);
        QNetworkAccessManager manager;
        const Finished reply = finish(manager.get(QNetworkRequest(service.url("/blob"))));
        QCOMPARE(reply.error, QNetworkReply::NoError);
        QCOMPARE(reply.body, response.body);
    }

    void midBodyResetFailsTheReply()
    {
        FakeService service;
        QVERIFY(service.start());
        service.on(
            "GET", "/cut", FakeResponse::raw(200, QByteArray(1000, 'c'), "application/octet-stream").resetAfter(100));
        QNetworkAccessManager manager;
        const Finished reply = finish(manager.get(QNetworkRequest(service.url("/cut"))));
        QVERIFY(reply.error != QNetworkReply::NoError);
        // The 100 bytes sent before the reset are still delivered, so a caller can hold partial
        // content along with an error.
        QCOMPARE(reply.body, QByteArray(100, 'c'));
    }

    void dropWithoutAnswerAndHeldBody()
    {
        FakeService service;
        QVERIFY(service.start());
        service.on("GET", "/drop", FakeResponse::dropConnection());
        service.on("GET", "/held", FakeResponse::raw(200, "0123456789", "text/plain").holdAfter(4));
        QNetworkAccessManager manager;
        QCOMPARE(
            finish(manager.get(QNetworkRequest(service.url("/drop")))).error, QNetworkReply::RemoteHostClosedError);

        QNetworkReply* reply = manager.get(QNetworkRequest(service.url("/held")));
        // Waits for both sides: the service reports a held response and the client has the first
        // four bytes. bytesAvailable() does not consume them, so finish() can later return all
        // ten.
        QVERIFY(waitUntil([&] { return service.heldCount() == 1 && reply->bytesAvailable() == 4; }));
        QVERIFY(!reply->isFinished());
        // Returns how many responses were released; the remaining "456789" then completes the
        // reply.
        QCOMPARE(service.releaseHeld(), 1);
        QCOMPARE(finish(reply).body, QByteArray("0123456789"));
    }

    void serverSentEventsArePushedByTheTest()
    {
        FakeService service;
        QVERIFY(service.start());
        service.on("GET", "/events", FakeResponse::eventStream());
        // Set up before the request goes out, otherwise the signal could be missed.
        QSignalSpy opened(&service, &FakeService::eventStreamOpened);
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(service.url("/events")));
        QByteArray received;
        connect(reply, &QNetworkReply::readyRead, this, [&] { received += reply->readAll(); });
        QVERIFY(waitUntil([&] { return service.eventStreams().size() == 1; }));
        QCOMPARE(opened.size(), 1);
        const int stream = service.eventStreams().first();
        // An event stream ends a field at a line break, so the two-line text must go out as two
        // "data:" lines. The blank line closes the event, which is what the wait below looks for.
        QVERIFY(service.sendEvent(stream, "change", "line1\nline2", "7"));
        QVERIFY(waitUntil([&] { return received.endsWith("\n\n"); }));
        QCOMPARE(received, QByteArray("event: change\nid: 7\ndata: line1\ndata: line2\n\n"));
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QString("text/event-stream"));
        QVERIFY(!reply->isFinished());

        // Closing from the service side is a normal end of the stream: the reply finishes without
        // an error and the stream leaves the list.
        service.closeEventStream(stream);
        QVERIFY(waitUntil([&] { return reply->isFinished(); }));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QVERIFY(service.eventStreams().isEmpty());
        reply->deleteLater();
    }

    void largeUploadAndConcurrentRequests()
    {
        FakeService service;
        QVERIFY(service.start());
        service.on("PUT", "/upload", [](const RecordedRequest& request) {
            return FakeResponse::data(QJsonObject { { "size", request.body.size() } });
        });
        service.on("GET", "/slow/:n", [](const RecordedRequest& request) {
            return FakeResponse::text(200, request.params.value("n")).withDelay(20);
        });
        QNetworkAccessManager manager;
        QNetworkRequest upload(service.url("/upload"));
        upload.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        // 3,145,745 bytes, too much to arrive in one read, so the service has to assemble the body
        // from many pieces.
        const QByteArray big(3 * 1024 * 1024 + 17, 'u');
        const Finished uploaded = finish(manager.put(upload, big));
        QCOMPARE(
            QJsonDocument::fromJson(uploaded.body).object().value("data").toObject().value("size").toInt(), big.size());
        QCOMPARE(service.lastRequest().body, big);

        QList<QNetworkReply*> replies;
        // All eight requests are issued before any is awaited, so they overlap on several
        // connections.
        for (int i = 0; i < 8; ++i)
            replies.append(manager.get(QNetworkRequest(service.url(QStringLiteral("/slow/%1").arg(i)))));
        // Replies are awaited in order whatever order they finish in; each must carry its own
        // number, which shows that answers are not mixed up between connections.
        for (int i = 0; i < replies.size(); ++i)
            QCOMPARE(finish(replies.at(i)).body, QByteArray::number(i));
        QVERIFY(service.connectionCount() > 1);
    }

    void connectionHookCountsConnections()
    {
        FakeService service;
        QVERIFY(service.start());
        // Closing after each answer prevents keep-alive reuse, so the second request needs a new
        // connection.
        service.on("GET", "/close", FakeResponse::noContent().closingConnection());
        QList<int> seen;
        // Installed before the first request, so that it also sees connection 1; ids count up from
        // there.
        service.setConnectionHook([&seen](int id) { seen.append(id); });
        QNetworkAccessManager manager;
        finish(manager.get(QNetworkRequest(service.url("/close"))));
        finish(manager.get(QNetworkRequest(service.url("/close"))));
        QCOMPARE(seen, (QList<int> { 1, 2 }));
        QCOMPARE(service.connectionCount(), 2);
    }
};

KORVANE_TEST(FakeServiceTest)

#include "fake_service_test.moc"
