/*
 * Drives the subscription and delivery cubits against the fake service and checks the states they
 * publish. A cubit is built on the fixture's datasource, its coroutines are run with runTask, and
 * the result is read with as<>, which gives null when the cubit is in another state. A failed load
 * becomes an error state, a failed further page leaves the list alone, and changes hand their
 * failure back to the caller, nullopt meaning success. The fixture is declared before the cubit in
 * each test, so the datasource outlives it.
 */
#include "core/common/state_holder.h"
#include "features/admin/application/webhook_deliveries_cubit.h"
#include "features/admin/application/webhooks_cubit.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "webhooks_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// An empty result stands both for a list without hooks and for a state other than loaded, so a
// count of 20 also shows that the list has loaded.
QStringList webhookNames(const WebhooksCubit& cubit)
{
    QStringList names;
    if (const auto* loaded = cubit.as<WebhooksLoaded>()) {
        for (const WebhookSubscription& hook : loaded->subscriptions)
            names.append(hook.name);
    }
    return names;
}

// As with webhookNames, a state other than loaded gives an empty list.
QStringList deliveryIds(const WebhookDeliveriesCubit& cubit)
{
    QStringList ids;
    if (const auto* loaded = cubit.as<WebhookDeliveriesLoaded>()) {
        for (const WebhookDelivery& delivery : loaded->deliveries)
            ids.append(delivery.id);
    }
    return ids;
}

} // namespace

// The subscription list with its changes, and the delivery log with its filter and
// replays, against the fake service.
class WebhooksHoldersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsPagesAndGuardsLoadMore()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        // The numbers are padded to two digits, h00 to h24, and 25 hooks make a page of 20 and one
        // of 5.
        for (int i = 0; i < 25; ++i)
            f.webhooks->addHook(QStringLiteral("h%1").arg(i, 2, 10, QLatin1Char('0')), "https://h", { "v1.a" });
        WebhooksCubit cubit(*f.remote);
        runTask(cubit.load());
        QCOMPARE(webhookNames(cubit).size(), 20);

        // The task is kept instead of run to its end. A QCoro coroutine starts at once and returns
        // at its first suspension, so loadingMore is already set when the next line looks.
        QCoro::Task<> first = cubit.loadMore();
        QVERIFY(cubit.as<WebhooksLoaded>()->loadingMore);
        // If this second call were not ignored, the page of 5 could be added twice and the list
        // would hold 30 names instead of 25.
        runTask(cubit.loadMore()); // ignored while one runs
        runTask(std::move(first));
        QCOMPARE(webhookNames(cubit).size(), 25);
        QCOMPARE(webhookNames(cubit).last(), QString("h24"));
        QCOMPARE(cubit.as<WebhooksLoaded>()->page, 2);

        // Emptied so that the log can hold nothing but what the next call sends. Page 2 of 2 is
        // loaded, so nothing is expected.
        f.service.clearLog();
        runTask(cubit.loadMore()); // last page
        QVERIFY(f.service.requests().isEmpty());
    }

    void aFailedPageLeavesTheList()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        for (int i = 0; i < 21; ++i)
            f.webhooks->addHook(QStringLiteral("h%1").arg(i), "https://h", { "v1.a" });
        WebhooksCubit cubit(*f.remote);
        runTask(cubit.load());
        // A copy, because the pointer given by as<> refers to the cubit's current state, which
        // loadMore may replace.
        const WebhooksLoaded before = *cubit.as<WebhooksLoaded>();
        f.service.on("GET", kWebhooksRoot, FakeResponse::error(500, "boom"));
        // Has to come before the call that warns. Qt Test also fails the test when the announced
        // message does not come, so this checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("webhooks loadMore failed"));
        runTask(cubit.loadMore());
        // The list is still loaded and unchanged; the failed page shows up in the log, not in the
        // state.
        QCOMPARE(*cubit.as<WebhooksLoaded>(), before);
    }

    void aFailedLoadIsAnErrorStateAndAMalformedOneIsLogged()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        WebhooksCubit cubit(*f.remote);
        f.service.on("GET", kWebhooksRoot, FakeResponse::error(503, "busy"));
        runTask(cubit.load());
        QCOMPARE(cubit.as<WebhooksError>()->failure.kind(), FailureKind::Server);

        // The service answers 200 here and it is the reader that refuses the numeric name, so the
        // failure is of kind Unknown and a warning is logged, unlike the 503 above, which keeps
        // its Server kind.
        f.service.on("GET", kWebhooksRoot, FakeResponse::raw(200, R"({"data":[{"name":1}]})", "application/json"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("webhooks load failed"));
        runTask(cubit.load());
        QCOMPARE(cubit.as<WebhooksError>()->failure.kind(), FailureKind::Unknown);
    }

    // Every accepted change starts the list again from its first page, through loading.
    void changesReloadFromTheFirstPage()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        for (int i = 0; i < 21; ++i)
            f.webhooks->addHook(QStringLiteral("h%1").arg(i), "https://h", { "v1.a" });
        // The hook that is toggled, renamed and finally deleted below. It comes first in the list,
        // which is why first() finds it after each reload.
        const QString id = f.webhooks->hooks().first().toObject().value("id").toString();
        WebhooksCubit cubit(*f.remote);
        runTask(cubit.load());
        runTask(cubit.loadMore());
        QCOMPARE(webhookNames(cubit).size(), 21);

        bool sawLoading = false;
        // Connected after the initial loads, so that sawLoading speaks of the reload that follows
        // the creation. The |= keeps a passing loading state, which is over by the time create
        // returns.
        connect(&cubit, &StateHolderBase::stateChanged, this, [&] { sawLoading |= cubit.is<WebhooksLoading>(); });
        QCOMPARE(runTask(cubit.create("Nouveau", "https://n", { "v1.a" })), std::nullopt);
        QVERIFY(sawLoading);
        // Two pages were loaded before the change; the reload drops back to page 1.
        QCOMPARE(cubit.as<WebhooksLoaded>()->page, 1);
        QCOMPARE(f.service.lastRequest().queryItem("page"), QString("1"));

        // Copied out of the state, since the reload after toggle replaces the list it came from.
        const WebhookSubscription hook = cubit.as<WebhooksLoaded>()->subscriptions.first();
        QCOMPARE(runTask(cubit.toggle(hook)), std::nullopt);
        // The last request overall is the reload, so the PATCH is looked up by its route; :id
        // matches whichever hook was changed. The body carries the other fields too, not just the
        // flipped flag.
        const QJsonObject toggled = f.service.requestsTo("PATCH", kWebhooksRoot + "/:id").last().jsonObject();
        QCOMPARE(toggled.value("enabled"), QJsonValue(false));
        QCOMPARE(toggled.value("name"), QJsonValue(hook.name));
        QCOMPARE(toggled.value("url"), QJsonValue(hook.url));
        QCOMPARE(toggled.value("subscribedEvents"), QJsonValue(QJsonArray { "v1.a" }));

        // Taken again from the reloaded list, because the earlier copy still says enabled.
        // updateSubscription has no enabled argument: it sends the flag of the hook it is given,
        // so a stale copy would switch the hook back on.
        const WebhookSubscription disabled = cubit.as<WebhooksLoaded>()->subscriptions.first();
        QVERIFY(!disabled.enabled);
        QCOMPARE(runTask(cubit.updateSubscription(disabled, "Renommé", "https://r", { "v1.b" })), std::nullopt);
        const QJsonObject edited = f.service.requestsTo("PATCH", kWebhooksRoot + "/:id").last().jsonObject();
        QCOMPARE(edited.value("enabled"), QJsonValue(false)); // kept as it was
        QCOMPARE(edited.value("name"), QJsonValue("Renommé"));

        QCOMPARE(runTask(cubit.deleteSubscription(id)), std::nullopt);
        QVERIFY(!webhookNames(cubit).contains("Renommé"));
    }

    void refusedChangesAndCallsWithoutReload()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        const QString id = f.webhooks->addHook("CRM", "https://h", { "v1.a" });
        WebhooksCubit cubit(*f.remote);
        runTask(cubit.load());
        // Removes the initial list request, so that a GET found further down could come from
        // nothing but a reload.
        f.service.clearLog();

        f.service.on("POST", kWebhooksRoot, FakeResponse::error(400, "URL invalide", "VALIDATION"));
        // The refusal is returned to the caller; since the creation was not accepted, the list is
        // not read again.
        const std::optional<Failure> refused = runTask(cubit.create("x", "ftp:", { "v1.a" }));
        QVERIFY(refused);
        QCOMPARE(refused->kind(), FailureKind::Validation);
        QCOMPARE(runTask(cubit.sendTest(id)), std::nullopt);
        // The result carries the secret or the failure. The secret is handed straight to the
        // caller and compared with the one the fake issued last.
        const WebhookSecretResult secret = runTask(cubit.regenerateSecret(id));
        QCOMPARE(secret.secret, std::optional<QString>(f.webhooks->lastSecret()));
        QVERIFY(!secret.failure);
        QVERIFY(f.service.requestsTo("GET", kWebhooksRoot).isEmpty()); // nothing reloaded
        // The fake has no hook under this id and answers 404, which arrives as a NotFound failure.
        QCOMPARE(runTask(cubit.sendTest("missing"))->kind(), FailureKind::NotFound);
    }

    void regenerateOutcomes()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        WebhooksCubit cubit(*f.remote);
        const QString route = kWebhooksRoot + "/w/regenerate-secret";
        // The hook "w" is not stored in the fake; the answer set on its route is enough. An empty
        // secret is a Server failure, since the answer is well formed but useless.
        f.service.on("POST", route, FakeResponse::data(QJsonObject { { "secretHmac", "" } }));
        const WebhookSecretResult empty = runTask(cubit.regenerateSecret("w"));
        QCOMPARE(empty.failure->kind(), FailureKind::Server);
        QVERIFY(!empty.secret);

        // Setting the same route again replaces the earlier answer. A number in place of the text
        // is malformed data, so the kind becomes Unknown and a warning is expected.
        f.service.on("POST", route, FakeResponse::data(QJsonObject { { "secretHmac", 42 } }));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("webhook regenerate failed"));
        const WebhookSecretResult number = runTask(cubit.regenerateSecret("w"));
        QCOMPARE(number.failure->kind(), FailureKind::Unknown);
        QVERIFY(!number.secret);
    }

    // Three outcomes that callers must keep apart. An empty catalogue gives an empty list; a 404
    // gives neither options nor failure, meaning the service has no catalogue; another error gives
    // a failure. The subscription form lets events be typed in the second case but not in the
    // first.
    void catalogueOutcomes()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        WebhooksCubit cubit(*f.remote);
        const WebhookCatalogResult empty = runTask(cubit.loadEventCatalog());
        QVERIFY(!empty.failure);
        QCOMPARE(empty.options, std::optional<QList<WebhookEventOption>>(QList<WebhookEventOption>()));

        f.service.on("GET", kWebhooksRoot + "/events", FakeResponse::error(404, "nope"));
        const WebhookCatalogResult none = runTask(cubit.loadEventCatalog());
        QVERIFY(!none.failure && !none.options);

        f.service.on("GET", kWebhooksRoot + "/events", FakeResponse::error(500, "boom"));
        const WebhookCatalogResult failed = runTask(cubit.loadEventCatalog());
        QCOMPARE(failed.failure->kind(), FailureKind::Server);
        QVERIFY(!failed.options);
    }

    void aClosedHolderPublishesNothing()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        f.webhooks->addHook("CRM", "https://h", { "v1.a" });
        // The 50 ms delay keeps the answer on its way while the cubit is closed.
        f.service.on("GET", kWebhooksRoot, FakeResponse::data(QJsonArray()).withDelay(50));
        WebhooksCubit cubit(*f.remote);
        QCoro::Task<> pending = cubit.load();
        cubit.close();
        // The pending load still runs to its end. Its answer arrives after close() and is dropped,
        // so the state stays at the loading one set before the request.
        runTask(std::move(pending));
        QVERIFY(cubit.is<WebhooksLoading>());
    }

    void deliveriesFilterAndPages()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        const QString hook = f.webhooks->addHook("CRM", "https://h", { "v1.a" });
        // The odd numbers fail: of 22 deliveries 11 are FAILED and 11 SUCCESS. Unfiltered they
        // take two pages, of 20 and 2.
        for (int i = 0; i < 22; ++i)
            f.webhooks->addDelivery(hook, "v1.a", i % 2 ? "FAILED" : "SUCCESS");
        WebhookDeliveriesCubit cubit(*f.remote);
        // A refresh repeats the last load, and before the first one there is no hook to ask for,
        // so it returns without a request.
        runTask(cubit.refresh()); // nothing remembered yet
        QVERIFY(f.service.requests().isEmpty());

        runTask(cubit.load(hook));
        QCOMPARE(deliveryIds(cubit).size(), 20);
        runTask(cubit.loadMore());
        QCOMPARE(deliveryIds(cubit).size(), 22);

        // The filter needs no hook id because load() stored it. Changing it goes through the
        // loading state and back to page 1, although two pages were shown.
        QCoro::Task<> filtering = cubit.setStatusFilter(QString("FAILED"));
        QVERIFY(cubit.is<WebhookDeliveriesLoading>());
        runTask(std::move(filtering));
        QCOMPARE(f.service.lastRequest().queryItem("status"), QString("FAILED"));
        QCOMPARE(f.service.lastRequest().queryItem("page"), QString("1"));
        QCOMPARE(cubit.as<WebhookDeliveriesLoaded>()->status, std::optional<QString>("FAILED"));
        QCOMPARE(deliveryIds(cubit).size(), 11);

        // Refreshing keeps the filter in force; nullopt then takes it off, and the parameter
        // leaves the query.
        runTask(cubit.refresh());
        QCOMPARE(f.service.lastRequest().queryItem("status"), QString("FAILED"));
        runTask(cubit.setStatusFilter(std::nullopt));
        QVERIFY(!f.service.lastRequest().query.hasQueryItem("status"));
    }

    void replayRefreshesAndA404TurnsReplayOffForGood()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        const QString hook = f.webhooks->addHook("CRM", "https://h", { "v1.a" });
        const QString failed = f.webhooks->addDelivery(hook, "v1.a", "FAILED");
        WebhookDeliveriesCubit cubit(*f.remote);
        runTask(cubit.load(hook, QString("FAILED")));
        QCOMPARE(deliveryIds(cubit), (QStringList { failed }));

        // A successful replay reloads the log with the filter it had. The replayed delivery is
        // pending again and no longer matches FAILED, so the list becomes empty.
        QCOMPARE(runTask(cubit.replay(failed)), std::nullopt);
        QCOMPARE(f.service.lastRequest().queryItem("status"), QString("FAILED")); // refreshed, same filter
        QVERIFY(deliveryIds(cubit).isEmpty()); // back to pending

        // From here the replay route itself answers 404, which the cubit takes as replay not being
        // offered, on top of returning the failure.
        f.service.on("POST", kWebhooksRoot + "/:id/deliveries/:delivery/replay", FakeResponse::error(404, "nope"));
        const std::optional<Failure> missing = runTask(cubit.replay(failed));
        QCOMPARE(missing->kind(), FailureKind::NotFound);
        QVERIFY(!cubit.as<WebhookDeliveriesLoaded>()->replaySupported);
        // A new filter builds a new loaded state; the flag must be carried over into it, or the
        // replay buttons would come back.
        runTask(cubit.setStatusFilter(std::nullopt));
        QVERIFY(!cubit.as<WebhookDeliveriesLoaded>()->replaySupported);

        f.service.on("POST", kWebhooksRoot + "/:id/deliveries/:delivery/replay", FakeResponse::error(500, "boom"));
        // The flag belongs to one cubit: a new one on the same datasource starts with replay
        // available.
        WebhookDeliveriesCubit reopened(*f.remote);
        runTask(reopened.load(hook));
        QVERIFY(reopened.as<WebhookDeliveriesLoaded>()->replaySupported);
        const WebhookDeliveriesState before = reopened.state();
        // A 500 says nothing about whether replay exists, so the failure is returned and the
        // state, flag included, stays equal to the copy taken before.
        QCOMPARE(runTask(reopened.replay(failed))->kind(), FailureKind::Server);
        QCOMPARE(reopened.state(), before);
    }
};

KORVANE_TEST(WebhooksHoldersTest)
#include "webhooks_holders_test.moc"
