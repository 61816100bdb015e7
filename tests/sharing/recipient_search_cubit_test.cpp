/*
 * Drives RecipientSearchCubit over the fake service, with a debounce fired by hand and a clock
 * moved by the test, so the real delay is never waited out. query() either answers from the memo
 * or arms the debounce; firing it sends the request, and the state goes from loading to loaded,
 * empty or error. SearchSetup holds the parts, and its start() must succeed before its other
 * methods are used.
 */
#include "features/sharing/application/recipient_search_cubit.h"
#include "sharing_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QtTest>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kSearchRoute = QStringLiteral("/api/v1/recipients/search");

struct SearchSetup {
    // Declared before the cubit, and so destroyed after it: the cubit is built on this fixture's
    // remote and clock.
    SharingFixture f;
    // Not owned: the timer itself is handed to the cubit, so this pointer must not be used after
    // the cubit is gone.
    ManualDebounce* timer = nullptr;
    std::unique_ptr<RecipientSearchCubit> cubit;

    bool start()
    {
        if (!f.start())
            return false;
        auto debounce = std::make_unique<ManualDebounce>();
        // Taken before the move below, which leaves debounce empty.
        timer = debounce.get();
        cubit = std::make_unique<RecipientSearchCubit>(*f.remote, f.clock, std::move(debounce));
        f.shares.addRecipient({ { "id", "u1" }, { "type", "USER" }, { "displayName", "Ana Lima" }, { "email", "ana@x.fr" } });
        // This entry and the next are bad on purpose, one with an empty id and one with an unknown
        // type. A search for "an" must drop both and keep Ana Lima alone.
        f.shares.addRecipient({ { "id", "" }, { "type", "USER" }, { "displayName", "Ana sans id" } });
        f.shares.addRecipient({ { "id", "u3" }, { "type", "ROBOT" }, { "displayName", "Ana robot" } });
        return true;
    }
    int searches() const { return f.requests("GET", kSearchRoute); }
    // Also true before a search has started, so it means something only after fire().
    bool settled() const { return !cubit->is<RecipientSearchLoading>(); }
    // Fires the pending debounce and waits for the answer.
    bool fireAndSettle()
    {
        timer->fire();
        return waitUntil([this] { return settled(); });
    }
};

} // namespace

class RecipientSearchCubitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void debounceMemoAndShortTexts()
    {
        SearchSetup s;
        QVERIFY(s.start());
        // One character is too short to search: the state stays initial and no timer is armed.
        s.cubit->query("a");
        QVERIFY(s.cubit->is<RecipientSearchInitial>());
        QVERIFY(!s.timer->pending());

        // The text is trimmed before it is measured and sent, so "  an  " goes out as "an".
        s.cubit->query("  an  ");
        QVERIFY(s.timer->pending());
        QCOMPARE(s.timer->lastDelayMs(), 300);
        QCOMPARE(s.searches(), 0);
        QVERIFY(s.fireAndSettle());
        QCOMPARE(s.f.service.lastRequest().queryItem("q"), QStringLiteral("an"));
        // Only results with an id and a known kind.
        QCOMPARE(s.cubit->as<RecipientSearchLoaded>()->recipients.size(), 1);

        // Passing through a short text makes the next "an" a new query. At exactly 60 seconds the
        // memo still answers, with no timer and no second request.
        s.cubit->query("x");
        s.f.clock.advanceSecs(60);
        s.cubit->query("an");
        QVERIFY(!s.timer->pending());
        QVERIFY(s.cubit->is<RecipientSearchLoaded>());
        QCOMPARE(s.searches(), 1);

        s.cubit->query("x");
        // One more second makes the answer 61 seconds old, past the memo's life, so the debounce
        // is armed again.
        s.f.clock.advanceSecs(1);
        s.cubit->query("an");
        QVERIFY(s.timer->pending());
        QVERIFY(s.fireAndSettle());
        QCOMPARE(s.searches(), 2);
    }

    void aNewerKeystrokeReplacesThePendingSearch()
    {
        SearchSetup s;
        QVERIFY(s.start());
        s.cubit->query("ana");
        s.cubit->query("ana ");
        s.cubit->query("ana l");
        // Three keystrokes leave one pending search, and firing it sends the latest text only.
        QVERIFY(s.fireAndSettle());
        QCOMPARE(s.searches(), 1);
        QCOMPARE(s.f.service.lastRequest().queryItem("q"), QStringLiteral("ana l"));
        QVERIFY(s.cubit->is<RecipientSearchLoaded>());
        s.cubit->query("zzz");
        QVERIFY(s.fireAndSettle());
        QVERIFY(s.cubit->is<RecipientSearchEmpty>());
    }

    void aLateAnswerIsMemorisedButNotPublished_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("after clear") << false;
        QTest::newRow("after close") << true;
    }
    void aLateAnswerIsMemorisedButNotPublished()
    {
        QFETCH(bool, close);
        SearchSetup s;
        QVERIFY(s.start());
        // The delay keeps the request in flight while the cubit is cleared or closed.
        s.f.service.on("GET", kSearchRoute,
            FakeResponse::data(QJsonArray { QJsonObject { { "id", "u1" }, { "type", "USER" } } }).withDelay(100));
        s.cubit->query("ana");
        // retry() sends at once without the debounce. The task is kept so that the test can act
        // before letting it finish.
        QCoro::Task<> searching = s.cubit->retry();
        QVERIFY(s.cubit->is<RecipientSearchLoading>());
        if (close)
            s.cubit->close();
        else
            s.cubit->clear();
        // Taken after the clear or close, so any change counted from here would come from the late
        // answer.
        const RecipientSearchState before = s.cubit->state();
        int changes = 0;
        connect(s.cubit.get(), &StateHolderBase::stateChanged, this, [&changes] { ++changes; });
        runTask(std::move(searching));
        QCOMPARE(s.searches(), 1);
        QCOMPARE(changes, 0);
        QCOMPARE(s.cubit->state(), before);
        if (!close) {
            QCOMPARE(s.cubit->memorisedTexts(), QList<QString> { "ana" });
            // The late answer was stored under its text, so this query loads at once, without
            // firing the timer.
            s.cubit->query("ana");
            QVERIFY(s.cubit->is<RecipientSearchLoaded>());
        }
    }

    void theMemoKeepsTwentyFourTexts()
    {
        SearchSetup s;
        QVERIFY(s.start());
        // 25 distinct texts are one more than the memo holds, so the oldest, "text 0", is pushed
        // out and "text 1" becomes the first.
        for (int i = 0; i < 25; ++i) {
            s.cubit->query(QStringLiteral("text %1").arg(i));
            QVERIFY(s.fireAndSettle());
        }
        const QList<QString> kept = s.cubit->memorisedTexts();
        QCOMPARE(kept.size(), 24);
        QCOMPARE(kept.first(), QStringLiteral("text 1"));
        s.cubit->query("text 0");
        QVERIFY(s.timer->pending());
    }

    void anErrorIsShownAndRetryBypassesTheMemo()
    {
        SearchSetup s;
        QVERIFY(s.start());
        s.f.service.onSequence("GET", kSearchRoute,
            { FakeResponse::error(503, "indisponible"),
                FakeResponse::data(QJsonArray { QJsonObject { { "id", "u1" }, { "type", "USER" } } }) });
        s.cubit->query("ana");
        QVERIFY(s.fireAndSettle());
        QVERIFY(s.cubit->is<RecipientSearchError>());
        runTask(s.cubit->retry());
        QVERIFY(s.cubit->is<RecipientSearchLoaded>());
        // Retrying from a loaded state still asks the service: one fired search plus two retries
        // make three requests.
        runTask(s.cubit->retry());
        QCOMPARE(s.searches(), 3);
    }
};

KORVANE_TEST(RecipientSearchCubitTest)

#include "recipient_search_cubit_test.moc"
