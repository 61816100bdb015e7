/*
 * Checks how a release manifest is fetched, parsed, compared with the installed version and turned
 * into an UpdateStatus, and how that answer reaches the update card. UpdateFixture runs a TLS fake
 * service that plays both the API and the release host, with a manual clock and in-memory storage,
 * so time and stored state are under the test's control. A test sets the fixture's system if
 * needed, calls start, publishes a response and then runs check or checkThrottled. The system has
 * to be set before start, which builds the checker from it; the installed version may change
 * later. A check that fails logs one warning, which the test must announce beforehand.
 */
#include "core/common/clock.h"
#include "core/storage/secure_token_storage.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_list_tile.h"
#include "features/settings/presentation/update_card.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "services/network/dio_client.h"
#include "services/network/tls_pinning_config.h"
#include "services/update/release_manifest.h"
#include "services/update/update_checker.h"
#include "shared_models/failure.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

namespace korvane::test {

namespace {

// Shared by publish and manifestRequests, so the route that is answered and the route that is
// counted cannot drift apart.
const QString kManifestRoute = UpdateChecker::manifestPath;

// Builds a manifest with fixed notes and publication time, leaving version, build and Windows
// entry to the caller. Passing QJsonValue::Undefined leaves the windows key out altogether, while
// an empty object keeps the key without any address; the tests need both forms.
QJsonObject manifestJson(const QString& version, qint64 build, const QJsonValue& windows)
{
    QJsonObject json { { "version", version }, { "buildNumber", build }, { "notes", "Corrections" },
        { "publishedAt", "2024-05-01T08:00:00Z" } };
    if (!windows.isUndefined())
        json.insert("windows", windows);
    return json;
}

// The application's client over the loopback release host, with a session token stored,
// so that a token leaking to the release host would show.
struct UpdateFixture {
    // TLS is required because manifestLocation gives an invalid address for a plain HTTP base.
    FakeService service { FakeService::Tls };
    // Starts at noon UTC on 1 June 2024 and moves only through advanceSecs, so the 24-hour limit
    // can be tested to the second.
    ManualClock clock { QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC) };
    InMemoryPreferences preferences;
    std::shared_ptr<SecureTokenStorage> tokens
        = std::make_shared<SecureTokenStorage>(std::make_shared<InMemorySecureStore>());
    std::shared_ptr<HttpClient> client;
    // Matches the versions used in the tables: 1.3.0 is newer, and 1.2.9 is newer only with a
    // build above 42.
    InstalledVersion installed { "1.2.9", "42" };
    // Whose installers the checker reads; most cases are the Windows entries'.
    std::optional<ReleaseSystem> system = ReleaseSystem::Windows;
    // Declared last and so destroyed first, since it is built from the client, the preferences and
    // the clock above, and its lookup reads installed through this fixture. For the same reason
    // the fixture must not be copied or moved after start.
    std::unique_ptr<UpdateChecker> checker;

    // apiHost: the API's host name; the release host is always 127.0.0.1.
    bool start(const QString& apiHost = QStringLiteral("127.0.0.1"), TlsPinningConfig pins = {})
    {
        if (!service.start())
            return false;
        // Only the host name is replaced; scheme and port stay those of the fake service. With
        // "localhost" the API and the release host are therefore two hosts to the client but one
        // server here.
        QUrl api = service.baseUrl();
        api.setHost(apiHost);
        DioClientOptions options;
        options.baseUrl = api;
        options.pins = std::move(pins);
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = DioClient::create(tokens, options);
        // Saved through the real token storage and valid for an hour from the clock's start, so
        // the client has a token it could attach and the missing header in the tests means
        // something.
        runTask(tokens->save(QStringLiteral("session-token"), clock.nowUtc().addSecs(3600), QStringLiteral("rt")));
        const QUrl location = UpdateChecker::manifestLocation(service.baseUrl());
        // Reads installed at the time of the check, not at construction, so a test may still
        // change the build number after start.
        const InstalledVersionLookup lookup = [this] { return installed; };
        // Without a system the shorter constructor is used, which leaves the choice to the
        // checker's own default for this build.
        checker = system ? std::make_unique<UpdateChecker>(*client, preferences, location, lookup, clock, *system)
                         : std::make_unique<UpdateChecker>(*client, preferences, location, lookup, clock);
        return true;
    }

    void publish(const FakeResponse& response) { service.on("GET", kManifestRoute, response); }
    // Counts every attempt that reached the service, so one check whose dropped connection is
    // retried adds more than one.
    int manifestRequests() const { return service.requestsTo("GET", kManifestRoute).size(); }
};

// The manifest as the release host publishes it, with both systems' entries.
QJsonObject publishedManifest(const QString& version)
{
    // Build 7 is below the installed 42, so publishing 1.2.9 through this function gives a release
    // that is not newer.
    QJsonObject json = manifestJson(version, 7,
        QJsonObject { { "appinstallerUrl", "https://rel.example/k.appinstaller" },
            { "msixUrl", "https://rel.example/k.msix" } });
    json.insert("macos", QJsonObject { { "dmgUrl", "https://rel.example/k.dmg" } });
    return json;
}

// JSON written with single quotes, readable in a test table.
QByteArray singleQuotedJson(const char* json)
{
    // Every single quote becomes a double one, so the JSON passed in cannot contain an apostrophe
    // inside a text.
    return QByteArray(json).replace('\'', '"');
}

void expectFailureLog()
{
    // Has to run before the check that fails, and once for each such check: Qt Test drops one
    // matching warning per call and fails the test if the announced warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Verification de mise a jour echouee")));
}

} // namespace

class UpdateCheckerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionComparison_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<qint64>("offeredBuild");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<qint64>("installedBuild");
        QTest::addColumn<bool>("newer");
        // Part by part as numbers, 10 is above 9, while a comparison as text would put "1.2.10"
        // before "1.2.9". The ll suffix matters too: a plain 0 is an int and would not match the
        // qint64 column.
        QTest::newRow("numeric, not textual") << "1.2.10" << 0ll << "1.2.9" << 0ll << true;
        QTest::newRow("minor decides before patch") << "1.2.99" << 0ll << "1.3" << 0ll << false;
        // The build number counts only when the versions are equal, so the installed build 99 does
        // not outweigh major 10 against 9.
        QTest::newRow("major decides") << "10.0.0" << 0ll << "9.99.99" << 99ll << true;
        QTest::newRow("older major") << "1.9.9" << 99ll << "2.0.0" << 0ll << false;
        QTest::newRow("equal, larger build") << "1.2.9" << 43ll << "1.2.9" << 42ll << true;
        QTest::newRow("equal, same build") << "1.2.9" << 42ll << "1.2.9" << 42ll << false;
        QTest::newRow("missing part reads 0") << "1.2" << 1ll << "1.2.0" << 0ll << true;
        // The third part "3-beta" is not a number and reads as 0, so 2.1.0 meets 2.1.0 with equal
        // builds and is not newer. Were the 3 kept, this row would be true.
        QTest::newRow("suffix reads 0") << "2.1.3-beta" << 0ll << "2.1.0" << 0ll << false;
        QTest::newRow("fourth part ignored") << "1.2.3.9" << 0ll << "1.2.3" << 0ll << false;
        QTest::newRow("blanks around parts") << " 1 . 3 . 0 " << 0ll << "1.2.0" << 0ll << true;
    }
    void versionComparison()
    {
        QFETCH(QString, offered);
        QFETCH(qint64, offeredBuild);
        QFETCH(QString, installed);
        QFETCH(qint64, installedBuild);
        QFETCH(bool, newer);
        ReleaseManifest manifest;
        manifest.version = offered;
        manifest.buildNumber = offeredBuild;
        QCOMPARE(manifest.isNewerThan(installed, installedBuild), newer);
    }

    // Valid manifests: what the check answers, fetched without credentials.
    void answersFromTheManifest_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("installedBuild");
        QTest::addColumn<QString>("installer"); // empty: up to date
        const QJsonObject both { { "appinstallerUrl", "https://rel.example/k.appinstaller" },
            { "msixUrl", "https://rel.example/k.msix" } };
        const auto doc = [](const QJsonObject& o) { return QJsonDocument(o).toJson(); };
        // Version 1.3.0 is above the installed 1.2.9, so the build of 1 plays no part. With both
        // addresses present, the App Installer one wins.
        QTest::newRow("App Installer before MSIX") << doc(manifestJson("1.3.0", 1, both)) << "42"
                                                   << "https://rel.example/k.appinstaller";
        QTest::newRow("MSIX alone") << doc(
            manifestJson("1.3.0", 1, QJsonObject { { "msixUrl", "https://rel.example/k.msix" } }))
                                    << "42"
                                    << "https://rel.example/k.msix";
        // The card opens addresses in the browser: an App Installer protocol address is
        // passed over for the MSIX one, and alone it offers nothing.
        const QString protocol = QStringLiteral("ms-appinstaller:?source=https://rel.example/k.appinstaller");
        QTest::newRow("App Installer protocol before MSIX") << doc(manifestJson(
            "1.3.0", 1, QJsonObject { { "appinstallerUrl", protocol }, { "msixUrl", "https://rel.example/k.msix" } }))
                                                            << "42"
                                                            << "https://rel.example/k.msix";
        QTest::newRow("App Installer protocol alone")
            << doc(manifestJson("1.3.0", 1, QJsonObject { { "appinstallerUrl", protocol } })) << "42" << QString();
        // A newer release without a usable installer address is answered as up to date, not as a
        // failure, since there would be nothing to open.
        QTest::newRow("newer without windows object")
            << doc(manifestJson("1.3.0", 1, QJsonValue::Undefined)) << "42" << QString();
        QTest::newRow("newer with neither address")
            << doc(manifestJson("1.3.0", 1, QJsonObject {})) << "42" << QString();
        QTest::newRow("same version and build") << doc(manifestJson("1.2.9", 42, both)) << "42" << QString();
        // The versions are equal, so the builds decide: "b42" reads as 0, and the offered 1 is
        // above it.
        QTest::newRow("installed build not a number reads 0") << doc(manifestJson("1.2.9", 1, both)) << "b42"
                                                              << "https://rel.example/k.appinstaller";
        // The fraction is cut off, not rounded: 17 against the installed 17 is not newer, whereas
        // 18 would have been offered.
        QTest::newRow("build 17.9 counts as 17")
            << singleQuotedJson("{'version':'1.2.9','buildNumber':17.9,'windows':{'msixUrl':'https://rel.example/m'}}")
            << "17" << QString();
        // Null stands for a missing value in the optional fields, an unknown key is ignored, and
        // 1.2.10 is newer than 1.2.9 without any build number.
        QTest::newRow("nulls count as absent")
            << singleQuotedJson("{'version':'1.2.10','buildNumber':null,'notes':null,'publishedAt':null,'macos':null,"
                                "'windows':{'appinstallerUrl':null,'msixUrl':'https://rel.example/m'},'extra':[1]}")
            << "42"
            << "https://rel.example/m";
    }
    void answersFromTheManifest()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, installedBuild);
        QFETCH(QString, installer);
        UpdateFixture f;
        QVERIFY(f.start());
        f.installed.buildNumber = installedBuild;
        f.publish(FakeResponse::raw(200, body, "application/json"));

        const UpdateStatus status = runTask(f.checker->check());
        // An empty installer column expects the whole status to equal UpdateUpToDate, so an
        // UpdateAvailable with an empty address would not pass.
        if (installer.isEmpty()) {
            QCOMPARE(status, UpdateStatus(UpdateUpToDate {}));
        } else {
            const auto* available = std::get_if<UpdateAvailable>(&status);
            QVERIFY(available);
            QCOMPARE(available->installerUrl, installer);
        }
        // The release host is on the API's own origin here: the token still stays home.
        QCOMPARE(f.manifestRequests(), 1);
        QVERIFY(!f.service.lastRequest().hasHeader("authorization"));
    }

    void availableUpdateCarriesTheManifest()
    {
        UpdateFixture f;
        QVERIFY(f.start());
        f.publish(
            FakeResponse::json(200, manifestJson("1.3.0", 7, QJsonObject { { "msixUrl", "https://rel.example/m" } })));
        const UpdateStatus status = runTask(f.checker->check());
        // In order: version, build, notes, the absent App Installer address and the MSIX address.
        // The absent one has to be nullopt, not an empty string.
        const ReleaseManifest expected { "1.3.0", 7, QStringLiteral("Corrections"), std::nullopt,
            QStringLiteral("https://rel.example/m") };
        QCOMPARE(status, UpdateStatus(UpdateAvailable { expected, QStringLiteral("https://rel.example/m") }));
    }

    // Anything that is not a trustworthy manifest fails the check, with the fixed message.
    void brokenManifests_data()
    {
        QTest::addColumn<FakeResponse>("response");
        const auto body
            = [](const char* json) { return FakeResponse::raw(200, singleQuotedJson(json), "application/json"); };
        QTest::newRow("not JSON") << FakeResponse::raw(200, "<html>", "text/html");
        QTest::newRow("empty body") << FakeResponse::raw(200, "", "application/json");
        QTest::newRow("a list") << body("[{'version':'9.0.0'}]");
        QTest::newRow("no version") << body("{'buildNumber':1}");
        // A present field of the wrong type fails the whole check, even when the version alone
        // would make 9.0.0 newer. This is stricter than null, which passes as absent in optional
        // fields but not for the version.
        QTest::newRow("version a number") << body("{'version':9}");
        QTest::newRow("version null") << body("{'version':null}");
        QTest::newRow("build a text") << body("{'version':'9.0.0','buildNumber':'12'}");
        QTest::newRow("notes a number") << body("{'version':'9.0.0','notes':5}");
        QTest::newRow("publishedAt a number") << body("{'version':'9.0.0','publishedAt':1714550400}");
        QTest::newRow("windows a text") << body("{'version':'9.0.0','windows':'https://rel.example/k'}");
        QTest::newRow("installer a number") << body("{'version':'9.0.0','windows':{'msixUrl':3}}");
        // The macOS entry is validated although the fixture checks for Windows, so an entry that
        // would not be used can still fail the manifest.
        QTest::newRow("macos address a list") << body("{'version':'9.0.0','macos':{'dmgUrl':['x']}}");
        QTest::newRow("plain HTTP installer")
            << body("{'version':'9.0.0','windows':{'msixUrl':'http://rel.example/k.msix'}}");
        QTest::newRow("local file installer") << body("{'version':'9.0.0','windows':{'msixUrl':'file:///C:/k.exe'}}");
        // The backslashes are halved twice, by C++ and then by JSON: eight in the source become
        // four in the body and two in the address, which reads \\host\share\k.msix.
        QTest::newRow("UNC installer") << body(
            "{'version':'9.0.0','windows':{'msixUrl':'\\\\\\\\host\\\\share\\\\k.msix'}}");
        QTest::newRow("relative installer") << body("{'version':'9.0.0','windows':{'msixUrl':'/k.msix'}}");
        QTest::newRow("script installer") << body("{'version':'9.0.0','windows':{'msixUrl':'javascript:alert(1)'}}");
        QTest::newRow("credentials in address")
            << body("{'version':'9.0.0','windows':{'msixUrl':'https://user:pw@rel.example/k.msix'}}");
        // The address inside the source parameter is checked as well. The same protocol with an
        // HTTPS source is accepted as valid and merely passed over.
        QTest::newRow("App Installer protocol over HTTP")
            << body("{'version':'9.0.0','windows':{'appinstallerUrl':'ms-appinstaller:?source=http://rel.example/k'}}");
        // The App Installer address is good and would be preferred, yet the bad MSIX address next
        // to it still fails the manifest.
        QTest::newRow("bad address beside a good one")
            << body("{'version':'9.0.0','windows':{'appinstallerUrl':'https://rel.example/k','msixUrl':'ftp://x/k'}}");
        // HTTP errors and a lost connection end in the same status and message as a malformed
        // body, so the user cannot tell them apart.
        QTest::newRow("not found") << FakeResponse::error(404, "absent");
        QTest::newRow("server error") << FakeResponse::error(503, "indisponible");
        QTest::newRow("connection dropped") << FakeResponse::dropConnection();
    }
    void brokenManifests()
    {
        QFETCH(FakeResponse, response);
        UpdateFixture f;
        QVERIFY(f.start());
        f.publish(response);
        expectFailureLog();
        const UpdateStatus status = runTask(f.checker->check());
        QCOMPARE(status, UpdateStatus(UpdateCheckFailed {}));
        QCOMPARE(std::get<UpdateCheckFailed>(status).message,
            QStringLiteral("Impossible de vérifier les mises à jour. Vérifiez votre connexion et réessayez."));
    }

    void aBuildWithoutHttpsReleaseHostCannotCheck()
    {
        QVERIFY(!UpdateChecker::manifestLocation(QUrl()).isValid());
        QVERIFY(!UpdateChecker::manifestLocation(QUrl("http://rel.example")).isValid());
        // The path is appended to the base path, and the trailing slash of "/base/" does not lead
        // to a double one.
        QCOMPARE(UpdateChecker::manifestLocation(QUrl("https://rel.example/base/")),
            QUrl("https://rel.example/base/korvane-releases/desktop/korvane/releases.json"));

        UpdateFixture f;
        QVERIFY(f.start());
        UpdateChecker checker(
            *f.client, f.preferences, QUrl(), [] { return InstalledVersion {}; }, f.clock);
        expectFailureLog();
        // The one failure the user is told of, whatever the cause.
        const UpdateStatus status = runTask(checker.check());
        QCOMPARE(status, UpdateStatus(UpdateCheckFailed {}));
        QCOMPARE(std::get<UpdateCheckFailed>(status).message,
            QStringLiteral("Impossible de vérifier les mises à jour. Vérifiez votre connexion et réessayez."));
        // An invalid location is noticed before any request is made, so the failure does not come
        // from the network.
        QVERIFY(f.service.requests().isEmpty());
    }

    void aFailingVersionLookupFailsTheCheck()
    {
        UpdateFixture f;
        QVERIFY(f.start());
        f.publish(FakeResponse::json(200, manifestJson("1.3.0", 1, QJsonObject {})));
        // The exception from the lookup must not leave check; it becomes the ordinary failed
        // status. The lambda names its return type because a body that only throws would be
        // deduced as void.
        UpdateChecker checker(
            *f.client, f.preferences, UpdateChecker::manifestLocation(f.service.baseUrl()),
            []() -> InstalledVersion { throw std::runtime_error("version illisible"); }, f.clock);
        expectFailureLog();
        QCOMPARE(runTask(checker.check()), UpdateStatus(UpdateCheckFailed {}));
    }

    // The certificate pins are the API's: a pinned build still reads the manifest from
    // the release host, while its API (here "localhost") is held to the pins.
    void pinsApplyToTheApiHostOnly()
    {
        UpdateFixture f;
        // The pin is 64 times the letter a, which the service's certificate does not match, so a
        // connection held to the pins has to fail.
        QVERIFY(f.start(QStringLiteral("localhost"), TlsPinningConfig::parse(QString(64, QLatin1Char('a')))));
        f.publish(
            FakeResponse::json(200, manifestJson("1.3.0", 1, QJsonObject { { "msixUrl", "https://rel.example/m" } })));
        // The route is answered on purpose: if the pins were not applied, the call below would
        // succeed instead of throwing for want of a route.
        f.service.on("GET", "/api/v1/me", FakeResponse::data(QJsonObject {}));

        QVERIFY(std::holds_alternative<UpdateAvailable>(runTask(f.checker->check())));
        QVERIFY_THROWS_EXCEPTION(Failure, runTask(f.client->get(QStringLiteral("/api/v1/me"))));
        // The connection is given up before the request is sent, so nothing is recorded, not even
        // a refused call.
        QVERIFY(f.service.requestsTo("GET", "/api/v1/me").isEmpty());
    }

    // At most one request per 24 hours on the injected clock, failed checks included.
    void throttledChecksRunOncePerDay()
    {
        UpdateFixture f;
        QVERIFY(f.start());
        f.publish(
            FakeResponse::json(200, manifestJson("1.3.0", 1, QJsonObject { { "msixUrl", "https://rel.example/m" } })));

        std::optional<UpdateAvailable> first = runTask(f.checker->checkThrottled());
        QVERIFY(first);
        QCOMPARE(first->manifest.version, QStringLiteral("1.3.0"));
        QCOMPARE(f.manifestRequests(), 1);
        // The time is stored as text without a trailing Z. Such text parses as local time unless
        // it carries an offset, hence the conversion to UTC before it is compared with the clock.
        const QDateTime stored
            = QDateTime::fromString(*f.preferences.getString(UpdateChecker::lastCheckKey), Qt::ISODateWithMs);
        QCOMPARE(stored.toUTC(), f.clock.nowUtc());
        QVERIFY(!f.preferences.getString(UpdateChecker::lastCheckKey)->endsWith(QLatin1Char('Z')));

        f.clock.advanceSecs(23 * 3600);
        QCOMPARE(runTask(f.checker->checkThrottled()), std::nullopt);
        QCOMPARE(f.manifestRequests(), 1);

        // 24 hours after the first: the network is down now. Nothing is returned, and the
        // failed check starts the 24 hours again.
        f.clock.advanceSecs(3600);
        // The clock now stands exactly 24 hours after the first check, and that is already enough
        // for a new one.
        f.publish(FakeResponse::dropConnection());
        expectFailureLog();
        QCOMPARE(runTask(f.checker->checkThrottled()), std::nullopt);
        // The client retries a dropped GET on its own: one check, several attempts.
        const int afterFailure = f.manifestRequests();
        QVERIFY(afterFailure > 1);
        // 23 hours and 3599 seconds make 86399 seconds, one short of the full day since the failed
        // check, so it must still be held off.
        f.clock.advanceSecs(23 * 3600 + 3599);
        QCOMPARE(runTask(f.checker->checkThrottled()), std::nullopt);
        QCOMPARE(f.manifestRequests(), afterFailure);

        // The user's own check ignores the throttle and leaves its time alone.
        const QString before = *f.preferences.getString(UpdateChecker::lastCheckKey);
        // Announced again because the earlier call covered only one warning, and this check fails
        // on the same dropped connection.
        expectFailureLog();
        runTask(f.checker->check());
        QVERIFY(f.manifestRequests() > afterFailure);
        QCOMPARE(*f.preferences.getString(UpdateChecker::lastCheckKey), before);
    }

    // Each system is offered its own installer or none: the manifest's Windows and macOS
    // entries are never offered to another system, which gets its releases with its
    // packages. This build's own checker is the one the application registers.
    void installersOfThisSystemOnly_data()
    {
        QTest::addColumn<int>("system"); // -1: this build's
        QTest::addColumn<QString>("published");
        QTest::addColumn<int>("answer"); // the UpdateStatus alternative
        QTest::addColumn<QString>("installer");
        // These numbers are positions in the UpdateStatus variant and are compared with index(),
        // so reordering its alternatives would break the table.
        const int upToDate = 0;
        const int available = 1;
        const int fromPackages = 2;
        QTest::newRow("Windows, newer") << int(ReleaseSystem::Windows) << "1.3.0" << available
                                        << "https://rel.example/k.appinstaller";
        QTest::newRow("Linux, newer") << int(ReleaseSystem::Linux) << "1.3.0" << fromPackages << QString();
        // The versions are equal and the published build 7 is below the installed 42, so nothing
        // is newer and the system packages are not mentioned either.
        QTest::newRow("Linux, same release") << int(ReleaseSystem::Linux) << "1.2.9" << upToDate << QString();
        // The manifest does carry a dmgUrl, but a newer release is still answered with the
        // packages and not with that address.
        QTest::newRow("macOS entry not used") << int(ReleaseSystem::MacOs) << "1.3.0" << fromPackages << QString();
        QTest::newRow("this build, newer") << -1 << "1.3.0" << fromPackages << QString();
    }
    void installersOfThisSystemOnly()
    {
        QFETCH(int, system);
        QFETCH(QString, published);
        QFETCH(int, answer);
        QFETCH(QString, installer);
        UpdateFixture f;
        // Set before start, which picks the checker's constructor by it; -1 becomes an empty
        // optional.
        f.system = system < 0 ? std::nullopt : std::optional<ReleaseSystem>(ReleaseSystem(system));
        QVERIFY(f.start());
        f.publish(FakeResponse::json(200, publishedManifest(published)));
        const UpdateStatus status = runTask(f.checker->check());
        QCOMPARE(int(status.index()), answer);
        if (const auto* offered = std::get_if<UpdateAvailable>(&status))
            QCOMPARE(offered->installerUrl, installer);
        if (const auto* packaged = std::get_if<UpdateFromSystemPackages>(&status))
            QCOMPARE(packaged->manifest.version, published);
        // The window's notice tells of an installer to run: none without one.
        const std::optional<UpdateAvailable> notice = runTask(f.checker->checkThrottled());
        QCOMPARE(notice.has_value(), !installer.isEmpty());
    }

    // On this system the about page's card, asked by the user, says where the release
    // comes from, offers no installer and never says it is available.
    void cardOffersNoInstallerOfAnotherSystem()
    {
        UpdateFixture f;
        f.system = std::nullopt;
        QVERIFY(f.start());
        f.publish(FakeResponse::json(200, publishedManifest(QStringLiteral("1.3.0"))));
        QStringList opened;
        // Declared after the fixture and the list, so the window and the card it owns are
        // destroyed before the objects that the card's callbacks refer to.
        QWidget window;
        auto* card = new UpdateCard([&f] { return f.checker->check(); },
            [&opened](const QUrl& url) {
                opened << url.toString();
                return true;
            },
            &window);
        window.show();
        auto* subtitle = card->findChild<AppListTile*>("updateTile")->findChild<QLabel*>("tileSubtitle");
        auto* check = card->findChild<AppButton*>("updateCheck");
        QTest::mouseClick(check, Qt::LeftButton);
        // The button is enabled again once the check is over, so the subtitle is read only after
        // the answer has arrived.
        QVERIFY(waitUntil([&] { return check->isEnabled(); }));
        QCOMPARE(subtitle->text(),
            QStringLiteral("La version 1.3.0 a été publiée. Sur ce système, Korvane se met à jour avec les paquets du "
                           "système."));
        QVERIFY(!subtitle->text().contains(QStringLiteral("disponible")));
        // isVisibleTo asks whether the button would show if the window does, so the result does
        // not depend on the window really being on screen.
        QVERIFY(!card->findChild<AppButton*>("updateInstall")->isVisibleTo(&window));
        QVERIFY(check->isVisibleTo(&window));
        QVERIFY(opened.isEmpty());
    }

    void storedTimesThatCannotHoldTheCheckOff_data()
    {
        QTest::addColumn<QString>("stored");
        // Neither value counts as an earlier check: "hier" cannot be parsed, and 2031 lies after
        // the clock's 2024. If a future time were honoured, checks would stop for years.
        QTest::newRow("not a time") << "hier";
        QTest::newRow("ahead of now") << "2031-01-01T00:00:00.000";
    }
    void storedTimesThatCannotHoldTheCheckOff()
    {
        QFETCH(QString, stored);
        UpdateFixture f;
        QVERIFY(f.start());
        // The same version and build as installed, so the throttled check returns nothing either
        // way. Only the request count shows that it ran.
        f.publish(FakeResponse::json(200, manifestJson("1.2.9", 42, QJsonObject {})));
        f.preferences.setString(UpdateChecker::lastCheckKey, stored);
        QCOMPARE(runTask(f.checker->checkThrottled()), std::nullopt);
        QCOMPARE(f.manifestRequests(), 1);
    }
};

KORVANE_TEST(UpdateCheckerTest)

} // namespace korvane::test

#include "update_checker_test.moc"
