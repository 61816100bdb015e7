/*
 * Drives the search state holder with typed queries, a delay fired by hand and a fake service, and
 * checks which requests leave and which states follow. In most tests queryChanged arms the delay,
 * fire sends the request, and waitUntil lets the answer reach the state. Tests about late answers
 * hold the response, change or close the cubit, then release it and watch the remote's answered
 * count, because no state change is expected to wait for. Each test builds its own SearchFixture,
 * so nothing carries over between them.
 */
#include "search_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

namespace korvane::test {

class SearchCubitTest : public QObject {
    Q_OBJECT

    static QStringList hitIds(const SearchCubit& cubit)
    {
        // A state other than SearchResults also gives an empty list, so tests that care about the
        // difference check the state as well.
        QStringList ids;
        if (const auto* results = cubit.as<SearchResults>()) {
            for (const SearchHit& hit : results->hits)
                ids << hit.item.id;
        }
        return ids;
    }

private Q_SLOTS:
    // Each row types its texts in turn, then lets the pending delay run out.
    void debounce_data()
    {
        // Holds the texts typed in turn, while "sent" holds the queries that must reach the
        // service: none, or the last text only.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("one letter") << QStringList { "a" } << QStringList {};
        QTest::newRow("a second letter within the delay") << QStringList { "a", "ab" } << QStringList { "ab" };
        QTest::newRow("three quick changes") << QStringList { "ab", "abc", "abcd" } << QStringList { "abcd" };
        // The length is judged without the outer spaces, but the text leaves with them: " ab "
        // counts as two letters and is sent as four characters.
        QTest::newRow("two letters in spaces, as typed") << QStringList { " ab " } << QStringList { " ab " };
        QTest::newRow("one letter in spaces") << QStringList { "  a  " } << QStringList {};
        // "ab" arms the delay and "a" must disarm it again, otherwise the search for "ab" would
        // still leave.
        QTest::newRow("back to one letter") << QStringList { "ab", "a" } << QStringList {};
    }
    void debounce()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, sent);
        SearchFixture f;
        QVERIFY(f.started);
        f.answerWithQuery();
        // The delay is not fired between texts, which is what makes them quick changes.
        for (const QString& text : typed)
            f.cubit->queryChanged(text, QStringLiteral("d1"));
        QCOMPARE(f.debounce->pending(), !sent.isEmpty());
        if (sent.isEmpty()) {
            QVERIFY(f.cubit->is<SearchIdle>());
            return;
        }
        QCOMPARE(f.debounce->lastDelayMs(), 300);
        f.debounce->fire();
        // Read straight after fire, before waiting on anything, so the loading state must be
        // published by the fire itself.
        QCOMPARE(f.cubit->as<SearchLoading>()->query, sent.last());
        QVERIFY(waitUntil([&] { return f.cubit->is<SearchResults>(); }));
        QStringList asked;
        // Comparing every request shows that the skipped texts sent nothing: "ab", "abc", "abcd"
        // must leave one request, "abcd".
        for (const RecordedRequest& request : f.service.requests())
            asked << request.queryItem("q");
        QCOMPARE(asked, sent);
        QCOMPARE(hitIds(*f.cubit), QStringList { sent.last() });
    }

    // The older answer arrives last and is dropped, whether the newer query was searched
    // or was too short to search at all.
    void answersOutOfOrder_data()
    {
        QTest::addColumn<QString>("later");
        QTest::addColumn<bool>("laterSearched");
        QTest::newRow("a longer query") << QStringLiteral("abc") << true;
        QTest::newRow("back to one letter") << QStringLiteral("a") << false;
    }
    void answersOutOfOrder()
    {
        QFETCH(QString, later);
        QFETCH(bool, laterSearched);
        SearchFixture f;
        QVERIFY(f.started);
        // Only the answer to "ab" is held; a later query is answered at once and so overtakes it.
        f.service.on("GET", "/api/v1/drives/:d/search", [](const RecordedRequest& r) {
            const FakeResponse answer = FakeResponse::data(QJsonArray { searchItem(r.queryItem("q")) });
            return r.queryItem("q") == "ab" ? answer.holdAfter(0) : answer;
        });
        f.cubit->queryChanged(QStringLiteral("ab"), QStringLiteral("d1"));
        f.debounce->fire();
        // The request for "ab" must have reached the service before the query changes, or there
        // would be no late answer to drop.
        QVERIFY(waitUntil([&] { return f.service.heldCount() == 1; }));
        f.cubit->queryChanged(later, QStringLiteral("d1"));
        // A one-letter query arms no delay, so there is nothing to fire and no result to wait for.
        if (laterSearched) {
            f.debounce->fire();
            QVERIFY(waitUntil([&] { return f.cubit->is<SearchResults>(); }));
        }
        const SearchState before = f.cubit->state();
        // Created after the newer query has settled, so the spy counts only changes caused by the
        // late answer.
        QSignalSpy changes(f.cubit.get(), &SearchCubit::stateChanged);
        f.service.releaseHeld();
        // The count includes the late answer: two when "abc" was searched too, one when "a" was
        // too short. Without this wait the checks below could pass before the answer arrived.
        QVERIFY(waitUntil([&] { return f.remote->answered == (laterSearched ? 2 : 1); }));
        QVERIFY(changes.isEmpty());
        QCOMPARE(f.cubit->state(), before);
        QCOMPARE(hitIds(*f.cubit), laterSearched ? QStringList { later } : QStringList {});
    }

    void driveScopeWithoutADriveSearchesEveryDrive()
    {
        SearchFixture f;
        QVERIFY(f.started);
        f.answerWithQuery();
        const SearchFilters filters = SearchFilters {}.withTag("urgent");
        f.cubit->queryChanged(QStringLiteral("ab"), std::nullopt, filters, SearchScope::drive);
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return f.cubit->is<SearchResults>(); }));
        QCOMPARE(f.service.lastRequest().path, QStringLiteral("/api/v1/search"));
        QCOMPARE(f.service.lastRequest().queryItem("tag"), QStringLiteral("urgent"));
        // The request fell back to the search across drives, yet the results keep the scope that
        // was asked for.
        QCOMPARE(f.cubit->as<SearchResults>()->scope, SearchScope::drive);
    }

    void driveSearchIgnoresTheFilters()
    {
        SearchFixture f;
        QVERIFY(f.started);
        f.answerWithQuery();
        f.cubit->queryChanged(QStringLiteral("ab"), QStringLiteral("d1"), SearchFilters {}.withTag("urgent"));
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return f.cubit->is<SearchResults>(); }));
        QCOMPARE(f.service.lastRequest().path, QStringLiteral("/api/v1/drives/d1/search"));
        // The tag was passed to queryChanged but must not appear in a drive's request; the same
        // tag is sent when the search crosses drives.
        QVERIFY(!f.service.lastRequest().query.hasQueryItem("tag"));
    }

    void failureIsPublished()
    {
        SearchFixture f;
        QVERIFY(f.started);
        f.service.on("GET", "/api/v1/search", FakeResponse::error(500, "panne"));
        f.cubit->queryChanged(QStringLiteral("ab"), std::nullopt, {}, SearchScope::global);
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return f.cubit->is<SearchError>(); }));
        QCOMPARE(f.cubit->as<SearchError>()->failure.kind(), FailureKind::Server);
    }

    void deletionsPruneOnlyTrashedOrDeletedItems()
    {
        SearchFixture f;
        QVERIFY(f.started);
        f.service.on("GET", "/api/v1/search",
            FakeResponse::data(QJsonArray { searchItem("i1"), searchItem("i2"), searchItem("i3") }));
        f.cubit->queryChanged(QStringLiteral("ab"), std::nullopt, {}, SearchScope::global);
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return f.cubit->is<SearchResults>(); }));

        // The restoration comes first and names i1 and i3. If it pruned them, the wait after the
        // next event, which expects exactly those two, would never succeed.
        f.deletions.emitEvent({ "other-drive", { "i1", "i3" }, DeletionOperation::Restored });
        f.deletions.emitEvent({ "other-drive", { "i2" }, DeletionOperation::Trashed });
        QVERIFY(waitUntil([&] { return hitIds(*f.cubit) == QStringList({ "i1", "i3" }); }));
        // This event names another drive than the earlier ones and still prunes, as the results
        // come from a search across drives.
        f.deletions.emitEvent({ "d1", { "i1", "i3" }, DeletionOperation::PermanentlyDeleted });
        QVERIFY(waitUntil([&] { return hitIds(*f.cubit).isEmpty(); }));
        // Losing its last hit leaves the state as SearchResults, with its query and scope intact.
        QCOMPARE(f.cubit->as<SearchResults>()->query, QStringLiteral("ab"));
        QCOMPARE(f.cubit->as<SearchResults>()->scope, SearchScope::global);
    }

    void closedHolderPublishesNothing()
    {
        SearchFixture f;
        QVERIFY(f.started);
        f.service.on("GET", "/api/v1/search", FakeResponse::data(QJsonArray { searchItem("i1") }).holdAfter(0));
        f.cubit->queryChanged(QStringLiteral("ab"), std::nullopt);
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return f.service.heldCount() == 1; }));
        // Leaves two things outstanding at once: the held answer for "ab" and the armed delay for
        // "abc". Closing must cancel the second and ignore the first.
        f.cubit->queryChanged(QStringLiteral("abc"), std::nullopt);
        f.cubit->close();
        QVERIFY(!f.debounce->pending());
        QSignalSpy changes(f.cubit.get(), &SearchCubit::stateChanged);
        f.service.releaseHeld();
        QVERIFY(waitUntil([&] { return f.remote->answered == 1; }));
        QVERIFY(changes.isEmpty());
        // The last state before closing stays in place, even though the answer did come back.
        QVERIFY(f.cubit->is<SearchLoading>());
    }
};

KORVANE_TEST(SearchCubitTest)

} // namespace korvane::test

#include "search_cubit_test.moc"
