/*
 * Drives the antivirus and DLP cubits without any widget and checks both the state a call leaves
 * and the requests it sent. Each test starts its own fixture, seeds the fake, runs the cubit's
 * tasks to the end with runTask, then reads the state through is<> and as<>. Actions return an
 * optional Failure, where an empty one means either success or that nothing was sent, so the
 * request counts tell the two apart.
 */
#include "admin_scans_fixture.h"
#include "features/admin/application/antivirus_cubits.h"
#include "features/admin/application/dlp_cubits.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// Text that does not parse gives an empty object, so a typo in a seed shows up as missing fields,
// not as a parse error.
QJsonObject holdersJson(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// False in every state but loaded, so a test that expects "not busy" checks for the loaded state
// first.
bool quarantineBusy(const QuarantineDetailsCubit& cubit)
{
    const auto* loaded = cubit.as<QuarantineDetailsLoaded>();
    return loaded && loaded->busy;
}

// Writes the enabled flag into the code, so one comparison covers content, order and state: a
// disabled IBAN before CB reads "IBAN(off)", "CB". A state other than loaded gives an empty list.
QStringList ruleCodesOf(const DlpRulesCubit& cubit)
{
    QStringList codes;
    if (const auto* loaded = cubit.as<DlpRulesLoaded>()) {
        for (const DlpRule& rule : loaded->rules)
            codes.append(rule.code + (rule.enabled ? "" : "(off)"));
    }
    return codes;
}

QStringList findingIdsOf(const DlpFindingsCubit& cubit)
{
    QStringList ids;
    if (const auto* loaded = cubit.as<DlpFindingsLoaded>()) {
        for (const DlpFinding& finding : loaded->findings)
            ids.append(finding.id);
    }
    return ids;
}

} // namespace

// The antivirus and data-loss-prevention holders over the fake service.
class AdminScansHoldersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void metricsLoadOrFailWithTheirFailure()
    {
        AdminScansFixture f;
        QVERIFY(f.start());
        f.scans->setMetricsBody(holdersJson(R"({"scanCounts":{"CLEAN":4}})"));
        AntivirusMetricsCubit cubit(*f.antivirus);
        QVERIFY(cubit.is<AntivirusMetricsInitial>());
        runTask(cubit.load());
        // The body names only CLEAN: its 4 lands in the third count and the four absent ones read
        // 0.
        QCOMPARE(cubit.state(), AntivirusMetricsState(AntivirusMetricsLoaded { AntivirusMetrics { 0, 0, 4, 0, 0 } }));

        f.scans->setMetricsBody(holdersJson(R"({"scanCounts":{"CLEAN":"four"}})"));
        // A count sent as text fails the whole load instead of reading as 0. The expected warning
        // is announced before the load, and the test fails if it never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^antivirus metrics load failed "));
        runTask(cubit.load());
        QVERIFY(cubit.is<AntivirusMetricsError>());
        QCOMPARE(cubit.as<AntivirusMetricsError>()->failure.kind(), FailureKind::Unknown);

        // The malformed body is still set, so Forbidden can only come from this 403.
        f.service.on("GET", "/api/v1/admin/antivirus/metrics", FakeResponse::error(403, "Interdit"));
        runTask(cubit.load());
        QCOMPARE(cubit.as<AntivirusMetricsError>()->failure.kind(), FailureKind::Forbidden);
    }

    void aSecondActionWhileBusyIsIgnored()
    {
        AdminScansFixture f;
        QVERIFY(f.start());
        f.scans->addScan("i1", holdersJson(R"({"itemId":"i1","status":"INFECTED","quarantinedAt":"2026-03-07T13:05:09Z"})"));
        QuarantineDetailsCubit cubit(*f.antivirus);
        // Nothing loaded yet: nothing is sent.
        QCOMPARE(runTask(cubit.release()), std::nullopt);
        runTask(cubit.load("i1"));
        QVERIFY(cubit.is<QuarantineDetailsLoaded>());

        // Started but not awaited: the call runs up to its first suspension, which already sets
        // busy. Holding the task keeps the re-scan in flight while a release is tried.
        QCoro::Task<std::optional<Failure>> first = cubit.rescan();
        QVERIFY(quarantineBusy(cubit));
        // The empty result means "ignored" here, which the missing release request confirms below.
        QCOMPARE(runTask(cubit.release()), std::nullopt);
        QCOMPARE(runTask(std::move(first)), std::nullopt);
        // Success keeps it busy: the dialog closes at once.
        QVERIFY(quarantineBusy(cubit));
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/admin/antivirus/rescan/:item").size(), 1);
        QVERIFY(f.service.requestsTo("POST", "/api/v1/admin/antivirus/release/:item").isEmpty());
        // Since busy outlives the success, this re-scan is dropped too and the count stays at 1.
        QCOMPARE(runTask(cubit.rescan()), std::nullopt);
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/admin/antivirus/rescan/:item").size(), 1);
    }

    void aFailedActionFreesTheDialogWithItsFailure()
    {
        AdminScansFixture f;
        QVERIFY(f.start());
        f.scans->addScan("i1", holdersJson(R"({"itemId":"i1","status":"INFECTED"})"));
        // Only the release route refuses; the details still load, and the 409 comes back as
        // Conflict.
        f.service.on("POST", "/api/v1/admin/antivirus/release/:item", FakeResponse::error(409, "Déjà libéré"));
        QuarantineDetailsCubit cubit(*f.antivirus);
        runTask(cubit.load("i1"));
        const std::optional<Failure> failure = runTask(cubit.release());
        QVERIFY(failure);
        QCOMPARE(failure->kind(), FailureKind::Conflict);
        QVERIFY(cubit.is<QuarantineDetailsLoaded>());
        // Busy has to be cleared on failure, or a retry would be dropped like the second action in
        // the test above.
        QVERIFY(!quarantineBusy(cubit));

        // An id the fake does not hold ends in the error state, yet itemId() already gives the id
        // that was asked for.
        runTask(cubit.load("unknown"));
        QCOMPARE(cubit.as<QuarantineDetailsError>()->failure.kind(), FailureKind::NotFound);
        QCOMPARE(cubit.itemId(), "unknown");
    }

    void ruleChangesReloadAndRefusalsLeaveTheList()
    {
        AdminScansFixture f;
        QVERIFY(f.start());
        f.scans->addRule(holdersJson(R"({"code":"IBAN"})"));
        f.scans->addRule(holdersJson(R"({"code":"CB"})"));
        DlpRulesCubit cubit(*f.dlp);
        runTask(cubit.load());
        QCOMPARE(ruleCodesOf(cubit), (QStringList { "IBAN", "CB" }));

        QCOMPARE(runTask(cubit.disable("IBAN")), std::nullopt);
        QCOMPARE(ruleCodesOf(cubit), (QStringList { "IBAN(off)", "CB" }));
        QCOMPARE(runTask(cubit.remove("CB")), std::nullopt);
        QCOMPARE(ruleCodesOf(cubit), (QStringList { "IBAN(off)" }));
        // One read for the load and one after each of the two successful changes: 1 + 2 = 3.
        QCOMPARE(f.service.requestsTo("GET", "/api/v1/tenant/dlp/rules").size(), 3);

        // Two refusals of different kinds: ".." fails validation and "GONE" is not found. Neither
        // triggers a reload, so the read count stays at 3 and the fake keeps its one rule.
        const std::optional<Failure> refused = runTask(cubit.remove(".."));
        QVERIFY(refused);
        QCOMPARE(refused->kind(), FailureKind::Validation);
        const std::optional<Failure> missing = runTask(cubit.remove("GONE"));
        QCOMPARE(missing->kind(), FailureKind::NotFound);
        QCOMPARE(ruleCodesOf(cubit), (QStringList { "IBAN(off)" }));
        QCOMPARE(f.service.requestsTo("GET", "/api/v1/tenant/dlp/rules").size(), 3);
        QCOMPARE(f.scans->rules().size(), 1);
    }

    void dismissReloadsWithTheKeptFilter()
    {
        AdminScansFixture f;
        QVERIFY(f.start());
        f.scans->addFinding(holdersJson(R"({"id":"f1","severity":"LOW"})"));
        f.scans->addFinding(holdersJson(R"({"id":"f2","severity":"LOW"})"));
        f.scans->addFinding(holdersJson(R"({"id":"f3","severity":"CRITICAL"})"));
        DlpFindingsCubit cubit(*f.dlp);
        runTask(cubit.load(QStringLiteral("LOW")));
        QCOMPARE(findingIdsOf(cubit), (QStringList { "f1", "f2" }));
        QCOMPARE(cubit.as<DlpFindingsLoaded>()->severity, std::optional<QString>("LOW"));

        QCOMPARE(runTask(cubit.dismiss("f1")), std::nullopt);
        QCOMPARE(findingIdsOf(cubit), (QStringList { "f2" }));
        // The last request is the reload that follows the dismissal, and it repeats the LOW filter
        // given to load().
        QCOMPARE(f.service.lastRequest().rawQuery, "severity=LOW&status=OPEN");

        const std::optional<Failure> missing = runTask(cubit.dismiss("f9"));
        QCOMPARE(missing->kind(), FailureKind::NotFound);
        QCOMPARE(findingIdsOf(cubit), (QStringList { "f2" }));

        // Loading without an argument clears the filter: the critical f3 appears, while f1 stays
        // out because it was dismissed.
        runTask(cubit.load());
        QCOMPARE(findingIdsOf(cubit), (QStringList { "f2", "f3" }));
        QCOMPARE(cubit.severity(), std::nullopt);
    }
};

// A Q_OBJECT class declared in a .cpp file needs its .moc included after the class, or its
// meta-object symbols are undefined at link time.
KORVANE_TEST(AdminScansHoldersTest)
#include "admin_scans_holders_test.moc"
