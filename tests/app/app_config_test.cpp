/*
 * Hands AppConfig chosen values and compares what it derives from them: the ordered list of
 * deployment problems, and the cleaned lists of editor hosts and certificate pins. Small message
 * builders let a table row state which problems it expects and in which order. The API address is
 * reported as invalid, or else as local, as not HTTPS, or as both; the share address is only ever
 * reported as local here. A last check ties the default constructor to the compiled values.
 */
#include "app/config/app_config.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvane;

// AppConfigValues is filled by position: API address, share address, editor hosts, certificate
// pins.
class AppConfigTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deploymentProblems_data()
    {
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("share");
        QTest::addColumn<QStringList>("problems");

        // Stands alone in its rows: a value without a usable host gets no further message about
        // its scheme.
        const auto empty
            = [](const QString& v) { return QStringLiteral("API_BASE_URL est vide ou invalide (%1).").arg(v); };
        // Depends on the host only, so an https address on this machine gets it too. It comes
        // before the HTTPS message when both apply.
        const auto apiLocal = [](const QString& v) {
            return QStringLiteral("API_BASE_URL pointe sur la machine locale (%1) : le parametre CMake "
                                  "-DAPI_BASE_URL=<url de production> a ete oublie au build.")
                .arg(v);
        };
        // Covers schemes other than https in general, as the ws row shows, and not just http.
        const auto apiHttp = [](const QString& v) {
            return QStringLiteral(
                "API_BASE_URL n'est pas en HTTPS (%1) : les jetons de session circuleraient en clair.")
                .arg(v);
        };
        const auto shareLocal = [](const QString& v) {
            return QStringLiteral("PUBLIC_SHARE_URL pointe sur la machine locale (%1) : les liens partages seraient "
                                  "inutilisables par leurs destinataires.")
                .arg(v);
        };
        const QString prod = QStringLiteral("https://api.example.com");
        const QString prodShare = QStringLiteral("https://share.example.com");

        QTest::newRow("usable") << prod << prodShare << QStringList {};
        QTest::newRow("api empty") << QString() << prodShare << QStringList { empty(QString()) };
        // Without a scheme the whole text parses as a path, which leaves the host empty.
        QTest::newRow("api without host") << QStringLiteral("api.example.com") << prodShare
                                          << QStringList { empty(QStringLiteral("api.example.com")) };
        // The unclosed bracket makes the address unparsable.
        QTest::newRow("api not a url") << QStringLiteral("http://[::1") << prodShare
                                       << QStringList { empty(QStringLiteral("http://[::1")) };
        QTest::newRow("api local http with port") << QStringLiteral("http://localhost:8080") << prodShare
                                                  << QStringList { apiLocal(QStringLiteral("http://localhost:8080")),
                                                         apiHttp(QStringLiteral("http://localhost:8080")) };
        // The host is matched without regard to case, while the message still quotes the capitals
        // as given.
        QTest::newRow("api local in capitals") << QStringLiteral("https://LOCALHOST") << prodShare
                                               << QStringList { apiLocal(QStringLiteral("https://LOCALHOST")) };
        QTest::newRow("api emulator host") << QStringLiteral("https://10.0.2.2/api") << prodShare
                                           << QStringList { apiLocal(QStringLiteral("https://10.0.2.2/api")) };
        // Neither the brackets nor the port may hide the loopback host.
        QTest::newRow("api ipv6 loopback") << QStringLiteral("https://[::1]:8443") << prodShare
                                           << QStringList { apiLocal(QStringLiteral("https://[::1]:8443")) };
        QTest::newRow("api public http") << QStringLiteral("http://api.example.com") << prodShare
                                         << QStringList { apiHttp(QStringLiteral("http://api.example.com")) };
        QTest::newRow("api public other scheme") << QStringLiteral("ws://api.example.com") << prodShare
                                                 << QStringList { apiHttp(QStringLiteral("ws://api.example.com")) };
        QTest::newRow("share local http") << prod << QStringLiteral("http://127.0.0.1")
                                          << QStringList { shareLocal(QStringLiteral("http://127.0.0.1")) };
        // Unlike the API address, a public share address may use plain http.
        QTest::newRow("share public http") << prod << QStringLiteral("http://share.example.com") << QStringList {};
        QTest::newRow("share empty") << prod << QString() << QStringList {};
        QTest::newRow("both local") << QStringLiteral("http://127.0.0.1:8080")
                                    << QStringLiteral("http://localhost:3000")
                                    << QStringList { apiLocal(QStringLiteral("http://127.0.0.1:8080")),
                                           apiHttp(QStringLiteral("http://127.0.0.1:8080")),
                                           shareLocal(QStringLiteral("http://localhost:3000")) };
        // The value itself contains a placeholder. A single arg call does not rescan what it
        // inserts, so "%1" survives; a second chained call would replace it.
        QTest::newRow("value shown unchanged") << QStringLiteral("http://localhost/%1") << prodShare
                                               << QStringList { apiLocal(QStringLiteral("http://localhost/%1")),
                                                      apiHttp(QStringLiteral("http://localhost/%1")) };
    }

    // The lists are compared element by element, so the order of the messages is part of the
    // contract.
    void deploymentProblems()
    {
        QFETCH(QString, api);
        QFETCH(QString, share);
        const AppConfig config(AppConfigValues { api, share, {}, {} });
        QTEST(config.deploymentProblems(), "problems");
    }

    void listsAreTrimmed()
    {
        // Splitting at the commas gives " Docs.Example.com ", an empty piece and "
        // office.example.com"; trimming, lowering the case and dropping the empty piece leaves two
        // hosts.
        const AppConfig config(AppConfigValues { {}, {}, QStringLiteral(" Docs.Example.com ,, office.example.com"),
            QStringLiteral("sha256/AAA=, ,sha256/BBB=") });
        QCOMPARE(config.docsEditorHosts(),
            QStringList({ QStringLiteral("docs.example.com"), QStringLiteral("office.example.com") }));
        // Pins are trimmed and blank pieces dropped, but their case is kept, since base64 text is
        // case-sensitive.
        QCOMPARE(config.tlsCertPins(), QStringList({ QStringLiteral("sha256/AAA="), QStringLiteral("sha256/BBB=") }));
        // Empty text must give an empty list, not a list holding one empty pin.
        QVERIFY(AppConfig(AppConfigValues {}).tlsCertPins().isEmpty());
    }

    void defaultsToCompiledValues() { QCOMPARE(AppConfig().values(), AppConfig::compiledValues()); }
};
KORVANE_TEST(AppConfigTest)

#include "app_config_test.moc"
