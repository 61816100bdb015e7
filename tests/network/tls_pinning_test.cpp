/*
 * Checks how TLS certificate pins are read from text and how they decide whether a request may go
 * out. The parsing tests feed raw lists to the configuration. The connection tests start a local
 * TLS service, build clients with chosen pins and chain checking, then compare the resulting
 * failure with what the service recorded. Two of them vary the pins and the chain check
 * separately, so each barrier is seen working without the other. The service's own record of
 * requests and connections is what shows that a refusal came before any request was sent, or that
 * a connection was reused.
 */
#include "core/storage/secure_token_storage.h"
#include "network_fixture.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "services/network/argument_error.h"
#include "services/network/dio_client.h"
#include "services/network/tls_pinning.h"
#include "support/fake_service.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QJsonObject>
#include <QTest>

using namespace korvane;
using test::FakeResponse;
using test::FakeService;

namespace {
// Well formed, since a SHA-256 digest takes 64 hex digits, but not the digest of the service's
// certificate. It can therefore stand for "some other certificate" in the connection tests.
const QString validPin = QString(64, QLatin1Char('a'));
}

class TlsPinningTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesThePinList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pins"); // empty with "bad" set: rejected
        // Null, not merely empty, marks a row that must parse; the body tests it with isNull().
        QTest::addColumn<QString>("bad");
        QTest::newRow("empty") << "" << QStringList {} << QString();
        QTest::newRow("blanks and commas") << " , ,, " << QStringList {} << QString();
        // Pins are stored trimmed and in lower case, and the empty piece after the last comma is
        // dropped: "  AAA… ," yields the single pin "aaa…".
        QTest::newRow("upper case with blanks") << "  " + validPin.toUpper() + " ,"
                                                << QStringList { validPin } << QString();
        QTest::newRow("duplicates collapse") << validPin + "," + validPin << QStringList { validPin } << QString();
        // One digit short. The whole list is refused rather than the bad entry skipped, as a
        // silently dropped pin could leave pinning switched off.
        QTest::newRow("63 characters") << validPin.left(63) << QStringList {} << validPin.left(63);
        // The blanks around the value are expected back in the error, so parsing has to report the
        // piece as it was typed, before trimming.
        QTest::newRow("colons") << " aa:bb " << QStringList {} << " aa:bb ";
    }
    void parsesThePinList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pins);
        QFETCH(QString, bad);
        if (!bad.isNull()) {
            try {
                TlsPinningConfig::parse(text);
                QFAIL("a malformed pin was accepted");
            } catch (const ArgumentError& e) {
                // The error carries the parameter name, the offending piece and a fixed message;
                // all three are part of what callers may rely on.
                QCOMPARE(e.name(), QStringLiteral("pin"));
                QCOMPARE(e.invalidValue(), bad);
                QCOMPARE(e.message(), QStringLiteral("Pin TLS invalide : attendu hash SHA-256 hex 64 caracteres"));
            }
            return;
        }
        const TlsPinningConfig config = TlsPinningConfig::parse(text);
        // An empty list means pinning is off, which is not an error: the "empty" and "blanks and
        // commas" rows both end here with isActive() false.
        QCOMPARE(config.isActive(), !pins.isEmpty());
        // No row expects more than one distinct pin, so the order in which values() returns them
        // does not matter. A row with two different pins would need sorting first.
        QCOMPARE(QStringList(config.pins().values()), pins);
        // Asks in upper case for a pin stored in lower case, so matching must ignore case as well.
        // Rows without pins pass through the second operand.
        QVERIFY(config.matches(validPin.toUpper()) || pins.isEmpty());
    }

    void onlyAPinnedCertificateIsAccepted_data()
    {
        QTest::addColumn<QString>("pins");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("content"); // a body for a sink, on the client's transfer thread
        QTest::addColumn<bool>("verifyChain"); // off: the pins alone stand between the request and the peer
        // Two pins, of which just the second fits the service: one match in the list is enough, as
        // needed when a certificate is being replaced.
        const QString matching = validPin + "," + QString::fromLatin1(FakeService::certificateSha256Hex());
        QTest::newRow("other digest") << validPin << false << false << true;
        QTest::newRow("matching digest") << matching << true << false << true;
        // Without pins the decision rests on the chain alone, which is valid here, so the request
        // passes.
        QTest::newRow("no pins") << QString() << true << false << true;
        QTest::newRow("content, other digest") << validPin << false << true << true;
        QTest::newRow("content, matching digest") << matching << true << true << true;
        // Turning chain checking off must not turn the pins off with it; these rows would let the
        // request through if pins were looked at only after a chain check.
        QTest::newRow("unverified chain, other digest") << validPin << false << false << false;
        QTest::newRow("unverified chain, content, other digest") << validPin << false << true << false;
        QTest::newRow("unverified chain, content, matching digest") << matching << true << true << false;
    }
    void onlyAPinnedCertificateIsAccepted()
    {
        QFETCH(QString, pins);
        QFETCH(bool, accepted);
        QFETCH(bool, content);
        QFETCH(bool, verifyChain);
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        service.on("GET", "/api/v1/me", FakeResponse::data(QJsonObject {}));
        DioClientOptions options;
        options.baseUrl = service.baseUrl();
        options.pins = TlsPinningConfig::parse(pins);
        options.sslConfiguration = FakeService::clientSslConfiguration(); // the chain is valid
        if (!verifyChain)
            options.sslConfiguration->setPeerVerifyMode(QSslSocket::VerifyNone);
        auto storage = std::make_shared<SecureTokenStorage>(std::make_shared<InMemorySecureStore>());
        auto client = DioClient::create(storage, options);

        // The request holds just a pointer to this buffer, so it has to be open for writing before
        // the call and outlive it.
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        RequestOptions request;
        if (content) {
            request.responseType = ResponseType::Stream;
            request.responseSink = &sink;
        }
        // An empty result means the request succeeded, hence the negation when comparing with
        // "accepted".
        const auto failure = test::failureOf(client->get(QStringLiteral("/api/v1/me"), {}, request));
        QCOMPARE(!failure, accepted);
        // Bytes reach the sink in one case only: accepted and asked for as a stream. In the
        // "matching digest" row the request succeeds but the sink stays empty.
        QCOMPARE(sink.data().isEmpty(), !(accepted && content));
        if (failure) {
            QCOMPARE(failure->kind(), FailureKind::Server);
            QCOMPARE(failure->message(), QStringLiteral("Certificat TLS invalide"));
            // No status code, because the refusal comes from the handshake and not from an HTTP
            // answer.
            QVERIFY(!failure->statusCode());
            QVERIFY(service.requests().isEmpty()); // refused before a byte of the request left
        }
    }

    // Content transfers keep their connection for the next one: the pins of each transfer
    // still hold on it, whatever the transfer that opened it was checked against.
    void aKeptConnectionAnswersToThePinsOfEachTransfer_data()
    {
        QTest::addColumn<QString>("firstPins");
        QTest::addColumn<QString>("secondPins");
        QTest::addColumn<bool>("verifyChain");
        QTest::addColumn<bool>("accepted");
        const QString matching = validPin + "," + QString::fromLatin1(FakeService::certificateSha256Hex());
        QTest::newRow("matching, then matching") << matching << matching << true << true;
        QTest::newRow("matching, then other digest") << matching << validPin << true << false;
        QTest::newRow("no pins, then other digest") << QString() << validPin << true << false;
        QTest::newRow("unverified chain, no pins, then other digest") << QString() << validPin << false << false;
        QTest::newRow("unverified chain, no pins, then matching") << QString() << matching << false << true;
    }
    void aKeptConnectionAnswersToThePinsOfEachTransfer()
    {
        QFETCH(QString, firstPins);
        QFETCH(QString, secondPins);
        QFETCH(bool, verifyChain);
        QFETCH(bool, accepted);
        // One service for both clients, so its connection and request counts cover the two
        // transfers together.
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        service.on("GET", "/content", FakeResponse::raw(200, QByteArray(4096, 'c'), "application/octet-stream"));
        // Each call builds a separate client with its own storage and options. A connection shared
        // between two of them is therefore kept somewhere outside the client object.
        const auto clientWith = [&service, verifyChain](const QString& pins) {
            DioClientOptions options;
            options.baseUrl = service.baseUrl();
            options.pins = TlsPinningConfig::parse(pins);
            options.sslConfiguration = FakeService::clientSslConfiguration();
            if (!verifyChain)
                options.sslConfiguration->setPeerVerifyMode(QSslSocket::VerifyNone);
            auto storage = std::make_shared<SecureTokenStorage>(std::make_shared<InMemorySecureStore>());
            return DioClient::create(storage, options);
        };
        const auto download = [](HttpClient& client, QBuffer* sink) {
            RequestOptions request;
            request.responseType = ResponseType::Stream;
            request.responseSink = sink;
            return test::failureOf(client.get(QStringLiteral("/content"), {}, request));
        };
        auto first = clientWith(firstPins);
        QBuffer firstSink;
        firstSink.open(QIODevice::WriteOnly);
        // The first transfer has to succeed in every row, otherwise there is no kept connection to
        // test; its pins either match or are absent.
        QVERIFY(!download(*first, &firstSink));
        QCOMPARE(service.connectionCount(), 1);

        auto second = clientWith(secondPins);
        QBuffer secondSink;
        secondSink.open(QIODevice::WriteOnly);
        const auto failure = download(*second, &secondSink);
        QCOMPARE(!failure, accepted);
        // The first download accounts for one request. An accepted second one makes two, a refused
        // one leaves the count at 1.
        QCOMPARE(service.requests().size(), accepted ? 2 : 1); // a refusal sends nothing
        QCOMPARE(secondSink.data().isEmpty(), !accepted);
        if (failure)
            QCOMPARE(failure->message(), QStringLiteral("Certificat TLS invalide"));
        else
            QCOMPARE(service.connectionCount(), 1); // the same connection
    }

    void anUntrustedChainIsRefusedEvenWhenThePinMatches()
    {
        // No SSL configuration is given to this client, unlike the tests above, so nothing tells
        // it to trust the service's certificate. The pin fits, and the chain is the only reason
        // left to refuse.
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        service.on("GET", "/api/v1/me", FakeResponse::data(QJsonObject {}));
        DioClientOptions options;
        options.baseUrl = service.baseUrl();
        options.pins = TlsPinningConfig::parse(QString::fromLatin1(FakeService::certificateSha256Hex()));
        auto storage = std::make_shared<SecureTokenStorage>(std::make_shared<InMemorySecureStore>());
        auto client = DioClient::create(storage, options);
        const auto failure = test::failureOf(client->get(QStringLiteral("/api/v1/me")));
        QVERIFY(failure);
        // A chain failure is reported as Network, whereas a pin mismatch is reported as Server, so
        // the two causes stay distinguishable.
        QCOMPARE(failure->kind(), FailureKind::Network);
        QVERIFY(service.requests().isEmpty());
    }

    void fingerprintIsTheDigestOfTheDer()
    {
        QCOMPARE(TlsPinning::fingerprintHex(FakeService::certificate()), QString::fromLatin1(FakeService::certificateSha256Hex()));
        // A null certificate has no digest to compare and must be refused while pins are active.
        QVERIFY(!TlsPinning::accepts(QSslCertificate(), TlsPinningConfig::parse(validPin)));
    }
};

KORVANE_TEST(TlsPinningTest)

#include "tls_pinning_test.moc"
