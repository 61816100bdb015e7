/*
 * Checks the data side of search: the requests the remote source builds, how it reads answers and
 * errors, how hits are grouped, and how the history store keeps its list. The request tests
 * register a fake answer, run the search to its end with runTask, then inspect the last request
 * the service received. Grouping works on hits built in memory, and the history tests use
 * in-memory preferences, so neither needs the service.
 */
#include "features/search/data/search_history_store.h"
#include "features/search/data/search_remote_datasource.h"
#include "features/search/domain/search_hit.h"
#include "platform_adapter/in_memory_preferences.h"
#include "search_fixture.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QRegularExpression>

#include <QTest>
#include <QTimeZone>
#include <QUrl>

namespace korvane::test {

// Decoded values are compared where the meaning counts, and rawPath or rawQuery where the exact
// encoding or the absence of a key counts.
class SearchDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void globalSearchSendsItsKeysInOrder()
    {
        SearchFixture f;
        QVERIFY(f.started);
        f.service.on("GET", "/api/v1/search", FakeResponse::data(QJsonArray {}));
        // 02:30 at UTC+2 on January 1st is still December 31st in UTC.
        const QDateTime from(QDate(2026, 1, 1), QTime(0, 30), QTimeZone(2 * 3600));
        // Half past midnight at UTC+2 is 22:30 UTC on the previous day, so the conversion changes
        // the day, the month and the year.
        const SearchFilters filters = SearchFilters {}.withType("image/").withTag("été").withOwnerId("u-1").withFrom(from);
        runTask(f.remote->globalSearch(QStringLiteral("a b"), filters));
        const RecordedRequest request = f.service.lastRequest();
        QStringList keys;
        for (const auto& pair : request.query.queryItems())
            keys << pair.first;
        // A list comparison fixes the order as well as the presence of the keys: the three
        // constant ones first, then the filters.
        QCOMPARE(keys, QStringList({ "q", "page", "size", "type", "tag", "owner", "from" }));
        QCOMPARE(request.queryItem("q"), QStringLiteral("a b"));
        // Pages count from 0 in the search across drives, but from 1 in the search of one drive.
        QCOMPARE(request.queryItem("page"), QStringLiteral("0"));
        QCOMPARE(request.queryItem("size"), QStringLiteral("30"));
        QCOMPARE(request.queryItem("tag"), QStringLiteral("été"));
        QCOMPARE(request.queryItem("from"), QStringLiteral("2025-12-31T22:30:00.000Z"));
    }

    void emptyFilterTextsAreLeftOut()
    {
        SearchFixture f;
        QVERIFY(f.started);
        f.service.on("GET", "/api/v1/search", FakeResponse::data(QJsonArray {}));
        const SearchFilters filters = SearchFilters {}.withType(QString()).withTag(QString()).withOwnerId(QString());
        runTask(f.remote->globalSearch(QStringLiteral("ab"), filters));
        // The whole raw query is compared, so a key sent with an empty value, such as "type=",
        // would fail here.
        QCOMPARE(f.service.lastRequest().rawQuery, QByteArray("q=ab&page=0&size=30"));
    }

    void driveSearchAsksTheFirstPageAsTyped()
    {
        SearchFixture f;
        QVERIFY(f.started);
        f.service.on("GET", "/api/v1/drives/:d/search", FakeResponse::data(QJsonArray {}));
        runTask(f.remote->driveSearch(QStringLiteral("d 1"), QStringLiteral(" ab ")));
        const RecordedRequest request = f.service.lastRequest();
        // Checked on the raw path, since a decoded one would not show that the space in the id was
        // escaped as %20.
        QCOMPARE(request.rawPath, QByteArray("/api/v1/drives/d%201/search"));
        QCOMPARE(request.queryItem("q"), QStringLiteral(" ab "));
        QCOMPARE(request.queryItem("page"), QStringLiteral("1"));
        QCOMPARE(request.queryItem("size"), QStringLiteral("30"));
    }

    void typedTextIsSentAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        // %41 is the escape for "A": text mistaken for already encoded input would arrive as "Ab".
        QTest::newRow("escape look-alike") << QStringLiteral("%41b");
        // Decoding once too often would turn this into "100%".
        QTest::newRow("encoded percent") << QStringLiteral("100%25");
        // The percent sign is not followed by two hex digits, so it is no valid escape and must
        // itself be escaped.
        QTest::newRow("lone percent") << QStringLiteral("50% off");
        // Left unescaped, "&" would end the value, "#" would start the fragment and "+" may be
        // read as a space.
        QTest::newRow("plus and delimiters") << QStringLiteral("C++ a&b=c#d;e");
        QTest::newRow("quotes and wildcards") << QStringLiteral("\"rapport\" 'x' *_?");
        // Mixes letters followed by a combining accent with precomposed ones; normalising the text
        // either way would change its code points and fail the comparison.
        QTest::newRow("accents, decomposed") << QStringLiteral("e\u0301te\u0301 ÉTÉ");
        QTest::newRow("long") << QString(3000, QLatin1Char('a'));
    }
    // Whatever the user types reaches the service as typed, in the drive search, the
    // search across drives and its tag.
    void typedTextIsSentAsTyped()
    {
        QFETCH(QString, text);
        SearchFixture f;
        QVERIFY(f.started);
        f.service.on("GET", "/api/v1/search", FakeResponse::data(QJsonArray {}));
        f.service.on("GET", "/api/v1/drives/:d/search", FakeResponse::data(QJsonArray {}));
        runTask(f.remote->driveSearch(QStringLiteral("d1"), text));
        QCOMPARE(f.service.lastRequest().queryItem("q"), text);
        // Fixes the encoding itself and not just the round trip: "C++ a&b=c#d;e" must travel as
        // "C%2B%2B%20a%26b%3Dc%23d%3Be".
        QCOMPARE(f.service.lastRequest().rawQuery, "q=" + QUrl::toPercentEncoding(text) + "&page=1&size=30");
        // The same text serves as query and tag, so both values go through the same cases.
        runTask(f.remote->globalSearch(text, SearchFilters {}.withTag(text)));
        QCOMPARE(f.service.lastRequest().queryItem("q"), text);
        QCOMPARE(f.service.lastRequest().queryItem("tag"), text);
    }

    void driveIdsThatWouldLeaveTheirSegmentAreRefused_data()
    {
        QTest::addColumn<QString>("driveId");
        // Percent encoding does not help with these ids, as dots are left as they are. With "..",
        // the path /api/v1/drives/../search resolves to /api/v1/search, which is the search across
        // drives.
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }
    void driveIdsThatWouldLeaveTheirSegmentAreRefused()
    {
        QFETCH(QString, driveId);
        SearchFixture f;
        QVERIFY(f.started);
        QVERIFY_THROWS_EXCEPTION(Failure, runTask(f.remote->driveSearch(driveId, QStringLiteral("ab"))));
        // The refusal must come before anything is sent, not from an error answer.
        QVERIFY(f.service.requests().isEmpty());
    }

    void answerShapes_data()
    {
        // The two entry forms accepted: an item wrapped with its snippet and score beside it, or
        // the bare item, which has no score.
        const QJsonObject nested { { "item", searchItem("i1") }, { "snippet", "…un extrait…" }, { "score", 3 } };
        const QJsonObject flat = searchItem("i2");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<std::optional<double>>>("scores");
        QTest::newRow("data list") << QJsonObject { { "data", QJsonArray { nested, flat } } } << QStringList { "i1", "i2" }
                                   << QList<std::optional<double>> { 3.0, std::nullopt };
        QTest::newRow("data.items") << QJsonObject { { "data", QJsonObject { { "items", QJsonArray { nested, flat } } } } }
                                    << QStringList { "i1", "i2" } << QList<std::optional<double>> { 3.0, std::nullopt };
        // A list under "items" at the top level is not looked at; without "data" the answer counts
        // as empty and not as an error.
        QTest::newRow("no data") << QJsonObject { { "items", QJsonArray { flat } } } << QStringList {}
                                 << QList<std::optional<double>> {};
        QTest::newRow("data of another type") << QJsonObject { { "data", "x" } } << QStringList {}
                                              << QList<std::optional<double>> {};
        // Unusable entries are skipped one by one, so the valid one after them is still returned.
        QTest::newRow("entries that are no objects")
            << QJsonObject { { "data", QJsonArray { 1, "x", QJsonValue::Null, flat } } } << QStringList { "i2" }
            << QList<std::optional<double>> { std::nullopt };
        QTest::newRow("entry without id") << QJsonObject { { "data", QJsonArray { QJsonObject { { "name", "x" } }, flat } } }
                                          << QStringList { "i2" } << QList<std::optional<double>> { std::nullopt };
    }
    void answerShapes()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, ids);
        QFETCH(QList<std::optional<double>>, scores);
        SearchFixture f;
        QVERIFY(f.started);
        // The body is given whole, with or without its "data" key, because that outer shape is
        // what the rows vary.
        f.service.on("GET", "/api/v1/search", FakeResponse::json(200, body));
        const QList<SearchHit> hits = runTask(f.remote->globalSearch(QStringLiteral("ab")));
        QStringList got;
        QList<std::optional<double>> gotScores;
        for (const SearchHit& hit : hits) {
            got << hit.item.id;
            gotScores << hit.score;
        }
        QCOMPARE(got, ids);
        QCOMPARE(gotScores, scores);
        // Only the wrapped entry has a score, so the snippet is checked just in the rows where
        // that entry comes first.
        if (!hits.isEmpty() && hits.first().score)
            QCOMPARE(hits.first().snippet, std::optional<QString>(QStringLiteral("…un extrait…")));
    }

    void errorStatusIsThrownAsAFailure()
    {
        SearchFixture f;
        QVERIFY(f.started);
        f.service.on("GET", "/api/v1/search", FakeResponse::error(503, "indisponible"));
        // A catch block is used here because the kind of the failure is checked as well as its
        // type.
        try {
            runTask(f.remote->globalSearch(QStringLiteral("ab")));
            QFAIL("no failure thrown");
        } catch (const Failure& failure) {
            QCOMPARE(failure.kind(), FailureKind::Server);
        }
    }

    void grouping_data()
    {
        QTest::addColumn<QList<DriveItem>>("items");
        QTest::addColumn<QStringList>("groups");
        // Sets only the id, the kind and the type, which are enough to decide the group.
        auto item = [](const QString& id, ItemKind kind, std::optional<QString> mime) {
            DriveItem result;
            result.id = id;
            result.kind = kind;
            result.mimeType = std::move(mime);
            return result;
        };
        // The kind wins over the type: a folder stays among the folders even with an image type.
        QTest::newRow("folder with an image type")
            << QList<DriveItem> { item("f", ItemKind::Folder, "image/png") } << QStringList { "Dossiers:f" };
        // The items come in the reverse of the expected group order, so that order cannot be a
        // leftover of the input. Within "Documents", t stays before x as given, and
        // "application/PDF" and "Image/JPEG" show that case is ignored.
        QTest::newRow("every category in its order")
            << QList<DriveItem> { item("z", ItemKind::File, std::nullopt), item("t", ItemKind::File, "text/markdown"),
                   item("x", ItemKind::File, "application/vnd.ms-excel"), item("p", ItemKind::File, "application/PDF"),
                   item("a", ItemKind::File, "audio/ogg"), item("v", ItemKind::File, "video/mp4"),
                   item("i", ItemKind::File, "Image/JPEG"), item("d", ItemKind::Folder, std::nullopt) }
            << QStringList { "Dossiers:d", "Images:i", "Vidéos:v", "Audio:a", "PDF:p", "Documents:t,x", "Autres:z" };
        // The PDF type must match in full; a longer type that merely starts with it falls into the
        // last group.
        QTest::newRow("pdf prefix is not pdf") << QList<DriveItem> { item("q", ItemKind::File, "application/pdfx") }
                                               << QStringList { "Autres:q" };
        // Groups without members are left out, so no hits means no groups at all.
        QTest::newRow("nothing") << QList<DriveItem> {} << QStringList {};
    }
    void grouping()
    {
        QFETCH(QList<DriveItem>, items);
        QFETCH(QStringList, groups);
        QList<SearchHit> hits;
        for (const DriveItem& item : items)
            hits.append(SearchHit { item, std::nullopt, std::nullopt });
        QStringList got;
        for (const auto& [label, members] : groupSearchHits(hits)) {
            QStringList ids;
            for (const SearchHit& hit : members)
                ids << hit.item.id;
            // Flattens each group into one text such as "Documents:t,x", so one comparison covers
            // labels, members and both orders.
            got << label + ":" + ids.join(",");
        }
        QCOMPARE(got, groups);
    }

    void history_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Newest first, and exactly at the limit of ten entries.
        const QStringList ten { "q10", "q9", "q8", "q7", "q6", "q5", "q4", "q3", "q2", "q1" };
        // The query is trimmed and matched without regard to case; the old "Rapport" goes and the
        // newly typed spelling takes the top.
        QTest::newRow("other case moves to the top") << QStringList { "alpha", "Rapport", "beta" } << "record"
                                                     << "  RAPPORT " << QStringList { "RAPPORT", "alpha", "beta" };
        // q11 goes in front of q10 to q2, the first nine of the list, and q1 drops out.
        QTest::newRow("eleventh drops the oldest") << ten << "record" << "q11"
                                                   << (QStringList { "q11" } + ten.mid(0, 9));
        // " a " is one letter once trimmed, too short to be recorded.
        QTest::newRow("one letter changes nothing") << QStringList { "alpha" } << "record" << " a "
                                                    << QStringList { "alpha" };
        QTest::newRow("remove in any case") << QStringList { "alpha", "Rapport", "beta" } << "remove" << " RAPPORT  "
                                            << QStringList { "alpha", "beta" };
        QTest::newRow("remove unknown keeps the list") << QStringList { "alpha" } << "remove" << "zz"
                                                       << QStringList { "alpha" };
    }
    void history()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, operation);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        InMemoryPreferences preferences;
        preferences.setStringList(QStringLiteral("search_history_v1"), stored);
        SearchHistoryStore store(preferences);
        // Both calls must return true even in the rows where the list does not change: false is
        // kept for a failed write.
        QVERIFY(operation == "record" ? store.record(query) : store.remove(query));
        QCOMPARE(store.entries(), expected);
        // The preferences are read back as well, so a change held only in the store's memory would
        // not pass.
        QCOMPARE(preferences.getStringList(QStringLiteral("search_history_v1")).value_or(QStringList()), expected);
    }

    void failedHistoryWriteIsReportedNotThrown()
    {
        InMemoryPreferences preferences;
        SearchHistoryStore store(preferences);
        QVERIFY(store.record(QStringLiteral("alpha")));
        preferences.setFailWrites(true);
        // Must be set before the call that logs. Each call covers a single warning, hence the
        // second one below, and the test fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("historique de recherche non enregistre"));
        QVERIFY(!store.record(QStringLiteral("beta")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("historique de recherche non enregistre"));
        QVERIFY(!store.remove(QStringLiteral("alpha")));
        // After the failed writes the list is as it was: "beta" was not added and "alpha" was not
        // removed.
        QCOMPARE(store.entries(), QStringList { "alpha" });
    }
};

KORVANE_TEST(SearchDataTest)

} // namespace korvane::test

#include "search_data_test.moc"
