/*
 * Tests the two settings cubits without widgets: a real HTTP client and data source stand between
 * each cubit and a fake service over TLS. The usual path is load, edit, save, after which the
 * cubit's state and the request bytes are compared with exact values. runTask waits for a
 * coroutine's result, so the steps run in order, and the load has to come first because edits and
 * saves work on a loaded state. The parser of the day count is tested alone, with no service.
 */
#include "features/admin/application/sharing_policies_cubit.h"
#include "features/admin/application/watermark_cubit.h"
#include "features/admin/data/sharing_policies_admin_datasource.h"
#include "features/admin/data/watermark_admin_datasource.h"
#include "services/network/http_client.h"
#include "shared_models/failure.h"
#include "support/fake_service.h"
#include "support/fake_tenant_admin.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QtTest/QTest>

#include <memory>

using namespace korvane;
using namespace korvane::test;

// Lets QVariant hold these types, which addColumn and QFETCH need. The macro specializes a
// template of Qt, so it has to stand at global scope and before the first use.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(korvane::SharingPolicies)

namespace {

// Later members are built from earlier ones, the data sources from the client and the client from
// the service's address. Destruction runs the other way round, so the order of declaration
// matters.
struct AdminSettingsFixture {
    FakeService service { FakeService::Tls };
    std::unique_ptr<FakeTenantAdmin> admin;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<SharingPoliciesAdminDatasource> policiesRemote;
    std::unique_ptr<WatermarkAdminDatasource> watermarkRemote;

    // On false the pointers stay null, so a test has to stop there, which its QVERIFY does.
    bool start()
    {
        if (!service.start())
            return false;
        admin = std::make_unique<FakeTenantAdmin>(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        // The fake speaks TLS, so the client takes the matching configuration from it.
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        policiesRemote = std::make_unique<SharingPoliciesAdminDatasource>(*client);
        watermarkRemote = std::make_unique<WatermarkAdminDatasource>(*client);
        return true;
    }
};

} // namespace

// The sharing policies and the watermark: reading the service's answers, what is sent
// on save and how a refused save leaves the edits.
class AdminSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected values list, in order: enforce password, enforce expiry, days, resharing
    // allowed, tenant configured. Absent members read as false, false, 0, true and true.
    void policiesReading_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<SharingPolicies>("expected");
        QTest::newRow("empty body") << "" << SharingPolicies {};
        // 30.9 is cut to 30, not rounded to 31. The members the answer leaves out keep their
        // defaults.
        QTest::newRow("days truncated, read from data")
            << R"({"data":{"publicLinkEnforcePassword":true,"publicLinkDefaultExpiryDays":30.9}})"
            << SharingPolicies { true, false, 30, true, true };
        // Here "data" is an array, so the members are read from the body itself, where
        // resharingAllowed is false.
        QTest::newRow("data not an object: the body") << R"({"data":[1],"resharingAllowed":false})"
                                                      << SharingPolicies { false, false, 0, false, true };
        // A null counts as absent and leaves the default of true; only an explicit false, as in
        // the next row, marks the tenant as not configured.
        QTest::newRow("tenantConfigured null") << R"({"tenantConfigured":null})" << SharingPolicies {};
        QTest::newRow("tenantConfigured false") << R"({"data":{"tenantConfigured":false}})"
                                                << SharingPolicies { false, false, 0, true, false };
    }
    void policiesReading()
    {
        QFETCH(QString, body);
        QFETCH(SharingPolicies, expected);
        AdminSettingsFixture fixture;
        QVERIFY(fixture.start());
        // Replaces the answer of the route with raw bytes, because an empty body cannot be
        // expressed as the JSON object that setPolicies takes.
        fixture.service.on("GET", QStringLiteral("/api/v1/admin/policies/sharing"),
            FakeResponse::raw(200, body.toUtf8(), QByteArrayLiteral("application/json")));
        SharingPoliciesCubit cubit(*fixture.policiesRemote);
        runTask(cubit.load());
        QVERIFY(cubit.is<SharingPoliciesLoaded>());
        QCOMPARE(cubit.as<SharingPoliciesLoaded>()->policies, expected);
    }

    // An absent member falls back to its default, but one of the wrong type does not: the string
    // "yes" where a boolean belongs makes the whole load fail with an Unknown failure.
    void policiesOfWrongTypeFailTheLoad()
    {
        AdminSettingsFixture fixture;
        QVERIFY(fixture.start());
        fixture.admin->setPolicies(QJsonObject { { QStringLiteral("resharingAllowed"), QStringLiteral("yes") } });
        SharingPoliciesCubit cubit(*fixture.policiesRemote);
        runTask(cubit.load());
        QVERIFY(cubit.is<SharingPoliciesError>());
        QCOMPARE(cubit.as<SharingPoliciesError>()->failure.kind(), FailureKind::Unknown);
    }

    // An empty optional means refused. Both ends of the range, 0 and 3650, are accepted, and
    // surrounding spaces are ignored.
    void expiryDays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("days");
        QTest::newRow("3650") << "3650" << std::optional<int>(3650);
        QTest::newRow("0") << "0" << std::optional<int>(0);
        QTest::newRow("spaces") << " 12 " << std::optional<int>(12);
        QTest::newRow("3651") << "3651" << std::optional<int>();
        QTest::newRow("empty") << "" << std::optional<int>();
        QTest::newRow("negative") << "-1" << std::optional<int>();
        // Too large even for a signed 64-bit integer: it must be refused, not wrapped into some
        // value within the range.
        QTest::newRow("20 digits") << "12345678901234567890" << std::optional<int>();
    }
    void expiryDays()
    {
        QFETCH(QString, text);
        // Compares the result with the "days" column of the current row.
        QTEST(SharingPolicies::parseDefaultExpiryDays(text), "days");
    }

    // Edits send nothing; the save sends the four rules in order, never
    // "tenantConfigured", and shows what the service answered.
    void policiesSave()
    {
        AdminSettingsFixture fixture;
        QVERIFY(fixture.start());
        fixture.admin->setPolicies(QJsonObject { { QStringLiteral("tenantConfigured"), false },
            { QStringLiteral("publicLinkDefaultExpiryDays"), 7 } });
        SharingPoliciesCubit cubit(*fixture.policiesRemote);
        runTask(cubit.load());
        // Forgets the load's request, so the counts below concern the edit and the save alone.
        fixture.service.clearLog();
        // Two rules are changed in the copy given to edit(); the 7 days stay until the save passes
        // 12.
        cubit.edit(cubit.as<SharingPoliciesLoaded>()->policies.withEnforcePassword(true).withResharingAllowed(false));
        QVERIFY(fixture.service.requests().isEmpty());
        // A QCoro task starts running when it is called, up to its first suspension. Keeping the
        // task unawaited lets the next line see the saving flag before the answer arrives.
        QCoro::Task<std::optional<Failure>> saving = cubit.save(12);
        QVERIFY(cubit.as<SharingPoliciesLoaded>()->saving);
        // No failure returned means that the save went through.
        QVERIFY(!runTask(std::move(saving)));
        QCOMPARE(fixture.service.requests().size(), 1);
        QCOMPARE(fixture.service.requests().first().method, QByteArray("PUT"));
        // Compared as bytes and not as parsed JSON, so a change in the order of the keys, or an
        // added key, fails the test.
        QCOMPARE(fixture.service.requests().first().body,
            QByteArray(R"({"publicLinkEnforcePassword":true,"publicLinkEnforceExpiry":false,"publicLinkDefaultExpiryDays":12,"resharingAllowed":false})"));
        // The last true is tenantConfigured: it was loaded as false and never sent, so it comes
        // from the answer. The final false says that saving has ended.
        QCOMPARE(*cubit.as<SharingPoliciesLoaded>(), (SharingPoliciesLoaded { SharingPolicies { true, false, 12, false, true }, false }));
    }

    // A refusal must return the failure and clear the saving flag, yet keep both the earlier edits
    // and the value given to save().
    void refusedSavesKeepEdits()
    {
        AdminSettingsFixture fixture;
        QVERIFY(fixture.start());
        SharingPoliciesCubit policies(*fixture.policiesRemote);
        WatermarkCubit watermark(*fixture.watermarkRemote);
        runTask(policies.load());
        runTask(watermark.load());
        // Starts from the defaults with one rule changed, so the state expected below differs from
        // them only by that rule and the 90 days.
        policies.edit(SharingPolicies {}.withEnforceExpiry(true));
        watermark.edit(WatermarkSettings {}.withPosition(QStringLiteral("TILED")));

        fixture.admin->refuseNextChange(FakeResponse::error(403, QStringLiteral("Forbidden")));
        const std::optional<Failure> policiesFailure = runTask(policies.save(90));
        QVERIFY(policiesFailure);
        QCOMPARE(policiesFailure->kind(), FailureKind::Forbidden);
        QCOMPARE(*policies.as<SharingPoliciesLoaded>(),
            (SharingPoliciesLoaded { SharingPolicies { false, true, 90, true, true }, false }));

        // A refusal covers a single change, so the second save needs its own.
        fixture.admin->refuseNextChange(FakeResponse::error(403, QStringLiteral("Forbidden")));
        const std::optional<Failure> watermarkFailure = runTask(watermark.save(QStringLiteral("INTERNE")));
        QVERIFY(watermarkFailure);
        QCOMPARE(watermarkFailure->kind(), FailureKind::Forbidden);
        const WatermarkLoaded kept = *watermark.as<WatermarkLoaded>();
        QVERIFY(!kept.saving);
        QCOMPARE(kept.settings.position, QStringLiteral("TILED"));
        QCOMPARE(kept.settings.text, QStringLiteral("INTERNE"));
    }

    // An empty body shows the defaults: disabled, "CONFIDENTIEL", 0.3 and "DIAGONAL". The other
    // rows change some members and expect these values for the rest.
    void watermarkReading_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("position");
        QTest::newRow("empty body") << "" << false << "CONFIDENTIEL" << 0.3 << "DIAGONAL";
        // Opacity is clamped to the range 0 to 1: 1.5 becomes 1.0 here, and -0.2 becomes 0.0 in
        // the next row.
        QTest::newRow("opacity above 1") << R"({"data":{"opacity":1.5,"enabled":true}})" << true << "CONFIDENTIEL" << 1.0 << "DIAGONAL";
        QTest::newRow("opacity below 0") << R"({"opacity":-0.2,"text":"Interne"})" << false << "Interne" << 0.0 << "DIAGONAL";
        // An integer 1 is accepted as 1.0, and a position the client does not know is kept as it
        // came, not replaced by the default.
        QTest::newRow("opacity as integer, unknown position") << R"({"opacity":1,"position":"CORNER"})" << false
                                                              << "CONFIDENTIEL" << 1.0 << "CORNER";
    }
    void watermarkReading()
    {
        QFETCH(QString, body);
        AdminSettingsFixture fixture;
        QVERIFY(fixture.start());
        fixture.service.on("GET", QStringLiteral("/api/v1/tenant/watermark-settings"),
            FakeResponse::raw(200, body.toUtf8(), QByteArrayLiteral("application/json")));
        WatermarkCubit cubit(*fixture.watermarkRemote);
        runTask(cubit.load());
        QVERIFY(cubit.is<WatermarkLoaded>());
        const WatermarkSettings settings = cubit.as<WatermarkLoaded>()->settings;
        // The expected values are taken from the columns by name, so they need no QFETCH.
        QTEST(settings.enabled, "enabled");
        QTEST(settings.text, "text");
        QTEST(settings.opacity, "opacity");
        QTEST(settings.position, "position");
    }

    // The unknown position has to survive the round trip: "CORNER" is loaded, left alone by the
    // edit and sent back as it was.
    void watermarkSaveSendsKeysInOrder()
    {
        AdminSettingsFixture fixture;
        QVERIFY(fixture.start());
        fixture.admin->setWatermark(QJsonObject { { QStringLiteral("position"), QStringLiteral("CORNER") },
            { QStringLiteral("text"), QStringLiteral("Secret") } });
        WatermarkCubit cubit(*fixture.watermarkRemote);
        runTask(cubit.load());
        // Changes the switch and the opacity only; the text is still "Secret" and is replaced by
        // the argument of save().
        cubit.edit(cubit.as<WatermarkLoaded>()->settings.withEnabled(true).withOpacity(0.5));
        fixture.service.clearLog();
        QVERIFY(!runTask(cubit.save(QStringLiteral("Secret défense"))));
        // The accented letter is compared as UTF-8 bytes, so this source file has to stay encoded
        // in UTF-8.
        QCOMPARE(fixture.service.requests().first().body,
            QByteArray(R"({"enabled":true,"text":"Secret défense","opacity":0.5,"position":"CORNER"})"));
        QCOMPARE(cubit.as<WatermarkLoaded>()->settings,
            (WatermarkSettings { true, QStringLiteral("Secret défense"), 0.5, QStringLiteral("CORNER") }));
    }

    // Without a loaded state a save does nothing and still returns no failure, so an empty result
    // alone does not prove that something was stored. Both cubits must remain in their initial
    // state.
    void saveBeforeLoadSendsNothing()
    {
        AdminSettingsFixture fixture;
        QVERIFY(fixture.start());
        SharingPoliciesCubit policies(*fixture.policiesRemote);
        WatermarkCubit watermark(*fixture.watermarkRemote);
        QVERIFY(!runTask(policies.save(3)));
        QVERIFY(!runTask(watermark.save(QStringLiteral("x"))));
        QVERIFY(policies.is<SharingPoliciesInitial>());
        QVERIFY(watermark.is<WatermarkInitial>());
        QVERIFY(fixture.service.requests().isEmpty());
    }
};

KORVANE_TEST(AdminSettingsTest)
#include "admin_settings_test.moc"
