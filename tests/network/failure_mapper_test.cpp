/*
 * Checks how client errors, HTTP error replies and arbitrary exceptions become a Failure with a
 * kind, a message and optional details. One table drives the mapping: each row is turned into an
 * HttpClientError, mapped, and compared field by field. A separate test fetches a real reply from
 * a local fake service and builds the same error type from it, so the mapper also meets headers
 * and a body that went through Qt's network code. The remaining tests cover rethrowing, the
 * recognition of transport errors and the header lookup.
 */
#include "services/network/failure_mapper.h"
#include "services/network/safe_headers.h"
#include "services/network/transport_error.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCoroNetworkReply>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <stdexcept>

using namespace korvane;

// Lets the enums be used as table columns, which are stored as QVariant. The macro specialises a
// Qt template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(korvane::HttpErrorKind)
Q_DECLARE_METATYPE(korvane::FailureKind)

namespace {

// An empty optional becomes an invalid QVariant, equal to the table's none, so a column can expect
// absence. An optional holding "" gives a valid variant and is told apart from it.
template <typename T> QVariant toVariant(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// "name: value" lines into the client's lower-case header map.
QHash<QString, QStringList> headerMap(const QStringList& lines)
{
    QHash<QString, QStringList> headers;
    for (const QString& line : lines) {
        // Only the first colon splits, so a date value such as 07:28:00 stays whole.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Repeated names gather their values in order under one key. The value keeps its blanks,
        // so "Retry-After: 120 " is stored as " 120 " and the trimming is left to the code under
        // test.
        headers[line.left(colon).trimmed().toLower()].append(line.mid(colon + 1));
    }
    return headers;
}

// Starting point for the table rows and the direct tests alike; mapping() puts the row's own kind
// and cause over it afterwards.
HttpClientError badResponse(int status, QByteArray body = {}, QStringList headers = {}, QString message = {})
{
    HttpClientError e;
    e.kind = HttpErrorKind::BadResponse;
    e.method = "GET";
    e.url = QUrl(QStringLiteral("https://api.example.test/api/v1/x"));
    e.status = status;
    e.body = std::move(body);
    e.headers = headerMap(headers);
    e.message = std::move(message);
    return e;
}

// What an HTTP client knows of a finished reply with an error status.
HttpClientError errorFromReply(QNetworkReply& reply)
{
    HttpClientError e;
    e.kind = HttpErrorKind::BadResponse;
    e.method = "GET";
    e.url = reply.url();
    // A reply without an HTTP status has no such attribute, and toInt then gives 0.
    e.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Lower-case keys, as in headerMap, so the mapper sees one form of header map from both
    // sources.
    for (const auto& [name, value] : reply.rawHeaderPairs())
        e.headers[QString::fromLatin1(name).toLower()].append(QString::fromLatin1(value));
    // Reads what has arrived so far, so the reply must be finished or the body would be cut short.
    e.body = reply.readAll();
    return e;
}

// Parameters are copied into the coroutine's frame: the URL is taken by value to survive the
// suspension, while the manager is a bare pointer and must outlive the task.
QCoro::Task<Failure> fetchAndMap(QNetworkAccessManager* network, QUrl url)
{
    // Released with deleteLater because the coroutine may resume from within the reply's own
    // finished signal, where deleting the sender at once would pull it away while it is still
    // emitting.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network->get(QNetworkRequest(url)), [](QNetworkReply* r) { r->deleteLater(); });
    // An error status does not throw here. The reply simply finishes, and the status is read from
    // it afterwards.
    QNetworkReply* finished = co_await reply.get();
    Q_UNUSED(finished);
    co_return mapDioExceptionToFailure(errorFromReply(*reply));
}

} // namespace

class FailureMapperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mapping_data()
    {
        // The first seven columns describe the error to build, the last six the Failure expected
        // from it. The row helper streams the first group and each row adds the second, so the
        // order here has to match both.
        QTest::addColumn<HttpErrorKind>("errorKind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("causeType");
        QTest::addColumn<QString>("causeText");
        QTest::addColumn<QString>("clientMessage");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QVariant>("correlationId");
        QTest::addColumn<QVariant>("retryAfter");
        QTest::addColumn<QVariant>("statusCode");

        using K = HttpErrorKind;
        using F = FailureKind;
        const QVariant none;
        const auto text = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
        const QString slow = QStringLiteral("Le serveur met trop de temps a repondre");
        // Returns the row by reference so that the expected values can be streamed on after the
        // call. The body is a C string and ends at its first NUL byte.
        const auto row = [](const char* name, K errorKind, int status, const char* body, QStringList headers,
                             const char* causeType, const char* causeText, const char* clientMessage) -> QTestData& {
            return QTest::newRow(name) << errorKind << status << QByteArray(body) << headers
                                       << QString::fromUtf8(causeType) << QString::fromUtf8(causeText)
                                       << QString::fromUtf8(clientMessage);
        };

        // Kinds of client error.
        row("connect timeout", K::ConnectionTimeout, 0, "", {}, "", "", "x")
            << F::Network << slow << none << none << none << none;
        // The timeouts share one text. The row above also passes the client message "x", which
        // must not replace it.
        row("send timeout", K::SendTimeout, 0, "", {}, "", "", "")
            << F::Network << slow << none << none << none << none;
        row("receive timeout", K::ReceiveTimeout, 0, "", {}, "", "", "")
            << F::Network << slow << none << none << none << none;
        row("bad certificate", K::BadCertificate, 0, "", {}, "", "", "")
            << F::Server << "Certificat TLS invalide" << none << none << none << none;
        row("cancelled", K::Cancelled, 0, "", {}, "", "", "")
            << F::Unknown << "Requete annulee" << none << none << none << none;
        row("no connection", K::ConnectionError, 0, "", {}, "", "", "")
            << F::Network << "Pas de connexion au serveur" << none << none << none << none;
        // With the kind Unknown the cause decides. Here its type name marks a transport error; in
        // the next row the type is a plain IOError and the name at the head of the text does it.
        row("reset while reading", K::Unknown, 0, "", {}, "SocketException", "Connection reset by peer", "")
            << F::Network << "La connexion au serveur a ete interrompue" << none << none << none << none;
        row("transport by text form", K::Unknown, 0, "", {}, "IOError", "HandshakeException: bad record", "")
            << F::Network << "La connexion au serveur a ete interrompue" << none << none << none << none;
        // No transport error, so the message falls back step by step: the client's message, then
        // the cause as "type: text", then a fixed sentence. This row and the two after it take
        // away one source at a time.
        row("other with client message", K::Unknown, 0, "", {}, "FormatException", "bad", "flux illisible")
            << F::Unknown << "flux illisible" << none << none << none << none;
        row("other with cause only", K::Unknown, 0, "", {}, "FormatException", "bad", "")
            << F::Unknown << "FormatException: bad" << none << none << none << none;
        row("other with nothing", K::Unknown, 0, "", {}, "", "", "")
            << F::Unknown << "Erreur inattendue" << none << none << none << none;

        // Error statuses.
        row("404 keeps no code", K::BadResponse, 404, R"({"message":"Introuvable","code":"ITEM_NOT_FOUND"})", {}, "",
            "", "")
            << F::NotFound << "Introuvable" << none << none << none << none;
        // Message and code both come from the first entry of errors, and its clientMessage goes
        // before its message: "Nom deja pris", not "dup".
        row("422 errors list", K::BadResponse, 422,
            R"({"errors":[{"code":"NAME_TAKEN","clientMessage":"Nom deja pris","message":"dup"}]})", {}, "", "", "")
            << F::Validation << "Nom deja pris" << text("NAME_TAKEN") << none << none << none;
        // An empty message in the body still counts as one for a 400 and keeps the client message
        // "x" out.
        row("empty message kept", K::BadResponse, 400, R"({"message":"","errors":[{"message":""}]})", {}, "", "", "x")
            << F::Validation << "" << none << none << none << none;
        // For a 429 the empty message is replaced by a fixed text. A 429 with no body at all reads
        // "Erreur HTTP 429" instead, as the retry-after rows expect.
        row("429 empty message", K::BadResponse, 429, R"({"message":"","errors":[{"message":""}]})", {}, "", "", "")
            << F::RateLimit << "Trop de requetes. Reessayez plus tard." << none << none << none << none;
        row("meta message", K::BadResponse, 400, R"({"meta":{"message":"meta dit non"}})", {}, "", "", "")
            << F::Validation << "meta dit non" << none << none << none << none;
        // Without a message from body or client the text is built from the status. Server failures
        // made from a status also carry it as statusCode, while rows of other kinds expect none.
        row("503 no body", K::BadResponse, 503, "", {}, "", "", "")
            << F::Server << "Erreur HTTP 503" << none << none << none << QVariant(503);
        row("503 client message", K::BadResponse, 503, "", {}, "", "", "Service Unavailable")
            << F::Server << "Service Unavailable" << none << none << none << QVariant(503);
        // A status with no kind of its own falls back to Server, even one below the error range.
        row("status below 400", K::BadResponse, 302, "", {}, "", "", "")
            << F::Server << "Erreur HTTP 302" << none << none << none << QVariant(302);
        // The stored value is " 120 "; it is trimmed and read as whole seconds, giving 120.
        row("429 retry-after seconds", K::BadResponse, 429, "", { "Retry-After: 120 " }, "", "", "")
            << F::RateLimit << "Erreur HTTP 429" << none << none << QVariant(qint64(120)) << none;
        // HTTP also allows a date here. It is not converted: the delay stays absent and the rest
        // of the failure is unaffected.
        row("429 retry-after date", K::BadResponse, 429, "", { "retry-after: Wed, 21 Oct 2026 07:28:00 GMT" }, "", "",
            "")
            << F::RateLimit << "Erreur HTTP 429" << none << none << none << none;
        // Far above the qint64 maximum of about 9.2e18; the value is dropped, neither wrapped nor
        // clamped.
        row("429 retry-after huge", K::BadResponse, 429, "", { "retry-after: 99999999999999999999999" }, "", "", "")
            << F::RateLimit << "Erreur HTTP 429" << none << none << none << none;
        // Preference decides, not the order of arrival: x-trace-id is listed first, yet
        // x-request-id is taken.
        row("request id wins", K::BadResponse, 500, "", { "x-trace-id: t-1", "x-request-id: r-1" }, "", "", "")
            << F::Server << "Erreur HTTP 500" << none << text("r-1") << none << QVariant(500);
        // A value of blanks counts as missing, so the search moves on to the next header, and a
        // header goes before the body's traceId.
        row("blank header skipped", K::BadResponse, 500, R"({"traceId":"b-1"})",
            { "X-Request-Id:   ", "X-Correlation-Id: c-1" }, "", "", "")
            << F::Server << "Erreur HTTP 500" << none << text("c-1") << none << QVariant(500);
        // In the body an empty traceId is passed over as well, and requestId goes before
        // correlationId.
        row("correlation from body", K::BadResponse, 500, R"({"traceId":"","requestId":"q-1","correlationId":"c-2"})",
            {}, "", "", "")
            << F::Server << "Erreur HTTP 500" << none << text("q-1") << none << QVariant(500);
        row("401 code from error", K::BadResponse, 401, R"({"message":"Session expiree","error":"TOKEN_EXPIRED"})", {},
            "", "", "")
            << F::Auth << "Session expiree" << text("TOKEN_EXPIRED") << none << none << none;
        // An empty top-level code does not stop the search, which goes on to meta.errorCode.
        row("meta errorCode after empty code", K::BadResponse, 403, R"({"code":"","meta":{"errorCode":"NO_ACCESS"}})",
            {}, "", "", "")
            << F::Forbidden << "Erreur HTTP 403" << text("NO_ACCESS") << none << none << none;
        // The last source behaves differently: an empty code in the errors list is kept, so "" is
        // expected here and not none.
        row("code from errors list", K::BadResponse, 409, R"({"errors":[{"code":""}]})", {}, "", "", "")
            << F::Conflict << "Erreur HTTP 409" << text("") << none << none << none;
        // The code is passed on for this status and the ones below, whereas the 404 row drops the
        // one in its body.
        row("410", K::BadResponse, 410, R"({"code":"LINK_EXPIRED"})", {}, "", "", "")
            << F::Gone << "Erreur HTTP 410" << text("LINK_EXPIRED") << none << none << none;
        row("413", K::BadResponse, 413, R"({"code":"TOO_BIG"})", {}, "", "", "")
            << F::PayloadTooLarge << "Erreur HTTP 413" << text("TOO_BIG") << none << none << none;
        row("451", K::BadResponse, 451, R"({"code":"DLP"})", {}, "", "", "")
            << F::PolicyBlocked << "Erreur HTTP 451" << text("DLP") << none << none << none;

        // Hostile bodies only lose the message, code and correlation id.
        const auto hostile = [&](const char* name, const char* body) {
            // With no message from body or client the text comes from the status, so one
            // expectation fits each of these bodies.
            row(name, K::BadResponse, 500, body, {}, "", "", "")
                << F::Server << "Erreur HTTP 500" << none << none << none << QVariant(500);
        };
        hostile("html body", "<html><body>Bad gateway</body></html>");
        hostile("json list", R"([{"message":"x"}])");
        hostile("json text", R"("message")");
        hostile("truncated json", "{\"message\":\"x");
        // Valid JSON with the wrong types. Values are not converted to text, so 42 must not turn
        // into the message "42".
        hostile("wrong types", R"({"message":42,"code":["A"],"errors":"x","meta":[1],"traceId":7})");
        // Only the first entry counts; the message "y" in the second is not searched for.
        hostile("errors first not object", R"({"errors":["x",{"message":"y"}]})");
        // 1e999999 and -1e400 lie beyond the range of a double, about 1.8e308. However they are
        // parsed, a number must not end up as message, code or id.
        hostile("huge numbers", R"({"message":1e999999,"code":-1e400,"requestId":123456789012345678901234567890})");
        // The bytes 0xff and 0xfe cannot occur in UTF-8, and the closing brace is absent too.
        hostile("invalid utf-8", "{\"message\":\"\xff\xfe\"");
        // 20,000 open brackets: a parser recursing without a limit could run out of stack. The
        // temporary array lives until the call has returned, so the pointer stays valid.
        hostile("deep nesting", QByteArray(20000, '[').constData());
    }

    void mapping()
    {
        QFETCH(HttpErrorKind, errorKind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, headers);
        QFETCH(QString, causeType);
        QFETCH(QString, causeText);
        QFETCH(QString, clientMessage);

        // badResponse sets the kind to BadResponse, so the row's kind has to be assigned after it.
        // The cause is filled only for rows that name a type and otherwise stays an empty
        // optional.
        HttpClientError error = badResponse(status, body, headers, clientMessage);
        error.kind = errorKind;
        if (!causeType.isEmpty())
            error.cause = TransportCause { causeType, causeText };

        const Failure failure = mapDioExceptionToFailure(error);
        QTEST(failure.kind(), "kind");
        QTEST(failure.message(), "message");
        QTEST(toVariant(failure.code()), "code");
        QTEST(toVariant(failure.correlationId()), "correlationId");
        QTEST(toVariant(failure.retryAfterSeconds()), "retryAfter");
        QTEST(toVariant(failure.statusCode()), "statusCode");

        // The client's error travels along as the cause.
        const auto* cause = dynamic_cast<const HttpClientError*>(failure.cause().get());
        // The cast gives null for an absent cause or one of another type, so this check has to
        // come before its fields are read.
        QVERIFY(cause);
        QCOMPARE(cause->status, status);
        QCOMPARE(cause->kind, errorKind);
    }

    void mappedFailureRaisesItsOwnKind()
    {
        // The value is held as a plain Failure, yet raise has to throw the class that belongs to
        // its kind, or a handler for NotFoundFailure would miss it.
        const Failure failure = mapDioExceptionToFailure(badResponse(404));
        QVERIFY_THROWS_EXCEPTION(NotFoundFailure, failure.raise());
    }

    void anyErrorBecomesAFailure()
    {
        const NotFoundFailure original(QStringLiteral("absent"), FailureDetails { nullptr, QStringLiteral("r-9") });
        // An exception that already is a Failure comes back equal to the original instead of being
        // wrapped as an unknown error.
        QCOMPARE(failureFromException(std::make_exception_ptr(original)), original);

        const Failure fromHttp = failureFromException(std::make_exception_ptr(badResponse(410)));
        QCOMPARE(fromHttp.kind(), FailureKind::Gone);

        const Failure fromStd = failureFromException(std::make_exception_ptr(std::runtime_error("disque plein")));
        QCOMPARE(fromStd.kind(), FailureKind::Unknown);
        QCOMPARE(fromStd.message(), QStringLiteral("disque plein"));

        // C++ can throw any type. An int has no text to offer, so the fixed message is used.
        const Failure fromAnything = failureFromException(std::make_exception_ptr(42));
        QCOMPARE(fromAnything.kind(), FailureKind::Unknown);
        QCOMPARE(fromAnything.message(), QStringLiteral("Erreur inattendue"));

        QVERIFY_THROWS_EXCEPTION(RateLimitFailure, rethrowAsFailure(std::make_exception_ptr(badResponse(429))));
    }

    void transportErrors_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("transport");
        QTest::newRow("socket") << "SocketException"
                                << "" << true;
        QTest::newRow("http framing") << "HttpException"
                                      << "Connection closed" << true;
        QTest::newRow("tls") << "TlsException"
                             << "" << true;
        QTest::newRow("handshake") << "HandshakeException"
                                   << "" << true;
        QTest::newRow("certificate") << "CertificateException"
                                     << "" << true;
        QTest::newRow("client connection") << "HttpClientConnectionError"
                                           << "" << true;
        QTest::newRow("named in text") << "IOError"
                                       << "SocketException: reset" << true;
        // Inside the text a name counts only with its colon, and the type name has to match as a
        // whole: the next row's SocketExceptionWrapper is not taken for a SocketException.
        QTest::newRow("name without colon") << "IOError"
                                            << "SocketException reset" << false;
        QTest::newRow("longer type name") << "SocketExceptionWrapper"
                                          << "" << false;
        QTest::newRow("other") << "FormatException"
                               << "bad json" << false;
    }

    void transportErrors()
    {
        QFETCH(QString, typeName);
        QFETCH(QString, text);
        QFETCH(bool, transport);
        QCOMPARE(isTransportError(TransportCause { typeName, text }), transport);
        // Does not depend on the row: an absent cause is not a transport error.
        QVERIFY(!isTransportError(std::optional<TransportCause>()));
    }

    void mapsARealErrorResponse()
    {
        test::FakeService service;
        QVERIFY(service.start());
        // The segments with a colon are placeholders; the request below fills them with d and i.
        service.on("GET", "/api/v1/drives/:driveId/items/:itemId",
            test::FakeResponse::json(
                429, QJsonObject { { "errors", QJsonArray { QJsonObject { { "message", "" } } } } })
                .withHeader("Retry-After", "30")
                .withHeader("X-Request-Id", "req-42"));
        QNetworkAccessManager network;

        const Failure failure
            = test::runTask(fetchAndMap(&network, service.url(QStringLiteral("/api/v1/drives/d/items/i"))));
        // Same text as the table's 429 row with an empty message; the delay and the id come from
        // the reply's headers.
        QCOMPARE(failure.kind(), FailureKind::RateLimit);
        QCOMPARE(failure.message(), QStringLiteral("Trop de requetes. Reessayez plus tard."));
        QCOMPARE(failure.retryAfterSeconds(), std::optional<qint64>(30));
        QCOMPARE(failure.correlationId(), std::optional<QString>(QStringLiteral("req-42")));
        QCOMPARE(service.requests().size(), 1);
    }

    void safeHeaders()
    {
        // The first of two values wins and is trimmed, "  r-1 " giving "r-1". The lookup also
        // ignores the case of the name asked for.
        const auto headers = headerMap({ "x-request-id:  r-1 ", "x-request-id: r-2", "x-blank:   " });
        QCOMPARE(SafeHeaders::firstValue(headers, u"X-Request-ID"), std::optional<QString>(QStringLiteral("r-1")));
        QCOMPARE(SafeHeaders::firstValue(headers, u"x-blank"), std::nullopt);
        QCOMPARE(SafeHeaders::firstValue(headers, u"x-missing"), std::nullopt);
        // A name that is present with an empty list: there is no first value to take, and the
        // lookup must report none.
        QHash<QString, QStringList> noValue { { QStringLiteral("x-empty"), {} } };
        QCOMPARE(SafeHeaders::firstValue(noValue, u"x-empty"), std::nullopt);
    }
};
KORVANE_TEST(FailureMapperTest)

#include "failure_mapper_test.moc"
