/*
 * Runs an ItemSharesCubit against a fake share service and checks what a change to an item's
 * shares does to the published states, to the failures sent through mutationFailed and to the
 * item's cached permission. Each case starts the fixture, builds the cubit and loads d1/item-1 to
 * its end before it changes anything. Where emissions matter, a SharesLog is attached only after
 * that load, so its lists hold just what the change itself caused.
 */
#include "sharing_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QtTest>

using namespace korvane;
using namespace korvane::test;

namespace {

struct SharesLog {
    explicit SharesLog(ItemSharesCubit& cubit)
    {
        // The slot reads the state back from the cubit, so each entry is a copy of what was
        // current at that emission. Both lambdas capture this, so the log must stay in place while
        // the cubit can still emit.
        QObject::connect(&cubit, &StateHolderBase::stateChanged, &cubit, [this, &cubit] { states.append(cubit.state()); });
        QObject::connect(&cubit, &ItemSharesCubit::mutationFailed, &cubit,
            [this](const Failure& failure) { failures.append(failure); });
    }
    QList<ItemSharesState> states;
    QList<Failure> failures;
};

ItemPermissionLoaded cachedEdit(const QDateTime& at)
{
    return { SharePermission::edit, std::nullopt, at };
}

} // namespace

class ItemSharesCubitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSecondChangeInFlightIsRefusedWithoutARequest()
    {
        SharingFixture f;
        QVERIFY(f.start());
        // Keeps the first grant unanswered while the second is tried; without the delay it could
        // finish while runTask waits for the second.
        f.shares.setChangeDelay(200);
        auto cubit = f.makeShares();
        runTask(cubit->load("d1", "item-1"));
        SharesLog log(*cubit);
        // Not awaited yet: a QCoro task runs eagerly up to its first suspension, so this grant is
        // already under way when the next one is called.
        QCoro::Task<bool> first = cubit->grant(
            "d1", "item-1", SharePermission::view, "u1", SharePrincipalType::user, "Ana", std::nullopt, false);
        const bool second = runTask(cubit->grant(
            "d1", "item-1", SharePermission::view, "u2", SharePrincipalType::user, "Bea", std::nullopt, false));
        QVERIFY(!second);
        QCOMPARE(log.failures.size(), 1);
        QCOMPARE(log.failures.first().kind(), FailureKind::Validation);
        QCOMPARE(log.failures.first().message(), QStringLiteral("Opération déjà en cours, veuillez patienter."));
        // The refusal must not disturb the change in flight, which still ends true with one POST
        // sent and one share listed.
        QVERIFY(runTask(std::move(first)));
        QCOMPARE(f.requests("POST", kSharesRoute), 1);
        QCOMPARE(cubit->as<ItemSharesLoaded>()->shares.size(), 1);
        // A batch with empty arguments answers nullopt and reports nothing, so the count stays at
        // the 1 left by the refused grant.
        const std::optional<BatchShareResult> none = runTask(cubit->grantBatch("d1", "item-1", SharePermission::view, {}, {}));
        QVERIFY(!none);
        QCOMPARE(log.failures.size(), 1);
    }

    void aFailedChangeRestoresTheListAndKeepsTheCache()
    {
        SharingFixture f;
        QVERIFY(f.start());
        f.shares.addShare("item-1", userShare("s1", "u1", "Ana"));
        f.permissions.put("item-1", cachedEdit(f.clock.nowUtc()));
        auto cubit = f.makeShares();
        runTask(cubit->load("d1", "item-1"));
        const ItemSharesLoaded before = *cubit->as<ItemSharesLoaded>();
        SharesLog log(*cubit);
        f.shares.refuseChanges(FakeResponse::error(500, "panne"));
        runTask(cubit->revoke("d1", "item-1", "s1"));
        // Exactly two states are expected: the same list marked as mutating, then the list as it
        // stood before. The failure travels by the signal alone and never replaces the list with
        // an error state.
        QCOMPARE(log.states.size(), 2);
        QCOMPARE(log.states.at(0), ItemSharesState(before.withMutating(true)));
        QCOMPARE(log.states.at(1), ItemSharesState(before));
        QCOMPARE(log.failures.size(), 1);
        QCOMPARE(log.failures.first().kind(), FailureKind::Server);
        QVERIFY(f.permissions.get("item-1"));
        QVERIFY(!cubit->isMutating());
    }

    void aSuccessfulChangeDropsTheCachedPermissionAndReloads()
    {
        SharingFixture f;
        QVERIFY(f.start());
        f.shares.addShare("item-1", userShare("s1", "u1", "Ana"));
        f.permissions.put("item-1", cachedEdit(f.clock.nowUtc()));
        // A second item is cached to show that the change drops the entry of item-1 and no other.
        f.permissions.put("other", cachedEdit(f.clock.nowUtc()));
        auto cubit = f.makeShares();
        runTask(cubit->load("d1", "item-1"));
        runTask(cubit->updatePermission("d1", "item-1", "s1", SharePermission::manage));
        QVERIFY(!f.permissions.get("item-1"));
        QVERIFY(f.permissions.get("other"));
        const auto* loaded = cubit->as<ItemSharesLoaded>();
        QVERIFY(loaded);
        QCOMPARE(loaded->shares.first().permission, SharePermission::manage);
        QVERIFY(!loaded->mutating);
        // One GET for the first load and one for the reload that follows the change.
        QCOMPARE(f.requests("GET", kSharesRoute), 2);
    }

    // A mistyped member is reported like any failure: no crash, no half share shown.
    void aMistypedShareIsAReportedFailure()
    {
        SharingFixture f;
        QVERIFY(f.start());
        // The first share is well formed and the second has text in disableDownload. One bad entry
        // fails the whole load, so s1 is not shown either.
        f.service.on("GET", kSharesRoute,
            FakeResponse::data(QJsonArray { userShare("s1", "u1", "Ana"), QJsonObject { { "id", "s2" }, { "disableDownload", "oui" } } }));
        auto cubit = f.makeShares();
        runTask(cubit->load("d1", "item-1"));
        const auto* error = cubit->as<ItemSharesError>();
        QVERIFY(error);
        QCOMPARE(error->failure.kind(), FailureKind::Unknown);

        // The status is 201 but the id is a number, so a grant needs a readable answer as well as
        // a success status. The cubit is still in the error state of the failed load, and this
        // failure leaves it there.
        f.service.on("POST", kSharesRoute, FakeResponse::data(QJsonObject { { "id", 5 } }, 201));
        SharesLog log(*cubit);
        const bool granted = runTask(cubit->grant(
            "d1", "item-1", SharePermission::view, "u1", SharePrincipalType::user, "Ana", std::nullopt, false));
        QVERIFY(!granted);
        QCOMPARE(log.failures.size(), 1);
        QVERIFY(cubit->is<ItemSharesError>());
    }

    void nothingIsPublishedOrReportedOnceClosed()
    {
        SharingFixture f;
        QVERIFY(f.start());
        f.shares.setChangeDelay(100);
        f.permissions.put("item-1", cachedEdit(f.clock.nowUtc()));
        auto cubit = f.makeShares();
        runTask(cubit->load("d1", "item-1"));
        SharesLog log(*cubit);
        QCoro::Task<bool> granting = cubit->grant(
            "d1", "item-1", SharePermission::view, "u1", SharePrincipalType::user, "Ana", std::nullopt, false);
        cubit->close();
        // Counted after close(), because starting the grant may already have published a state;
        // only later ones are ruled out.
        const int published = int(log.states.size());
        // Closing silences the cubit but does not abandon the request: the grant still runs to its
        // end and answers true.
        QVERIFY(runTask(std::move(granting)));
        QCOMPARE(int(log.states.size()), published);
        QVERIFY(log.failures.isEmpty());
        // The service did change: the cached right is stale all the same.
        QVERIFY(!f.permissions.get("item-1"));
    }
};

KORVANE_TEST(ItemSharesCubitTest)

#include "item_shares_cubit_test.moc"
