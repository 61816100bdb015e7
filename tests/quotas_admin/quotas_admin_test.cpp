/*
 * Checks how quotas are read, changed and computed, partly on plain values and partly through
 * requests to a fake TLS service. In the service tests a fixture starts the service, answers are
 * prepared, and a cubit is run to completion with runTask before its state is compared. Changes to
 * group quotas are followed by a reload, so those tests look at the recorded requests, the
 * returned failure and the published states together. Tests that inspect requests clear the
 * service's log after the first load, which leaves just the traffic of the change.
 */
#include "core/common/json_reader.h"
#include "features/quotas/application/group_quotas_cubit.h"
#include "features/quotas/application/org_quota_cubit.h"
#include "features/quotas/data/group_quota_datasource.h"
#include "features/quotas/data/org_quota_admin_datasource.h"
#include "features/quotas/domain/quota_units.h"
#include "services/network/http_client.h"
#include "shared_models/failure.h"
#include "support/fake_service.h"
#include "support/fake_tenant_admin.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QtTest/QTest>

#include <limits>
#include <memory>

using namespace korvane;
using namespace korvane::test;

#ifndef KORVANE_OPTIONAL_QINT64_METATYPE
#define KORVANE_OPTIONAL_QINT64_METATYPE
// QFETCH and QTest::addColumn need a metatype for the optional byte counts used by sizeInBytes.
// The macro guard keeps the declaration from being made twice in one translation unit.
Q_DECLARE_METATYPE(std::optional<qint64>)
#endif

namespace {

// Members are destroyed in reverse order, so the datasources go before the client they were built
// on, and the client before the service it talks to.
struct QuotasFixture {
    FakeService service { FakeService::Tls };
    std::unique_ptr<FakeTenantAdmin> admin;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<OrgQuotaAdminDatasource> orgRemote;
    std::unique_ptr<GroupQuotaDatasource> groupRemote;

    // Must succeed before the pointers are used: when the service does not start, they all stay
    // null.
    bool start()
    {
        if (!service.start())
            return false;
        admin = std::make_unique<FakeTenantAdmin>(service);
        HttpClientOptions options;
        // The base URL is asked for after the service has started, so the client gets the address
        // of the running service.
        options.baseUrl = service.baseUrl();
        // The service is created in TLS mode, so the client takes the matching test configuration
        // for its connection.
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        orgRemote = std::make_unique<OrgQuotaAdminDatasource>(*client);
        groupRemote = std::make_unique<GroupQuotaDatasource>(*client);
        return true;
    }
};

// Every state the group quotas holder goes through, in order.
struct GroupQuotasLog {
    QList<GroupQuotasState> states;
    // Records only what is published after construction, not the state the holder is already in.
    // The holder is the connection's context, so the connection ends with the holder and not with
    // the log: nothing may be published once the log is gone.
    explicit GroupQuotasLog(GroupQuotasCubit& holder)
    {
        QObject::connect(&holder, &GroupQuotasCubit::stateChanged, &holder, [this, &holder] { states.append(holder.state()); });
    }
};

// Text that is not a JSON object gives an empty object rather than an error, so a typing mistake
// in a row shows up as missing members.
QJsonObject quotaJson(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// The organization quota, the group quotas, their holders and the size arithmetic of
// the administration pages.
class QuotasAdminTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orgQuotaLoad_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected"); // notConfigured, forbidden, unlimited, limited
        QTest::newRow("404 means no quota") << 404 << R"({"message":"none"})" << "notConfigured";
        QTest::newRow("400 means no quota") << 400 << R"({"message":"no org"})" << "notConfigured";
        QTest::newRow("403 is an error") << 403 << R"({"message":"Forbidden"})" << "forbidden";
        // This body wraps the quota in "data" while the next row has the same members at the top
        // level; both forms must load.
        QTest::newRow("null quota is unlimited") << 200 << R"({"data":{"usedBytes":5,"quotaBytes":null}})" << "unlimited";
        // 5 of 10 would be 50 %, so the 50.5 expected below can only come from the body and not
        // from a division.
        QTest::newRow("flat body") << 200 << R"({"usedBytes":5,"quotaBytes":10,"percentUsed":50.5})" << "limited";
    }
    void orgQuotaLoad()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QuotasFixture fixture;
        QVERIFY(fixture.start());
        // The answer has to be in place before load() sends its request.
        fixture.admin->setOrgQuotaAnswer(FakeResponse::json(status, QJsonDocument::fromJson(body.toUtf8()).object()));
        OrgQuotaCubit cubit(*fixture.orgRemote);
        runTask(cubit.load());
        if (expected == u"notConfigured") {
            QVERIFY(cubit.is<OrgQuotaNotConfigured>());
        } else if (expected == u"forbidden") {
            QVERIFY(cubit.is<OrgQuotaError>());
            QCOMPARE(cubit.as<OrgQuotaError>()->failure.kind(), FailureKind::Forbidden);
        } else if (expected == u"unlimited") {
            QVERIFY(cubit.is<OrgQuotaLoaded>());
            const OrgQuota quota = cubit.as<OrgQuotaLoaded>()->quota;
            // No body in these rows gives a soft cap, so 80 is the default filled in by the
            // reading.
            QCOMPARE(quota, (OrgQuota { 5, std::nullopt, 0.0, 80 }));
            // Without a quota there is nothing to divide by, and the ratio is 0 although 5 bytes
            // are used.
            QCOMPARE(quota.ratio(), 0.0);
            QVERIFY(!quota.isWarning());
        } else {
            QVERIFY(cubit.is<OrgQuotaLoaded>());
            QCOMPARE(cubit.as<OrgQuotaLoaded>()->quota, (OrgQuota { 5, 10, 50.5, 80 }));
        }
    }

    void orgQuotaWarning_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("warning");
        // The threshold is inclusive: 80 of 100 is exactly 80 % and warns, while 79 % in the next
        // row does not.
        QTest::newRow("80 of 100 at the default 80 %") << R"({"usedBytes":80,"quotaBytes":100})" << true;
        QTest::newRow("79 of 100") << R"({"usedBytes":79,"quotaBytes":100})" << false;
        // 0 % used already reaches a cap of 0 %.
        QTest::newRow("soft cap 0 warns at once") << R"({"usedBytes":0,"quotaBytes":100,"softCapPercent":0})" << true;
        QTest::newRow("over the quota") << R"({"usedBytes":500,"quotaBytes":100,"softCapPercent":95})" << true;
        // The missing quotaBytes means unlimited, which wins over a cap of 0 that any usage would
        // reach.
        QTest::newRow("unlimited never warns") << R"({"usedBytes":500,"softCapPercent":0})" << false;
    }
    void orgQuotaWarning()
    {
        QFETCH(QString, json);
        QFETCH(bool, warning);
        QCOMPARE(OrgQuota::fromJson(quotaJson(json.toUtf8())).isWarning(), warning);
    }

    void groupQuotaReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("quotaBytes");
        QTest::addColumn<double>("ratio");
        // With both spellings present, groupId and groupName win over id and name. The ratio is 25
        // / 100 = 0.25.
        QTest::newRow("preferred members") << R"({"groupId":"g1","id":"x","groupName":"Finance","name":"y","usedBytes":25,"quotaBytes":100})"
                                           << "g1" << "Finance" << qint64(100) << 0.25;
        // A fractional quota is cut to whole bytes, 4.9 to 4, before the ratio is taken: 1 / 4 =
        // 0.25, where 1 / 4.9 would give about 0.2.
        QTest::newRow("id and name") << R"({"id":"g2","name":"Ventes","usedBytes":1,"quotaBytes":4.9})" << "g2" << "Ventes"
                                     << qint64(4) << 0.25;
        // Missing members are tolerated: an empty id, "?" for the name and zero for the quota.
        QTest::newRow("neither") << R"({})" << "" << "?" << qint64(0) << 0.0;
        // A quota of zero gives the ratio 0 instead of a division by zero, even with 50 bytes
        // used.
        QTest::newRow("zero quota") << R"({"groupId":"g","usedBytes":50,"quotaBytes":0})" << "g" << "?" << qint64(0) << 0.0;
    }
    void groupQuotaReading()
    {
        QFETCH(QString, json);
        const GroupQuota quota = GroupQuota::fromJson(quotaJson(json.toUtf8()));
        QTEST(quota.groupId, "id");
        QTEST(quota.groupName, "name");
        QTEST(quota.quotaBytes, "quotaBytes");
        QTEST(quota.ratio(), "ratio");
        // A number written as a string is refused, not converted: absent members have defaults,
        // members of the wrong type throw. This check does not depend on the row and runs with
        // each of them.
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, GroupQuota::fromJson(quotaJson(R"({"quotaBytes":"10"})")));
    }

    void groupQuotaListShapes_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("ids");
        // Only "data" is read for the list, so an "items" array counts as no groups at all.
        QTest::newRow("no data") << R"({"items":[]})" << QStringList();
        QTest::newRow("data is an object") << R"({"data":{"groupId":"g"}})" << QStringList();
        // The number and the string are dropped without failing the load, and the order of the
        // rest is kept. The last entry is identified by its "id" alone.
        QTest::newRow("non-objects skipped") << R"({"data":[{"groupId":"a"},3,"b",{"id":"c"}]})" << QStringList { "a", "c" };
    }
    void groupQuotaListShapes()
    {
        QFETCH(QString, body);
        QuotasFixture fixture;
        QVERIFY(fixture.start());
        fixture.service.on("GET", QStringLiteral("/api/v1/tenant/quotas/groups"),
            FakeResponse::json(200, QJsonDocument::fromJson(body.toUtf8()).object()));
        GroupQuotasCubit cubit(*fixture.groupRemote);
        runTask(cubit.load());
        // An unexpected shape ends as a loaded, possibly empty list and not as an error.
        QVERIFY(cubit.is<GroupQuotasLoaded>());
        QStringList ids;
        for (const GroupQuota& quota : cubit.as<GroupQuotasLoaded>()->quotas)
            ids.append(quota.groupId);
        QTEST(ids, "ids");
    }

    void createSendsOrderedBodyAndReloads()
    {
        QuotasFixture fixture;
        QVERIFY(fixture.start());
        fixture.admin->addGroupQuota(QStringLiteral("g1"), QStringLiteral("Finance"), 10, 100);
        GroupQuotasCubit cubit(*fixture.groupRemote);
        runTask(cubit.load());
        // Attached after the first load, so the log holds just the states of the creation.
        GroupQuotasLog log(cubit);
        // Drops the GET of the first load; otherwise it would be the first request read below.
        fixture.service.clearLog();
        const std::optional<Failure> failure
            = runTask(cubit.createQuota(QStringLiteral("g2"), QStringLiteral("Ventes Sud"), 12 * kQuotaMo));
        QVERIFY(!failure);
        const RecordedRequest post = fixture.service.requests().first();
        QCOMPARE(post.method, QByteArray("POST"));
        // Compared byte for byte, so the order of the members counts too. 12 Mo is 12 * 1024 *
        // 1024 = 12582912.
        QCOMPARE(post.body, QByteArray(R"({"groupId":"g2","groupName":"Ventes Sud","quotaBytes":12582912})"));
        // The old list marked as mutating, then loading, then the reloaded list with g1 and g2.
        QCOMPARE(log.states.size(), 3);
        QVERIFY(std::get<GroupQuotasLoaded>(log.states.at(0)).mutating);
        QVERIFY(std::holds_alternative<GroupQuotasLoading>(log.states.at(1)));
        QCOMPARE(std::get<GroupQuotasLoaded>(log.states.at(2)).quotas.size(), 2);
        QVERIFY(!std::get<GroupQuotasLoaded>(log.states.at(2)).mutating);
    }

    void refusedChangeKeepsList_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("create") << false;
        QTest::newRow("update") << true;
    }
    void refusedChangeKeepsList()
    {
        QFETCH(bool, update);
        QuotasFixture fixture;
        QVERIFY(fixture.start());
        fixture.admin->addGroupQuota(QStringLiteral("g1"), QStringLiteral("Finance"), 10, 100);
        GroupQuotasCubit cubit(*fixture.groupRemote);
        runTask(cubit.load());
        // Taken after the load, so it holds the list with g1 that the refusal must leave alone.
        const GroupQuotasState before = cubit.state();
        fixture.admin->refuseNextChange(FakeResponse::error(409, QStringLiteral("Quota exists"), QStringLiteral("CONFLICT")));
        const std::optional<Failure> failure = update
            ? runTask(cubit.updateQuota(QStringLiteral("g1"), kQuotaGo))
            : runTask(cubit.createQuota(QStringLiteral("g1"), QStringLiteral("Finance"), kQuotaGo));
        QVERIFY(failure);
        // The 409 reaches the caller through the returned failure; the state does not turn into an
        // error.
        QCOMPARE(failure->kind(), FailureKind::Conflict);
        QCOMPARE(cubit.state(), before);
    }

    void updatePatchesOneSegmentAndReloadFailureStaysSilent()
    {
        QuotasFixture fixture;
        QVERIFY(fixture.start());
        // Unescaped, the slash in this id would split the path and the question mark would start a
        // query.
        fixture.admin->addGroupQuota(QStringLiteral("a/b?c"), QStringLiteral("Odd"), 0, kQuotaGo);
        GroupQuotasCubit cubit(*fixture.groupRemote);
        runTask(cubit.load());
        fixture.service.clearLog();
        // The PATCH passes; the reload after it is refused.
        fixture.service.on("GET", QStringLiteral("/api/v1/tenant/quotas/groups"),
            FakeResponse::error(500, QStringLiteral("down")));
        // No failure is returned because the change itself went through. The refused reload shows
        // only in the cubit's state, which becomes an error.
        const std::optional<Failure> failure = runTask(cubit.updateQuota(QStringLiteral("a/b?c"), 3 * kQuotaGo));
        QVERIFY(!failure);
        QVERIFY(cubit.is<GroupQuotasError>());
        const RecordedRequest patch = fixture.service.requests().first();
        QCOMPARE(patch.method, QByteArray("PATCH"));
        // The raw path is compared because a decoded one would hide whether the id stayed a single
        // segment.
        QCOMPARE(patch.rawPath, QByteArray("/api/v1/tenant/quotas/groups/a%2Fb%3Fc"));
        QCOMPARE(patch.body, QByteArray(R"({"quotaBytes":3221225472})"));
        // The fake's own record confirms that the new size was applied, although the list could
        // not be read back.
        QCOMPARE(fixture.admin->groupQuotas().first().toObject().value(u"quotaBytes").toInteger(), 3 * kQuotaGo);
    }

    // An empty id would leave the path of the whole collection, and "." or ".." can be resolved
    // away as relative segments, so the PATCH would address something other than one group.
    void patchRefusesDotSegments_data()
    {
        QTest::addColumn<QString>("groupId");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }
    void patchRefusesDotSegments()
    {
        QFETCH(QString, groupId);
        QuotasFixture fixture;
        QVERIFY(fixture.start());
        GroupQuotasCubit cubit(*fixture.groupRemote);
        runTask(cubit.load());
        fixture.service.clearLog();
        const std::optional<Failure> failure = runTask(cubit.updateQuota(groupId, kQuotaGo));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), FailureKind::Validation);
        // The refusal comes before any traffic: neither a PATCH nor a reload is sent.
        QVERIFY(fixture.service.requests().isEmpty());
    }

    void createFromErrorPublishesNoMutatingState()
    {
        QuotasFixture fixture;
        QVERIFY(fixture.start());
        // The first GET fails and puts the cubit in its error state; the second, the reload after
        // the creation, answers with one group.
        fixture.service.onSequence("GET", QStringLiteral("/api/v1/tenant/quotas/groups"),
            { FakeResponse::error(500, QStringLiteral("down")), FakeResponse::data(QJsonArray { quotaJson(R"({"groupId":"g"})") }) });
        GroupQuotasCubit cubit(*fixture.groupRemote);
        runTask(cubit.load());
        QVERIFY(cubit.is<GroupQuotasError>());
        GroupQuotasLog log(cubit);
        QVERIFY(!runTask(cubit.createQuota(QStringLiteral("g"), QStringLiteral("G"), kQuotaGo)));
        // One state fewer than a creation from a loaded list, since there is no list here to mark
        // as mutating.
        QCOMPARE(log.states.size(), 2);
        QVERIFY(std::holds_alternative<GroupQuotasLoading>(log.states.at(0)));
        QCOMPARE(std::get<GroupQuotasLoaded>(log.states.at(1)).quotas.size(), 1);
    }

    void closedHolderPublishesNothing()
    {
        QuotasFixture fixture;
        QVERIFY(fixture.start());
        OrgQuotaCubit cubit(*fixture.orgRemote);
        // Held instead of awaited: load() has published its loading state by the time it returns
        // the task, and the answer is still to come.
        QCoro::Task<> running = cubit.load();
        QVERIFY(cubit.is<OrgQuotaLoading>());
        cubit.close();
        // Runs the load to its end after the close, so the coroutine has finished with the cubit
        // before both are destroyed.
        runTask(std::move(running));
        // Still loading: the outcome that came after close() was not published.
        QVERIFY(cubit.is<OrgQuotaLoading>());
    }

    void sizeInBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<std::optional<qint64>>("bytes");
        QTest::newRow("12 Mo") << "12" << kQuotaMo << std::optional<qint64>(12 * kQuotaMo);
        QTest::newRow("3 with spaces") << " 3 " << kQuotaGo << std::optional<qint64>(3 * kQuotaGo);
        // Zero is refused like a negative size, so no value comes back.
        QTest::newRow("zero") << "0" << kQuotaGo << std::optional<qint64>();
        QTest::newRow("negative") << "-1" << kQuotaGo << std::optional<qint64>();
        QTest::newRow("letters") << "abc" << kQuotaGo << std::optional<qint64>();
        QTest::newRow("decimal") << "1.5" << kQuotaGo << std::optional<qint64>();
        // 8589934591 is 2^33 - 1 and one Go is 2^30 bytes, so the product is 2^63 - 2^30, which is
        // the largest qint64 less one Go plus 1.
        QTest::newRow("largest Go that fits") << "8589934591" << kQuotaGo
                                              << std::optional<qint64>(std::numeric_limits<qint64>::max() - kQuotaGo + 1);
        // 2^33 * 2^30 is 2^63, one more than a qint64 holds.
        QTest::newRow("one Go more overflows") << "8589934592" << kQuotaGo << std::optional<qint64>();
        // Here the number itself does not fit in 64 bits, before any multiplication.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << kQuotaMo << std::optional<qint64>();
    }
    void sizeInBytes()
    {
        QFETCH(QString, text);
        QFETCH(qint64, unit);
        QTEST(quotaSizeInBytes(text, unit), "bytes");
    }

    void quotaSumDoesNotWrap()
    {
        // The maximum is 2^63 - 1; halved and rounded down it is 2^62 - 1, so this is 2^62. Two of
        // them make 2^63, one too many.
        const qint64 half = std::numeric_limits<qint64>::max() / 2 + 1;
        QCOMPARE(groupQuotaSum({ GroupQuota { "a", "A", 0, 60 * kQuotaGo }, GroupQuota { "b", "B", 0, 70 * kQuotaGo } }),
            std::optional<qint64>(130 * kQuotaGo));
        // An overflowing sum gives no value instead of a wrapped negative total.
        QCOMPARE(groupQuotaSum({ GroupQuota { "a", "A", 0, half }, GroupQuota { "b", "B", 0, half } }), std::nullopt);
    }
};

KORVANE_TEST(QuotasAdminTest)
#include "quotas_admin_test.moc"
