/*
 * Sends one GET through a fake CONNECT proxy towards a fake TLS service, with a table row for each
 * mix of pins, credentials and proxy behaviour. A row starts both servers, builds the client, puts
 * the proxy in place for the application, and then checks what the proxy saw, what the service
 * saw, the failure and the log. The tunnel count tells how far a request came: failures with 0
 * stopped at the proxy, the one with 1 stopped at the certificate inside the tunnel.
 */
#include "network_fixture.h"
#include "services/network/http_client.h"
#include "services/network/tls_pinning_config.h"
#include "support/fake_connect_proxy.h"
#include "support/fake_service.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QTest>

using namespace korvane;
using test::FakeConnectProxy;
using test::FakeResponse;
using test::FakeService;

// Content bodies travel on the client's own transfer thread, not through Qt's manager:
// they must still take the proxy Qt would take, tunnel through it to the service with
// the service's pins checked inside the tunnel, and fail like any unreachable server when
// the proxy is down or will not tunnel, without the proxy's password in any log.
class ContentProxyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contentTravelsThroughTheProxy_data()
    {
        QTest::addColumn<QString>("pins"); // "", "service" (the service's certificate) or "other"
        QTest::addColumn<QString>("user"); // the client's proxy credentials
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("credentialsRequired"); // alice / s3cret-proxy
        // Status with which the proxy refuses the tunnel. It is passed to refuseWith in every row,
        // and 0 leaves the proxy tunnelling.
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("proxyDown");
        QTest::addColumn<QString>("failure"); // empty: the body arrives
        QTest::addColumn<int>("tunnels");
        QTest::addColumn<bool>("content"); // else a JSON request, through Qt's manager
        QTest::addColumn<bool>("noProxyVariable"); // no_proxy=* in the environment

        const QString noConnection = QStringLiteral("Pas de connexion au serveur");
        QTest::newRow("tunnel") << QString() << QString() << QString() << false << 0 << false << QString() << 1 << true
                                << false;
        QTest::newRow("tunnel with credentials")
            << QString() << QStringLiteral("alice") << QStringLiteral("s3cret-proxy") << true << 0 << false << QString()
            << 1 << true << false;
        QTest::newRow("pinned service through the tunnel") << QStringLiteral("service") << QString() << QString()
                                                           << false << 0 << false << QString() << 1 << true << false;
        // The service's certificate can be seen only inside the tunnel, so one tunnel is opened
        // before the pin fails, and still no request reaches the service.
        QTest::newRow("another pin through the tunnel")
            << QStringLiteral("other") << QString() << QString() << false << 0 << false
            << QStringLiteral("Certificat TLS invalide") << 1 << true << false;
        QTest::newRow("407, no credentials")
            << QString() << QString() << QString() << true << 0 << false << noConnection << 0 << true << false;
        QTest::newRow("407, wrong password") << QString() << QStringLiteral("alice") << QStringLiteral("wr0ng-pass")
                                             << true << 0 << false << noConnection << 0 << true << false;
        // The credentials are given though not required, so the password check on the log also
        // covers a refusal that has nothing to do with them.
        QTest::newRow("403") << QString() << QStringLiteral("alice") << QStringLiteral("s3cret-proxy") << false << 403
                             << false << noConnection << 0 << true << false;
        QTest::newRow("proxy down") << QString() << QStringLiteral("alice") << QStringLiteral("s3cret-proxy") << false
                                    << 0 << true << noConnection << 0 << true << false;
        // Qt chose the proxy; curl must not drop it for the environment's exceptions.
        QTest::newRow("no_proxy in the environment")
            << QString() << QString() << QString() << false << 0 << false << QString() << 1 << true << true;
        // Qt's own path says the same for a proxy that wants other credentials, will not
        // tunnel or is down.
        QTest::newRow("JSON, 407") << QString() << QStringLiteral("alice") << QStringLiteral("wr0ng-pass") << true << 0
                                   << false << noConnection << 0 << false << false;
        QTest::newRow("JSON, 403") << QString() << QString() << QString() << false << 403 << false << noConnection << 0
                                   << false << false;
        QTest::newRow("JSON, proxy down") << QString() << QString() << QString() << false << 0 << true << noConnection
                                          << 0 << false << false;
    }
    void contentTravelsThroughTheProxy()
    {
        QFETCH(QString, pins);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, credentialsRequired);
        QFETCH(int, refusal);
        QFETCH(bool, proxyDown);
        QFETCH(QString, failure);
        QFETCH(int, tunnels);
        QFETCH(bool, content);
        QFETCH(bool, noProxyVariable);

        // A TLS record holds at most 16,384 bytes, so this body needs at least 19 of them and the
        // sink has to collect the pieces in order.
        const QByteArray body = QByteArray(300'000, 'c');
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        service.on(
            "GET", "/api/v1/drives/d1/items/i1/content", FakeResponse::raw(200, body, "application/octet-stream"));
        FakeConnectProxy proxy;
        QVERIFY(proxy.start());
        if (credentialsRequired)
            proxy.requireCredentials("alice", "s3cret-proxy");
        proxy.refuseWith(refusal);
        if (proxyDown)
            proxy.stop();

        HttpClientOptions options;
        // Qt sends nothing for a loopback address through a proxy: the service by a name.
        options.baseUrl = QUrl(
            QStringLiteral("https://%1:%2").arg(QLatin1String(FakeService::kProxiedHostName)).arg(service.port()));
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(options);
        // The service's own fingerprint has to pass. 64 times 'a' has the form of a SHA-256 in
        // hex, 32 bytes, but is not the certificate's. Rows with empty pins leave the client
        // without any call to setCertificatePins.
        if (pins == QLatin1String("service"))
            client.setCertificatePins(
                TlsPinningConfig::parse(QString::fromLatin1(FakeService::certificateSha256Hex())));
        else if (pins == QLatin1String("other"))
            client.setCertificatePins(TlsPinningConfig::parse(QString(64, QLatin1Char('a'))));

        const test::ScopedApplicationProxy useProxy(proxy.proxy(user, password));
        // A null array means the variable was not set, in which case the guard unsets it again
        // instead of leaving it behind empty.
        const QByteArray noProxyBefore = qgetenv("no_proxy");
        if (noProxyVariable)
            qputenv("no_proxy", "*");
        // A guard, because a failing check returns from the middle of the test, and no_proxy=*
        // would then stay set for whatever runs next.
        const auto restoreNoProxy = qScopeGuard([&] {
            if (noProxyBefore.isNull())
                qunsetenv("no_proxy");
            else
                qputenv("no_proxy", noProxyBefore);
        });
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        RequestOptions request;
        // Stream and a sink make this a content transfer; without them the same address goes out
        // as an ordinary request. The ordinary rows all expect a failure, so the body is compared
        // only where there is a sink to hold it.
        if (content) {
            request.responseType = ResponseType::Stream;
            request.responseSink = &sink;
        }
        std::optional<Failure> failed;
        QStringList logged;
        {
            // Captures the log around the request alone; the lines are copied out before the
            // capture ends.
            const test::LogCapture everything(nullptr);
            failed = test::failureOf(client.get(QStringLiteral("/api/v1/drives/d1/items/i1/content"), {}, request));
            logged = everything.lines();
        }

        QCOMPARE(proxy.tunnelsOpened(), tunnels);
        // A stopped proxy receives no CONNECT, so there is no target to compare. Otherwise the
        // target must be the service's name and port, even when the tunnel is then refused.
        if (!proxyDown) {
            QCOMPARE(proxy.connectTargets().value(0),
                QByteArray(FakeService::kProxiedHostName) + ':' + QByteArray::number(service.port()));
        }
        // Basic authorization is the base64 form of user:password. The row with the wrong password
        // is checked too: the header must be sent as configured and the refusal left to the proxy.
        if (credentialsRequired && !user.isEmpty() && content)
            QCOMPARE(proxy.authorizations().value(0), "Basic " + (user + ':' + password).toUtf8().toBase64());
        if (failure.isEmpty()) {
            // On success the optional is empty and may not be read, hence the condition around the
            // message.
            QVERIFY2(!failed, failed ? qPrintable(failed->message()) : "");
            QCOMPARE(sink.data(), body);
            QCOMPARE(service.requests().size(), 1);
        } else {
            QVERIFY(failed);
            QCOMPARE(failed->message(), failure);
            // A certificate mismatch means a server did answer, so it is a Server failure;
            // whatever stops at the proxy is Network.
            QCOMPARE(failed->kind(),
                failure == QLatin1String("Certificat TLS invalide") ? FailureKind::Server : FailureKind::Network);
            // The proxy's own error answer must not end up in the sink as if it were content.
            QVERIFY(sink.data().isEmpty());
            QVERIFY(service.requests().isEmpty());
        }
        // Rows without a password are skipped, since every string contains the empty string and
        // each log line would fail the check.
        if (!password.isEmpty()) {
            for (const QString& line : logged)
                QVERIFY2(!line.contains(password), qPrintable(line));
            if (failed)
                QVERIFY(!failed->message().contains(password));
        }
    }
};

KORVANE_TEST(ContentProxyTest)

#include "content_proxy_test.moc"
