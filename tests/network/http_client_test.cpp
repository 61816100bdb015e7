/*
 * Drives HttpClient through whole requests and checks both what reaches the server and what comes
 * back to the caller. Most tests start a FakeService, register canned answers, build a client from
 * its URL, then run a coroutine to its end with test::runTask for a success or test::failureOf for
 * a failure. Options are completed before the client is built, and sinks are opened before they
 * are handed over. Many scenarios run twice, once as JSON through Qt's manager and once as
 * streamed content through the transfer module, since both paths must behave alike.
 * ShortBodyManager replaces the network where a reply must end in a way a real server can't be
 * made to produce on demand.
 */
#include "network_fixture.h"
#include "services/network/content_transfer.h"
#include "services/network/http_client.h"
#include "services/network/query_params.h"
#include "support/fake_service.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvane;
using test::FakeResponse;
using test::FakeService;

namespace {

// Sets the base URL and leaves every other option at its default, so a limit, time-out or TLS
// configuration in force in a test is one the test itself added.
HttpClientOptions optionsFor(const QUrl& base)
{
    // Callers that need more change the returned copy before they construct the client from it.
    HttpClientOptions options;
    options.baseUrl = base;
    return options;
}

// The Failure of a request that must end on its own, without the test releasing
// anything first; none when it succeeded or is still running.
std::optional<Failure> failureWithoutHelp(QCoro::Task<HttpResponse> task, bool* ended)
{
    *ended = test::waitUntil([&task] { return task.isReady(); });
    // A task still running gives the same empty result as a success, so callers must check *ended
    // before they read anything into the missing failure.
    if (!*ended)
        return std::nullopt;
    // The task is ready by now, so this only collects its outcome and can't wait on an answer the
    // server is still holding.
    return test::failureOf(std::move(task));
}

// Ends the way Qt sometimes ends a reply whose connection closed mid-body: without an
// error, its body short of the Content-Length it announced.
class ShortBodyReply : public QNetworkReply {
public:
    // Fills in everything the client may read from a finished GET: request, URL, status 200 and
    // announced length. The length comes from the caller and not from the body, so the two can
    // disagree: 600000 announced for 250000 bytes held.
    ShortBodyReply(const QNetworkRequest& request, QByteArray body, qint64 announced, QObject* parent)
        : QNetworkReply(parent)
        , m_body(std::move(body))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setHeader(QNetworkRequest::ContentLengthHeader, announced);
        // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so m_read
        // follows what the client has really taken.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // A zero timer fires from the event loop, after createRequest has returned. Emitting here
        // would signal before the client has the reply and could connect to it.
        QTimer::singleShot(0, this, &ShortBodyReply::arrive);
    }

    // Pure virtual in QNetworkReply, so it needs a body; the whole content is already in memory
    // and there is no connection to stop.
    void abort() override { }
    bool isSequential() const override { return true; }
    // What is left of the body plus whatever the base class holds. With 100000 of 250000 bytes
    // read, 150000 remain.
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QNetworkReply::bytesAvailable(); }

protected:
    // Copies the next stretch of the body and moves m_read past it. Once the body is used up, the
    // minimum is 0: nothing is copied and 0 is returned.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 taken = std::min(maxSize, m_body.size() - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(taken));
        m_read += taken;
        return taken;
    }

private:
    // Plays the end of a successful reply in Qt's order: headers, data, finished. No error is set
    // or emitted, so the only sign of the cut is the byte count against Content-Length.
    void arrive()
    {
        Q_EMIT metaDataChanged();
        Q_EMIT readyRead();
        // Has to come before the signal, so that a slot connected to finished() already sees
        // isFinished() return true.
        setFinished(true);
        Q_EMIT finished();
    }

    QByteArray m_body;
    // Offset of the next byte to hand out; stays between 0 and the body's size because readData
    // caps each step.
    qint64 m_read = 0;
};

// Answers every request with the same prepared reply, whatever its operation or upload body, and
// opens no connection.
class ShortBodyManager : public QNetworkAccessManager {
public:
    ShortBodyManager(QByteArray body, qint64 announced)
        : m_body(std::move(body))
        , m_announced(announced)
    {
    }

protected:
    // The virtual that QNetworkAccessManager calls for get, post and the rest, which makes it the
    // one place to swap in a reply. The manager is the reply's parent, so a reply nobody deletes
    // goes with it.
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override
    {
        return new ShortBodyReply(request, m_body, m_announced, this);
    }

private:
    QByteArray m_body;
    qint64 m_announced;
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the test of
// the same name then runs once per row, reading its columns with QFETCH by the exact column name.
// Services and clients are local to each run, so logs and connection counts start from zero.
class HttpClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsUnderTheBaseUrlWithJson()
    {
        FakeService service;
        QVERIFY(service.start());
        // The route only matches if the base path and the request path are joined as
        // /base/api/v1/items/..., with neither the base dropped nor the slash between them
        // doubled. The answer echoes the decoded id and the JSON body for the checks below.
        service.on("POST", "/base/api/v1/items/:id", [](const test::RecordedRequest& r) {
            return FakeResponse::json(201, QJsonObject { { "id", r.params.value("id") }, { "got", r.jsonObject() } });
        });
        // The base ends with a slash and the request path starts with one, the case where a plain
        // concatenation would give two.
        HttpClient client(optionsFor(service.url(QStringLiteral("/base/"))));

        QueryParams query;
        // Holds the characters that would split or end a query if sent raw: & and = as separators,
        // # as the start of a fragment, + as a space to many decoders.
        query.add(QStringLiteral("q"), QStringLiteral("a&b+c=d #e"));
        const HttpResponse response = test::runTask(client.post(QStringLiteral("/api/v1/items/a%2Fb"),
                                                                RequestBody::json(QJsonObject { { "name", "x" } }), query));
        QCOMPARE(response.status, 201);
        QCOMPARE(response.object().value("id").toString(), QStringLiteral("a/b")); // one encoded segment
        QCOMPARE(response.object().value("got").toObject().value("name").toString(), QStringLiteral("x"));
        const test::RecordedRequest sent = service.lastRequest();
        QCOMPARE(sent.queryItem(QStringLiteral("q")), QStringLiteral("a&b+c=d #e"));
        QCOMPARE(sent.header("accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
        // The client must not add cookies of its own; this request sets none.
        QVERIFY(!sent.hasHeader("cookie"));
    }

    // The query takes the caller's texts as they read and encodes each once: what the
    // user typed reaches the service as typed, "%41" included, in the order given.
    void queryTextsAreEncodedOnce_data()
    {
        QTest::addColumn<QStringList>("keysAndValues");
        QTest::addColumn<QByteArray>("wire");
        // A space becomes %20 and not +, and a real + becomes %2B, so a server that reads + as a
        // space still gets the right text.
        QTest::newRow("blank and plus") << QStringList { "q", "a b+c" } << QByteArray("q=a%20b%2Bc");
        QTest::newRow("delimiters") << QStringList { "q", "a&b=c#d?e/f" } << QByteArray("q=a%26b%3Dc%23d%3Fe%2Ff");
        // Each percent sign turns into %25 and the digits stay: %41 gives %2541, %25 gives %2525,
        // and the lone % gives %25. Decoding once on the server restores the typed text.
        QTest::newRow("percent escapes stay text") << QStringList { "q", "%41%25%" } << QByteArray("q=%2541%2525%25");
        // Encoded as UTF-8 bytes: é is C3 A9 and 日 is E6 97 A5, each byte with its own percent
        // escape.
        QTest::newRow("non-ASCII") << QStringList { "q", QStringLiteral("été 日") }
                                   << QByteArray("q=%C3%A9t%C3%A9%20%E6%97%A5");
        // An empty value keeps its key and equals sign; dropping the pair would hide from the
        // server that the key was given.
        QTest::newRow("empty value") << QStringList { "q", "", "page", "1" } << QByteArray("q=&page=1");
        // Repeats are neither merged nor sorted: b stays ahead of a.
        QTest::newRow("repeated keys in order") << QStringList { "tag", "b", "tag", "a", "page", "0" }
                                                << QByteArray("tag=b&tag=a&page=0");
        QTest::newRow("key to encode") << QStringList { "a b&", "x" } << QByteArray("a%20b%26=x");
        // Hyphen, underscore, dot and tilde are unreserved and go out as they are, while the comma
        // is encoded.
        QTest::newRow("unreserved and comma") << QStringList { "items", "a-b_c.d~e,f" }
                                              << QByteArray("items=a-b_c.d~e%2Cf");
    }
    void queryTextsAreEncodedOnce()
    {
        QFETCH(QStringList, keysAndValues);
        QFETCH(QByteArray, wire);
        FakeService service;
        QVERIFY(service.start());
        service.on("GET", "/api/v1/x", FakeResponse::data(QJsonObject {}));
        HttpClient client(optionsFor(service.baseUrl()));
        QueryParams query;
        // The list alternates keys and values, so the step is two; the i + 1 bound keeps the read
        // of the value inside the list.
        for (qsizetype i = 0; i + 1 < keysAndValues.size(); i += 2)
            query.add(keysAndValues.at(i), keysAndValues.at(i + 1));
        test::runTask(client.get(QStringLiteral("/api/v1/x"), query));
        const test::RecordedRequest sent = service.lastRequest();
        // Compares the bytes on the wire before any decoding, since double encoding or a + for a
        // space could be hidden by a lenient parser.
        QCOMPARE(sent.rawQuery, wire);
        const QList<QPair<QString, QString>> received = sent.query.queryItems(QUrl::FullyDecoded);
        // Checked before the loop below, which indexes keysAndValues by the received count and
        // would run past its end if there were extra pairs.
        QCOMPARE(received.size(), keysAndValues.size() / 2);
        for (qsizetype i = 0; i < received.size(); ++i) {
            QCOMPARE(received.at(i).first, keysAndValues.at(2 * i));
            QCOMPARE(received.at(i).second, keysAndValues.at(2 * i + 1));
        }
    }

    void errorStatusesLeaveAsFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("404 with message") << 404 << int(FailureKind::NotFound) << QStringLiteral("Introuvable");
        QTest::newRow("401") << 401 << int(FailureKind::Auth) << QStringLiteral("Introuvable");
        // With no body there is no message to quote, so the client builds one from the status
        // code.
        QTest::newRow("503 no body") << 503 << int(FailureKind::Server) << QStringLiteral("Erreur HTTP 503");
        QTest::newRow("400 is an answer, not a broken connection")
            << 400 << int(FailureKind::Validation) << QStringLiteral("Introuvable");
    }
    void errorStatusesLeaveAsFailures()
    {
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(QString, message);
        FakeService service;
        QVERIFY(service.start());
        // Only the 503 row gets an answer without a body; the others carry the server's message,
        // which must come through unchanged.
        service.on("GET", "/x", status == 503 ? FakeResponse::withStatus(503) : FakeResponse::error(status, "Introuvable", "E1"));
        HttpClient client(optionsFor(service.baseUrl()));
        // A status of 400 or above ends the request as a Failure and not as a response the caller
        // has to inspect.
        const auto failure = test::failureOf(client.get(QStringLiteral("/x")));
        QVERIFY(failure);
        QCOMPARE(int(failure->kind()), kind);
        QCOMPARE(failure->message(), message);
        QVERIFY(failure->cause()); // the client's error stays attached
    }

    void streamsBodiesBothWaysWithProgress()
    {
        FakeService service;
        QVERIFY(service.start());
        const QByteArray big(64 * 1024, 'z');
        service.on("GET", "/download", FakeResponse::raw(200, big, "application/octet-stream").chunked(4096));
        service.on("GET", "/missing", FakeResponse::error(404, "absent"));
        service.on("PUT", "/upload", [](const test::RecordedRequest& r) {
            return FakeResponse::json(200, QJsonObject { { "size", r.body.size() } });
        });
        HttpClient client(optionsFor(service.baseUrl()));

        // The caller owns the sink and must keep it open and alive until the task ends; the client
        // only writes to it.
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        qint64 lastReceived = 0;
        RequestOptions toSink;
        toSink.responseType = ResponseType::Stream;
        toSink.responseSink = &sink;
        // Keeps the last value reported, which must be the full 65536 bytes: progress that stopped
        // one report early would fail the check below.
        toSink.onReceiveProgress = [&lastReceived](qint64 received, qint64) { lastReceived = received; };
        const HttpResponse streamed = test::runTask(client.get(QStringLiteral("/download"), {}, toSink));
        QCOMPARE(sink.data(), big);
        // Streamed content goes to the sink alone and is not kept in the response as well, or a
        // large file would also fill memory.
        QVERIFY(streamed.body.isEmpty());
        QCOMPARE(lastReceived, qint64(big.size()));

        QTemporaryDir dir;
        RequestOptions toFile;
        toFile.responseType = ResponseType::Stream;
        toFile.saveToFile = dir.filePath(QStringLiteral("out.bin"));
        test::runTask(client.get(QStringLiteral("/download"), {}, toFile));
        QFile saved(toFile.saveToFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), big);
        // A new path, because out.bin exists by now and would make the check for a missing file
        // meaningless.
        toFile.saveToFile = dir.filePath(QStringLiteral("never.bin"));
        QVERIFY(test::failureOf(client.get(QStringLiteral("/missing"), {}, toFile)));
        QVERIFY(!QFile::exists(toFile.saveToFile)); // an error body is not saved as the file

        QFile source(dir.filePath(QStringLiteral("in.bin")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(big);
        // Closing flushes QFile's buffer; the client opens the file by name, and without this it
        // could read fewer bytes than were written.
        source.close();
        qint64 lastSent = 0;
        RequestOptions upload;
        upload.onSendProgress = [&lastSent](qint64 sent, qint64) { lastSent = sent; };
        const HttpResponse uploaded
            = test::runTask(client.put(QStringLiteral("/upload"), RequestBody::file(source.fileName()), {}, upload));
        // The size is counted by the server from the body it received, while lastSent is the
        // client's own account; both must match the file.
        QCOMPARE(uploaded.object().value("size").toInt(), big.size());
        QCOMPARE(lastSent, qint64(big.size()));
    }

    // Transfers that follow one another go over the connection the one before left open
    // (one TLS handshake, not one a file): the downloads on the transfer thread, an error
    // answer among them, and the uploads, single requests, sessions and blocks alike.
    void transfersInTurnKeepTheirConnection()
    {
        // TLS, since saving the handshake is the gain of a kept connection.
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        const QByteArray content(300 * 1024, 'k');
        service.on("GET", "/content/:n", FakeResponse::raw(200, content, "application/octet-stream"));
        service.on("GET", "/gone", FakeResponse::error(404, "absent"));
        service.on("PUT", "/upload", FakeResponse::json(201, QJsonObject {}));
        service.on("POST", "/sessions", FakeResponse::json(200, QJsonObject { { "id", "s" } }));
        service.on("PUT", "/sessions/s/blocks/:n", FakeResponse::json(200, QJsonObject {}));
        HttpClientOptions options = optionsFor(service.baseUrl());
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(options);
        QTemporaryDir dir;

        // Even rounds stream to a sink and odd ones save to a file, so both kinds of destination
        // have to share the connection.
        for (int i = 0; i < 6; ++i) {
            QBuffer sink;
            sink.open(QIODevice::WriteOnly);
            RequestOptions download;
            download.responseType = ResponseType::Stream;
            if (i % 2)
                download.saveToFile = dir.filePath(QStringLiteral("file-%1").arg(i));
            else
                download.responseSink = &sink;
            test::runTask(client.get(QStringLiteral("/content/%1").arg(i), {}, download));
            // The 404 falls in the middle on purpose: downloads 4 and 5 come after it and would
            // open a second connection if an error answer closed the first.
            if (i == 3) {
                download.saveToFile = dir.filePath(QStringLiteral("never"));
                QVERIFY(test::failureOf(client.get(QStringLiteral("/gone"), {}, download)));
            }
        }
        // Six downloads and one refused request make 7.
        QCOMPARE(service.requests().size(), 7);
        QCOMPARE(service.connectionCount(), 1);

        QFile source(dir.filePath(QStringLiteral("block")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(content);
        source.close();
        // Each round sends the three upload shapes in turn: bytes from memory, a small JSON post,
        // and a file read from disk.
        for (int i = 0; i < 3; ++i) {
            test::runTask(client.put(QStringLiteral("/upload"), RequestBody::bytes(content)));
            test::runTask(client.post(QStringLiteral("/sessions"), RequestBody::json(QJsonObject {})));
            test::runTask(client.put(QStringLiteral("/sessions/s/blocks/%1").arg(i), RequestBody::file(source.fileName())));
        }
        // Three rounds of three requests on top of the 7 before: 7 + 9 = 16.
        QCOMPARE(service.requests().size(), 16);
        // The uploads' connection is the client's other one, kept as well.
        QCOMPARE(service.connectionCount(), 2);
    }

    // Without the module that transfers content (a broken installation) a download fails,
    // said as such, before anything leaves; never a module found elsewhere, never a success
    // with an empty file. The JSON API does not need the module.
    void aMissingTransferModuleFailsContentOnly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("toFile");
        // An absolute path with nothing behind it; the relative row and the unreadable file then
        // cover the other ways that loading can fail.
        QTest::newRow("missing, to a sink") << QStringLiteral("/nonexistent/libkorvane_content_transfer.so") << false;
        QTest::newRow("relative name, never searched for, to a file")
            << QStringLiteral("libkorvane_content_transfer.so") << true;
        // A marker and not a path: the test swaps it for a real file, which can only be created
        // once its temporary directory exists.
        QTest::newRow("not a library, to a file") << QStringLiteral("garbage") << true;
    }
    void aMissingTransferModuleFailsContentOnly()
    {
        QFETCH(QString, path);
        QFETCH(bool, toFile);
        QTemporaryDir dir;
        if (path == QLatin1String("garbage")) {
            // The path now names a file that exists but can't be loaded, so the failure comes from
            // the loader and not from a missing file. The QFile leaves scope at the end of this
            // block, which flushes and closes it before the path is used.
            path = dir.filePath(QStringLiteral("libkorvane_content_transfer.so"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an ELF file");
        }
        setContentTransferModulePath(path);
        // The path outlives this function, and a failed QVERIFY or QCOMPARE returns at once. The
        // guard puts the real module back on every way out, or later downloads would fail for the
        // wrong reason.
        const auto restore = qScopeGuard([] { setContentTransferModulePath(QStringLiteral(KORVANE_CONTENT_TRANSFER_MODULE_PATH)); });
        FakeService service;
        QVERIFY(service.start());
        service.on("GET", "/download", FakeResponse::raw(200, QByteArray(4096, 'z'), "application/octet-stream"));
        service.on("GET", "/api/v1/me", FakeResponse::data(QJsonObject {}));
        HttpClient client(optionsFor(service.baseUrl()));
        // Checks the setup first: if a module were found after all, the failures expected below
        // would say nothing.
        QVERIFY(!contentTransferAvailable());

        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        RequestOptions options;
        options.responseType = ResponseType::Stream;
        if (toFile)
            options.saveToFile = dir.filePath(QStringLiteral("content.bin"));
        else
            options.responseSink = &sink;
        const auto failure = test::failureOf(client.get(QStringLiteral("/download"), {}, options));
        QVERIFY(failure);
        // Not a Network failure: the connection is fine and trying again would change nothing.
        QCOMPARE(int(failure->kind()), int(FailureKind::Unknown));
        QCOMPARE(failure->message(), QStringLiteral("Le transfert des fichiers n'est pas disponible dans cette installation."));
        QVERIFY(sink.data().isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("content.bin"))));
        // The route exists and would have answered, so an empty log shows that the client gave up
        // before sending.
        QVERIFY(service.requestsTo("GET", "/download").isEmpty());
        // An empty result from failureOf means success: the same client still serves JSON requests
        // without the module.
        QVERIFY(!test::failureOf(client.get(QStringLiteral("/api/v1/me"))));
    }

    // A body that ends before its Content-Length is a cut connection, whatever Qt says:
    // kept, it would be saved as a whole file or resumed from the wrong offset.
    void aBodyShortOfItsLengthIsACutConnection_data()
    {
        QTest::addColumn<int>("responseType");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<qint64>("announced");
        // 250000 bytes arrive out of 600000 announced, so 350000 are missing.
        QTest::newRow("to a sink") << int(ResponseType::Stream) << false << qint64(600000);
        QTest::newRow("to a file") << int(ResponseType::Stream) << true << qint64(600000);
        QTest::newRow("kept in memory") << int(ResponseType::Bytes) << false << qint64(600000);
        // The control row: announced and received are both 250000, which proves that the stub's
        // replies are accepted when the lengths agree.
        QTest::newRow("whole body") << int(ResponseType::Stream) << false << qint64(250000);
    }
    void aBodyShortOfItsLengthIsACutConnection()
    {
        QFETCH(int, responseType);
        QFETCH(bool, toFile);
        QFETCH(qint64, announced);
        const QByteArray received(250000, 'r');
        // The address is only there to make a valid URL. The stub manager answers each request
        // itself, so nothing connects to it.
        HttpClient client(optionsFor(QUrl(QStringLiteral("http://127.0.0.1:9"))),
            std::make_unique<ShortBodyManager>(received, announced));
        QTemporaryDir dir;
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        RequestOptions options;
        options.responseType = ResponseType(responseType);
        // A file or a sink is set, never both, and the row kept in memory gets neither.
        if (toFile)
            options.saveToFile = dir.filePath(QStringLiteral("content.bin"));
        else if (options.responseType == ResponseType::Stream)
            options.responseSink = &sink;

        const auto failure = test::failureOf(client.get(QStringLiteral("/content"), {}, options));
        if (announced == received.size()) {
            QVERIFY(!failure);
            QCOMPARE(sink.data(), received);
            return;
        }
        QVERIFY(failure);
        // A cut body counts as a network fault, although Qt reported none and the status was 200.
        QCOMPARE(int(failure->kind()), int(FailureKind::Network));
        // What came is handed over: a resumed transfer continues after it.
        QCOMPARE(sink.data(), options.responseSink ? received : QByteArray());
        // The partial content must not stay under the final name, where it would look like a
        // finished download.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("content.bin"))));
    }

    // A line break in a header value would end the header and start one of the sender's
    // choosing: such a request does not leave.
    void headersCannotAddLines()
    {
        FakeService service;
        QVERIFY(service.start());
        service.on("GET", "/x", FakeResponse::data(QJsonObject {}));
        HttpClient client(optionsFor(service.baseUrl()));
        RequestOptions options;
        // Sent as it stands, the CR LF would end Authorization after "Bearer at" and make
        // X-Injected a header of its own.
        options.setHeader("Authorization", "Bearer at\r\nX-Injected: 1");
        const auto failure = test::failureOf(client.get(QStringLiteral("/x"), {}, options));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("En-tete de requete invalide"));
        // The request is refused whole; dropping just the header and sending the rest would also
        // put an entry in this log.
        QVERIFY(service.requests().isEmpty());
    }

    void sendsMultipartForms()
    {
        FakeService service;
        QVERIFY(service.start());
        service.on("POST", "/form", FakeResponse::noContent());
        HttpClient client(optionsFor(service.baseUrl()));
        MultipartForm form;
        form.addField(QStringLiteral("parentId"), QStringLiteral("p1"));
        // The file name holds a quote, which would close the quoted parameter, and a line break,
        // which would start a new part header.
        form.addBytes(QStringLiteral("file"), QByteArray("hello"), QStringLiteral("a\"b\r\nX-Evil: 1.txt"),
                      QByteArrayLiteral("text/plain"));
        const HttpResponse response = test::runTask(client.post(QStringLiteral("/form"), RequestBody::multipart(form)));
        // A 204 has no body and still counts as a success, even though a request with default
        // options expects JSON.
        QCOMPARE(response.status, 204);
        const test::RecordedRequest sent = service.lastRequest();
        // Only the prefix is compared, because the boundary itself is chosen by the client.
        QVERIFY(sent.header("content-type").startsWith("multipart/form-data; boundary="));
        QVERIFY(sent.body.contains("name=\"parentId\"\r\n\r\np1\r\n"));
        // The quote becomes %22 and the CR LF is removed, so a"b, line break, X-Evil: 1.txt ends
        // up as a%22bX-Evil: 1.txt on a single line. The text survives but can no longer act as a
        // header.
        QVERIFY(sent.body.contains("name=\"file\"; filename=\"a%22bX-Evil: 1.txt\"\r\n"));
        // A blank line ends the part's headers and a line break follows the content; without
        // either, the server would misread where hello starts or stops.
        QVERIFY(sent.body.contains("\r\n\r\nhello\r\n"));
    }

    // JSON goes through Qt's manager, content for a sink through the client's transfer
    // thread: both are cancelled and timed out alike.
    void cancellationAndTimeouts_data()
    {
        QTest::addColumn<bool>("content");
        QTest::newRow("json") << false;
        QTest::newRow("content to a sink") << true;
    }
    void cancellationAndTimeouts()
    {
        QFETCH(bool, content);
        FakeService service;
        QVERIFY(service.start());
        // The answer waits 10 seconds, far longer than either stop takes, so a request that ends
        // sooner was ended by the client.
        service.on("GET", "/slow", FakeResponse::data(QJsonObject {}).withDelay(10'000));
        HttpClient client(optionsFor(service.baseUrl()));
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        // Shared start for the two cases below, which each copy it; the cancel token and the short
        // time-out therefore never meet in one request.
        RequestOptions base;
        if (content) {
            base.responseType = ResponseType::Stream;
            base.responseSink = &sink;
        }

        CancelToken token;
        RequestOptions cancellable = base;
        cancellable.cancelToken = token;
        // Cancels once the server has the request, so the stop hits an exchange in progress. The
        // lambda holds a copy of the token, and cancelling that copy also stops the request that
        // was given another: copies share one state.
        QObject::connect(&service, &FakeService::requestReceived, &service, [token]() mutable { token.cancel(); });
        auto cancelled = test::failureOf(client.get(QStringLiteral("/slow"), {}, cancellable));
        QVERIFY(cancelled);
        // Being cancelled is not a fault of the connection, so it must not be reported as Network.
        QCOMPARE(cancelled->kind(), FailureKind::Unknown);
        QCOMPARE(cancelled->message(), QStringLiteral("Requete annulee"));
        // A token cancelled beforehand stops the request before it leaves.
        service.clearLog();
        cancelled = test::failureOf(client.get(QStringLiteral("/slow"), {}, cancellable));
        QCOMPARE(cancelled->message(), QStringLiteral("Requete annulee"));
        QVERIFY(service.requests().isEmpty());

        // Starts from base and not from cancellable, whose token stays cancelled and would stop
        // this request before its time-out could.
        RequestOptions impatient = base;
        // 50 ms against an answer due after 10 000.
        impatient.receiveTimeout = std::chrono::milliseconds(50);
        const auto timedOut = test::failureOf(client.get(QStringLiteral("/slow"), {}, impatient));
        QVERIFY(timedOut);
        QCOMPARE(timedOut->kind(), FailureKind::Network);
        QCOMPARE(timedOut->message(), QStringLiteral("Le serveur met trop de temps a repondre"));
    }

    // A content transfer stopped in the middle of its body hands over every byte that
    // came before it stopped (a resumed download continues after them), then fails as
    // what stopped it.
    void contentStoppedMidBodyKeepsWhatArrived_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << "cancel" << int(FailureKind::Unknown) << QStringLiteral("Requete annulee");
        QTest::newRow("stalled") << "stall" << int(FailureKind::Network)
                                 << QStringLiteral("Le serveur met trop de temps a repondre");
        // An empty message means that only the kind is checked for this row.
        QTest::newRow("connection reset") << "reset" << int(FailureKind::Network) << QString();
    }
    void contentStoppedMidBodyKeepsWhatArrived()
    {
        QFETCH(QString, stop);
        QFETCH(int, kind);
        QFETCH(QString, message);
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        const qint64 arrived = 300'000;
        QByteArray body(1'000'000, 'b');
        // Puts a running number on every 997th byte: byte 1994 holds 2. A lost, repeated or
        // shifted block then shows in the comparison, which a body of identical bytes would hide.
        // The numbers wrap after 256 marks, or 255 232 bytes, which is not a multiple of common
        // buffer sizes.
        for (qsizetype i = 0; i < body.size(); i += 997)
            body[i] = char(i / 997);
        const FakeResponse answer = FakeResponse::raw(200, body, "application/octet-stream");
        // Reset breaks the connection after 300 000 bytes; hold leaves it open and silent, as the
        // cancelled and stalled rows need.
        service.on("GET", "/content", stop == QLatin1String("reset") ? answer.resetAfter(arrived) : answer.holdAfter(arrived));
        HttpClientOptions clientOptions = optionsFor(service.baseUrl());
        clientOptions.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(clientOptions);

        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        CancelToken token;
        RequestOptions options;
        options.responseType = ResponseType::Stream;
        options.responseSink = &sink;
        options.cancelToken = token;
        // Only the stalled row gets a short time-out. In the cancelled row it could fire during
        // the 300 ms wait and end the request with the wrong failure.
        if (stop == QLatin1String("stall"))
            options.receiveTimeout = std::chrono::milliseconds(300);
        // A QCoro task starts running when it is called, so the request is already under way
        // before anything waits for it.
        QCoro::Task<HttpResponse> task = client.get(QStringLiteral("/content"), {}, options);
        if (stop == QLatin1String("cancel")) {
            // Once the held part has left the service, give it time to arrive, then cancel.
            QVERIFY(test::waitUntil([&service] { return !service.requests().isEmpty(); }));
            // The log only shows that the request came in, not that its answer has reached the
            // client, hence the extra wait.
            QTest::qWait(300);
            token.cancel();
        }
        bool ended = false;
        const auto failure = failureWithoutHelp(std::move(task), &ended);
        // Comes after the wait, so the rest of the body can't have helped the task to end, and
        // before the checks, so a failed one doesn't return with the answer still held.
        service.releaseHeld();
        QVERIFY(ended);
        QVERIFY(failure);
        QCOMPARE(int(failure->kind()), kind);
        if (!message.isEmpty())
            QCOMPARE(failure->message(), message);
        // The 200 had arrived, but the transfer failed and not the answer: a status here would
        // make the failure look like one the server reported.
        QVERIFY(!failure->statusCode());
        // Exactly the first 300 000 bytes: fewer would mean that data already received was thrown
        // away when the transfer stopped.
        QCOMPARE(sink.data(), body.left(arrived));
    }

    // Each phase's time-out restarts with every byte: the deadline bounds the whole.
    void aTricklingAnswerMeetsTheDeadline()
    {
        FakeService service;
        QVERIFY(service.start());
        const QByteArray body = "{\"data\":\"" + QByteArray(200, 'x') + "\"}";
        // 211 bytes sent one at a time every 20 ms take about 4.2 seconds, far past the deadline.
        service.on("GET", "/trickle", FakeResponse::raw(200, body, "application/json").withChunks(1, 20));
        HttpClientOptions options = optionsFor(service.baseUrl());
        // Longer than the 20 ms gaps between bytes, so it never expires while the answer trickles,
        // and longer than the deadline, so it can't be what ends the request.
        options.receiveTimeout = std::chrono::milliseconds(500);
        options.deadline = std::chrono::milliseconds(300);
        HttpClient client(options);
        bool ended = false;
        const auto failure = failureWithoutHelp(client.get(QStringLiteral("/trickle")), &ended);
        QVERIFY(ended);
        QVERIFY(failure);
        QCOMPARE(failure->kind(), FailureKind::Network);
        QCOMPARE(failure->message(), QStringLiteral("Le serveur met trop de temps a repondre"));
    }

    // Content (a stream, kept bytes) moving below the floor over its window is cut as a
    // time-out that says so; the wait for the answer's head is not counted, and neither
    // JSON exchanges (they keep their deadline) nor a request that opts out are measured.
    void contentBelowTheRateFloorIsCut_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("responseType");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<bool>("optOut");
        QTest::addColumn<QString>("expected"); // empty: the answer arrives whole
        const QString tooSlow = QStringLiteral("Transfert trop lent, nouvel essai");
        QTest::newRow("trickling stream") << QByteArray("application/octet-stream") << int(ResponseType::Stream) << 1
                                          << false << tooSlow;
        QTest::newRow("trickling bytes") << QByteArray("application/octet-stream") << int(ResponseType::Bytes) << 1
                                         << false << tooSlow;
        // The pieces of 100 bring the 399-byte body in four steps, about 20 ms in all once the
        // head has come.
        QTest::newRow("brisk stream after a slow head")
            << QByteArray("application/octet-stream") << int(ResponseType::Stream) << 100 << false << QString();
        // Shows that the rate check is what cuts the first row: same answer, same pace, but this
        // one arrives whole.
        QTest::newRow("trickling stream that opts out")
            << QByteArray("application/octet-stream") << int(ResponseType::Stream) << 1 << true << QString();
        // JSON at the same slow pace ends with the time-out message of the deadline and not with
        // the one about a slow transfer.
        QTest::newRow("trickling JSON") << QByteArray("application/json") << int(ResponseType::Json) << 1 << false
                                        << QStringLiteral("Le serveur met trop de temps a repondre");
    }

    void contentBelowTheRateFloorIsCut()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(int, responseType);
        QFETCH(int, pieceSize);
        QFETCH(bool, optOut);
        QFETCH(QString, expected);
        FakeService service;
        QVERIFY(service.start());
        // 400 bytes, one piece every 5 ms: 200 bytes a second for single bytes, far
        // below the floor; 20 000 for pieces of 100, far above it.
        const QByteArray body = "{\"data\":\"" + QByteArray(388, 'x') + "\"}";
        // The 400 ms before the head are twice the 200 ms window below. If that wait were
        // measured, even the brisk stream would be cut for having moved nothing.
        service.on("GET", "/content",
            FakeResponse::raw(200, body, contentType).withDelay(400).withChunks(pieceSize, 5));
        HttpClientOptions options = optionsFor(service.baseUrl());
        options.contentRateFloor = TransferRateFloor { 1024, std::chrono::milliseconds(200) };
        // Single bytes need about 2 seconds for the whole body, so trickling JSON runs into this
        // limit. The stream that opts out takes just as long and must still arrive whole: the
        // deadline does not bound streamed content.
        options.deadline = std::chrono::milliseconds(1000);
        HttpClient client(options);
        QBuffer sink;
        QVERIFY(sink.open(QIODevice::WriteOnly));
        RequestOptions request;
        request.responseType = ResponseType(responseType);
        if (request.responseType == ResponseType::Stream)
            request.responseSink = &sink;
        // An empty floor on the request overrides the client's and turns the measurement off for
        // this request alone.
        if (optOut)
            request.minimumRate = TransferRateFloor {};

        bool ended = false;
        const auto failure = failureWithoutHelp(client.get(QStringLiteral("/content"), {}, request), &ended);
        QVERIFY(ended);
        if (expected.isEmpty()) {
            // There is a message to print only if a failure exists, so the optional is tested
            // before it is read.
            QVERIFY2(!failure, failure ? qPrintable(failure->message()) : "");
            if (request.responseType == ResponseType::Stream)
                QCOMPARE(sink.data(), body);
            return;
        }
        QVERIFY(failure);
        QCOMPARE(failure->kind(), FailureKind::Network);
        QCOMPARE(failure->message(), expected);
    }

    // A body kept in memory is refused as soon as it is known to be too big: from its
    // announced length, else from what has arrived (the rest is held back by the server).
    void oversizedAnswersFailEarly_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<bool>("streamed");
        const QByteArray big = "{\"data\":\"" + QByteArray(8 * 1024, 'x') + "\"}";
        // holdAfter(0) sends the head and no body at all, so the refusal can only come from the
        // announced length, 8203 bytes against a limit of 2048.
        QTest::newRow("announced length") << FakeResponse::raw(200, big, "application/json").holdAfter(0) << false;
        // No length is announced here, so the client has to count. The server stops at 4096 bytes,
        // past the limit but short of the end: a client that waited for the whole body would hang.
        QTest::newRow("counted as it arrives")
            << FakeResponse::raw(200, big, "application/json").chunked(1024).holdAfter(4 * 1024) << false;
        // The limit holds for error bodies too, and the size decides the outcome: the failure is
        // the one for a large answer, not the Server kind that a 500 would give.
        QTest::newRow("error body") << FakeResponse::raw(500, big, "application/json").holdAfter(0) << false;
        // Nothing is held back here, since this row must run to the end of the body.
        QTest::newRow("streamed to a sink: no cap") << FakeResponse::raw(200, big, "application/json") << true;
    }
    void oversizedAnswersFailEarly()
    {
        QFETCH(FakeResponse, response);
        QFETCH(bool, streamed);
        FakeService service;
        QVERIFY(service.start());
        service.on("GET", "/big", response);
        HttpClientOptions options = optionsFor(service.baseUrl());
        // Bounds only what the client keeps in memory; the streamed row passes 8203 bytes through
        // it untouched.
        options.maxJsonBodyBytes = 2 * 1024;
        HttpClient client(options);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        RequestOptions request;
        if (streamed) {
            request.responseType = ResponseType::Stream;
            request.responseSink = &sink;
        }
        bool ended = false;
        const auto failure = failureWithoutHelp(client.get(QStringLiteral("/big"), {}, request), &ended);
        // Released only after the wait: a client that needed the held bytes to fail would have
        // left ended false.
        service.releaseHeld();
        QVERIFY(ended);
        if (streamed) {
            QVERIFY(!failure);
            QCOMPARE(sink.data(), response.body);
            return;
        }
        QVERIFY(failure);
        QCOMPARE(failure->kind(), FailureKind::Unknown);
        QCOMPARE(failure->message(), QStringLiteral("Reponse du serveur trop volumineuse"));
    }

    // What is not JSON is not an answer of the API, whatever its status says.
    void answersThatAreNotJsonAreErrors_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::newRow("captive portal page")
            << FakeResponse::raw(200, "<html><body>Acceptez les conditions</body></html>", "text/html");
        // Labelled as JSON and valid up to the cut, so neither the content type nor the first
        // bytes are enough: the text has to parse to its end.
        QTest::newRow("cut short") << FakeResponse::raw(200, R"({"data":[{"id":"a"},)", "application/json");
        QTest::newRow("plain text") << FakeResponse::text(200, QStringLiteral("OK"));
    }
    void answersThatAreNotJsonAreErrors()
    {
        QFETCH(FakeResponse, response);
        FakeService service;
        QVERIFY(service.start());
        service.on("GET", "/api/v1/drives", response);
        HttpClient client(optionsFor(service.baseUrl()));
        const auto failure = test::failureOf(client.get(QStringLiteral("/api/v1/drives")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), FailureKind::Unknown);
        QCOMPARE(failure->message(), QStringLiteral("Réponse illisible du serveur (JSON attendu)"));

        // The same bytes asked for as bytes are fine.
        RequestOptions raw;
        // Asking for bytes skips the parsing, which shows that the failure above came from reading
        // the body as JSON and not from the transfer.
        raw.responseType = ResponseType::Bytes;
        QCOMPARE(test::runTask(client.get(QStringLiteral("/api/v1/drives"), {}, raw)).body, response.body);
    }

    void aRefusedConnectionIsANetworkFailure()
    {
        QUrl closed;
        {
            // Starts a service only to learn an address that was just in use, then destroys it.
            // With its listener gone, connecting there is refused at once and does not wait for a
            // time-out.
            FakeService gone;
            QVERIFY(gone.start());
            closed = gone.baseUrl();
        }
        HttpClient client(optionsFor(closed));
        const auto failure = test::failureOf(client.get(QStringLiteral("/x")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), FailureKind::Network);
        QCOMPARE(failure->message(), QStringLiteral("Pas de connexion au serveur"));
    }

    // Every header that says who is asking keeps the request from following a redirect
    // to another server, on both of the client's paths.
    void credentialsDoNotFollowARedirectToAnotherHost_data()
    {
        QTest::addColumn<bool>("content");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("json, bearer token") << false << QByteArray("Authorization") << QByteArray("Bearer secret");
        QTest::newRow("content to a sink, bearer token")
            << true << QByteArray("Authorization") << QByteArray("Bearer secret");
        QTest::newRow("json, public link session")
            << false << QByteArray("X-Public-Session-Token") << QByteArray("sess-secret");
        // Written in lower case, unlike the row before: header names are case-insensitive, so the
        // check must not depend on how the caller spells them.
        QTest::newRow("content to a sink, public link session")
            << true << QByteArray("x-public-session-token") << QByteArray("sess-secret");
    }
    void credentialsDoNotFollowARedirectToAnotherHost()
    {
        QFETCH(bool, content);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        FakeService api;
        FakeService other;
        QVERIFY(api.start());
        QVERIFY(other.start());
        other.on("GET", "/landing", FakeResponse::data(QJsonObject { { "at", "landing" } }));
        // Points to a second service with its own port and its own log, so a followed redirect
        // leaves a trace there.
        api.on("GET", "/moved", FakeResponse::withStatus(302).withHeader("Location", other.url("/landing").toEncoded()));
        HttpClient client(optionsFor(api.baseUrl()));
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        RequestOptions withoutToken;
        if (content) {
            withoutToken.responseType = ResponseType::Stream;
            withoutToken.responseSink = &sink;
        }
        // A copy with the header added, so the credential is the only difference between the
        // refused request and the one that is followed.
        RequestOptions withToken = withoutToken;
        withToken.setHeader(header, value);
        const auto failure = test::failureOf(client.get(QStringLiteral("/moved"), {}, withToken));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Redirection refusee vers un autre serveur"));
        // The redirect has to be refused before anything is sent: an error after the request went
        // out would already have given the token away.
        QVERIFY(other.requests().isEmpty());
        QVERIFY(sink.data().isEmpty());
        // Without credentials the redirect is followed.
        QCOMPARE(test::runTask(client.get(QStringLiteral("/moved"), {}, withoutToken)).status, 200);
        // One request in total, from the run without credentials.
        QCOMPARE(other.requests().size(), 1);
        // The landing answer is in the sink only for streamed content; for JSON the sink was never
        // passed on, so the search must come back false.
        QCOMPARE(sink.data().contains("landing"), content);
    }

    // A transfer speaks HTTPS, and plain HTTP only for a client configured for it: a
    // redirect to a file of this machine never opens it (a pipe shows whether anything
    // did), and a content transfer of an HTTPS service's client sends nothing in clear
    // text, whatever address it is handed.
    void transfersSpeakOnlyHttps_data()
    {
        QTest::addColumn<bool>("content");
        QTest::addColumn<bool>("toLocalFile");
        QTest::newRow("json, redirect to a local file") << false << true;
        QTest::newRow("content, redirect to a local file") << true << true;
        // No JSON row for this case: clear text is ruled out here for content transfers.
        QTest::newRow("content, clear text for an HTTPS client") << true << false;
    }
    void transfersSpeakOnlyHttps()
    {
        QFETCH(bool, content);
        QFETCH(bool, toLocalFile);
        QTemporaryDir dir;
        const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("secret")));
        // Opening a named pipe for reading has an effect that can be seen from outside, unlike
        // opening an ordinary file, which would leave no sign.
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        // The redirect rows use a plain service, so their client may speak HTTP and only the file
        // address can be the reason to refuse. The last row needs an HTTPS client.
        FakeService api(toLocalFile ? FakeService::Plain : FakeService::Tls);
        FakeService plain;
        QVERIFY(api.start());
        QVERIFY(plain.start());
        api.on("GET", "/moved",
            FakeResponse::withStatus(302).withHeader(
                "Location", QUrl::fromLocalFile(QFile::decodeName(pipe)).toEncoded()));
        plain.on("GET", "/content", FakeResponse::data(QJsonObject { { "clear", "text" } }));
        HttpClientOptions options = optionsFor(api.baseUrl());
        if (!toLocalFile)
            options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(options);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        RequestOptions request;
        if (content) {
            request.responseType = ResponseType::Stream;
            request.responseSink = &sink;
        }
        const QString target
            = toLocalFile ? QStringLiteral("/moved") : plain.url(QStringLiteral("/content")).toString();
        QCoro::Task<HttpResponse> task = client.get(target, {}, request);
        // A reader of the pipe waits for a writer: one opened here lets it go on.
        bool pipeOpened = false;
        QVERIFY(test::waitUntil([&] {
            // With O_NONBLOCK, opening a pipe for writing fails at once when no one has it open
            // for reading, so a valid descriptor proves that something opened it. Closing it gives
            // that reader an end of file, so it doesn't block for good.
            const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                pipeOpened = true;
                ::close(writer);
            }
            // Stops at whichever comes first, the pipe being opened or the request ending.
            return pipeOpened || task.isReady();
        }));
        QVERIFY(!pipeOpened);
        // Checked after the pipe: a request that failed but had opened the file first must not
        // pass.
        QVERIFY(test::failureOf(std::move(task)));
        QVERIFY(sink.data().isEmpty());
        QVERIFY(plain.requests().isEmpty());
    }

    // Another name for the same address is another origin: the token goes to the name.
    void credentialsDoNotFollowARedirectToAnotherNameOfTheSameAddress()
    {
        FakeService api(FakeService::Tls);
        QVERIFY(api.start());
        QUrl landing = api.url(QStringLiteral("/landing"));
        // Same server, port and certificate as before with only the host name changed, so a
        // comparison by resolved address would wrongly see one origin.
        landing.setHost(QStringLiteral("localhost"));
        api.on("GET", "/landing", FakeResponse::data(QJsonObject {}));
        api.on("GET", "/moved", FakeResponse::withStatus(302).withHeader("Location", landing.toEncoded()));
        HttpClientOptions options = optionsFor(api.baseUrl());
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(options);
        RequestOptions withToken;
        withToken.setHeader("Authorization", "Bearer secret");
        const auto failure = test::failureOf(client.get(QStringLiteral("/moved"), {}, withToken));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Redirection refusee vers un autre serveur"));
        // Looks at /landing alone, because the same service also logged the request to /moved.
        QVERIFY(api.requestsTo("GET", "/landing").isEmpty());
    }

    // Leaving TLS is refused even without credentials: the answer could be anyone's.
    void noRedirectFromHttpsToHttp_data()
    {
        QTest::addColumn<bool>("content");
        QTest::newRow("json") << false;
        QTest::newRow("content to a sink") << true;
    }
    void noRedirectFromHttpsToHttp()
    {
        QFETCH(bool, content);
        // The redirect starts on TLS and points to a service without it; the other way round would
        // gain encryption and is not what this test covers.
        FakeService api(FakeService::Tls);
        FakeService plain;
        QVERIFY(api.start());
        QVERIFY(plain.start());
        plain.on("GET", "/landing", FakeResponse::data(QJsonObject {}));
        api.on("GET", "/moved",
               FakeResponse::withStatus(302).withHeader("Location", plain.url(QStringLiteral("/landing")).toEncoded()));
        HttpClientOptions options = optionsFor(api.baseUrl());
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(options);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        // Carries no header that identifies the caller, so the refusal can't come from the rule
        // about credentials.
        RequestOptions request;
        if (content) {
            request.responseType = ResponseType::Stream;
            request.responseSink = &sink;
        }
        const auto failure = test::failureOf(client.get(QStringLiteral("/moved"), {}, request));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Redirection refusee vers un autre serveur"));
        // Nothing may go out in clear text, not even the request line with its path.
        QVERIFY(plain.requests().isEmpty());
    }
};

// Registers the class with the test runner. The moc output included after it is needed because a
// Q_OBJECT class defined in a .cpp file has its meta-object code compiled in that same file, below
// the class.
KORVANE_TEST(HttpClientTest)

#include "http_client_test.moc"
