/*
 * Runs the preview client against a fake HTTP service and checks how its answers are turned into
 * values or errors. Most tests register an answer on the fixture's service, or put an item in its
 * previews table, before running the client's coroutine to its end with runTask. They then compare
 * the result and, where the URL matters, the last request the service recorded. A preview that
 * cannot be had comes back as a PreviewUnavailable value, while content over its cap and a failed
 * page count throw Failure. The token test wires its own service, storage and client, because it
 * needs the renewal hooks in its hands.
 */
#include "core/common/clock.h"
#include "core/storage/secure_token_storage.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "preview_fixture.h"
#include "services/network/auth_refresh_interceptor.h"
#include "services/network/dio_client.h"
#include "services/network/jwt_interceptor.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

// Lets the test table hold a PreviewFetch, since QTest columns store their values by meta type.
// The macro has to stand at global scope, outside any namespace, and before the first use of the
// type as a column, hence the fully qualified name.
Q_DECLARE_METATYPE(korvane::PreviewFetch)

namespace {

// Plays the token endpoint: counts the call, stores a new token good for an hour and returns that
// same token. Both pointers are used while the coroutine runs, so what they point to must outlive
// the task.
QCoro::Task<std::optional<QString>> renewTo(SecureTokenStorage* storage, int* calls)
{
    ++*calls;
    const QString token = QStringLiteral("fresh");
    const QDateTime expiry = QDateTime::currentDateTimeUtc().addSecs(3600);
    // Saved before returning, so that storage already holds the new token when the caller resumes
    // and repeats its request.
    co_await storage->saveAccessToken(token, expiry);
    co_return QStringLiteral("fresh");
}

} // namespace

// What the service renders, read through the one preview client: the answer table of a
// preview, the caps on what is read, the pages of a document and the batch states.
class PreviewDataTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void previewAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<PreviewFetch>("expected");
        QTest::newRow("200 with bytes") << FakeResponse::raw(200, "PNGDATA", "image/png")
                                        << PreviewFetch(PreviewBytesReady { "PNGDATA" });
        // A success status without a body is not an image: it becomes unavailable, keeps its 200,
        // and is not marked transient.
        QTest::newRow("empty 200") << FakeResponse::raw(200, QByteArray(), "image/png")
                                   << PreviewFetch(PreviewUnavailable { 200, false });
        QTest::newRow("202 generating") << FakeResponse::withStatus(202) << PreviewFetch(PreviewGenerating {});
        QTest::newRow("204") << FakeResponse::withStatus(204) << PreviewFetch(PreviewUnavailable { 204, false });
        QTest::newRow("404") << FakeResponse::error(404, QStringLiteral("Aucun apercu"))
                             << PreviewFetch(PreviewUnavailable { 404, false });
        QTest::newRow("415") << FakeResponse::error(415, QStringLiteral("Type"))
                             << PreviewFetch(PreviewUnavailable { 415, false });
        // The second field marks a failure as transient. Here it is true for 503 and for a dropped
        // connection, and false for 204, 404 and 415.
        QTest::newRow("503") << FakeResponse::error(503, QStringLiteral("Occupe"))
                             << PreviewFetch(PreviewUnavailable { 503, true });
        // No response arrived, so there is no status to report and the first field stays empty.
        QTest::newRow("dropped") << FakeResponse::dropConnection()
                                 << PreviewFetch(PreviewUnavailable { std::nullopt, true });
    }
    void previewAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(PreviewFetch, expected);
        PreviewFixture f;
        f.service.on("GET", QStringLiteral("/api/v1/drives/d1/items/i1/preview"), answer);
        // The ampersand in the version checks the encoding: left raw, "v=h&1" would be read as v =
        // "h" followed by a separate item "1".
        const PreviewFetch fetched = runTask(f.remote->fetchPreview(
            QStringLiteral("d1"), QStringLiteral("i1"), PreviewSize::medium, QStringLiteral("h&1")));
        QCOMPARE(fetched, expected);
        const RecordedRequest request = f.service.lastRequest();
        QCOMPARE(request.queryItem(QStringLiteral("size")), QStringLiteral("MEDIUM"));
        QCOMPARE(request.queryItem(QStringLiteral("v")), QStringLiteral("h&1"));
    }

    // The caps count what arrives, not what the service declares: a body sent without a
    // length is cut at the cap all the same.
    void previewPastTheCapIsADefinitiveAnswer()
    {
        // With a cap of 1000 bytes, the 5000-byte body is refused and the one of exactly 1000 is
        // accepted, so the limit itself is still allowed.
        PreviewFixture f(1000);
        f.service.on("GET", QStringLiteral("/api/v1/drives/d1/items/big/preview"),
            FakeResponse::raw(200, QByteArray(5000, 'x'), "image/png").endingAtClose());
        f.service.on("GET", QStringLiteral("/api/v1/drives/d1/items/fits/preview"),
            FakeResponse::raw(200, QByteArray(1000, 'x'), "image/png").endingAtClose());
        const PreviewFetch big
            = runTask(f.remote->fetchPreview(QStringLiteral("d1"), QStringLiteral("big"), PreviewSize::large));
        // Only the kind of result and its transient flag are pinned here; the status it carries is
        // left open.
        QVERIFY(std::holds_alternative<PreviewUnavailable>(big));
        QVERIFY(!std::get<PreviewUnavailable>(big).transient);
        const PreviewFetch fits
            = runTask(f.remote->fetchPreview(QStringLiteral("d1"), QStringLiteral("fits"), PreviewSize::large));
        QCOMPARE(fits, PreviewFetch(PreviewBytesReady { QByteArray(1000, 'x') }));
    }

    // Unlike a preview, content over its cap throws instead of returning a value. The same
    // 101-byte body fails with a cap of 100 and is returned whole with a cap of 101.
    void contentPastItsCapFails()
    {
        PreviewFixture f;
        f.service.on("GET", QStringLiteral("/api/v1/drives/d1/items/i1/content"),
            FakeResponse::raw(200, QByteArray(101, 'a'), "text/plain").endingAtClose());
        QVERIFY_THROWS_EXCEPTION(
            Failure, runTask(f.remote->getFileContentBytes(QStringLiteral("d1"), QStringLiteral("i1"), 100)));
        QCOMPARE(runTask(f.remote->getFileContentBytes(QStringLiteral("d1"), QStringLiteral("i1"), 101)),
            QByteArray(101, 'a'));
    }

    // A 401 is not "an answer below 500": the token is renewed and the preview asked again.
    void expiredTokenIsRenewedBeforeThePreviewCounts()
    {
        FakeService service(FakeService::Plain);
        QVERIFY(service.start());
        ManualClock clock(QDateTime::currentDateTimeUtc());
        auto store = std::make_shared<InMemorySecureStore>();
        auto storage = std::make_shared<SecureTokenStorage>(store);
        auto jwt = std::make_shared<JwtInterceptor>(storage, clock);
        auto authRefresh = std::make_shared<AuthRefreshInterceptor>();
        DioClientOptions options;
        options.jwt = jwt;
        options.authRefresh = authRefresh;
        options.baseUrl = service.baseUrl();
        options.pins = TlsPinningConfig();
        const std::shared_ptr<HttpClient> client = DioClient::create(storage, options);
        int renewals = 0;
        // Both interceptors get a renewal function that adds to the same counter, so the final
        // count of 1 covers the two together: a second renewal from either side would fail the
        // test.
        authRefresh->setRefreshFunction([&] { return renewTo(storage.get(), &renewals); });
        jwt->setRefreshFunction([&] { return renewTo(storage.get(), &renewals); });
        // The stored expiry is still an hour ahead, so it is the service's 401, and not the clock,
        // that shows the token to be no longer accepted.
        runTask(storage->save(QStringLiteral("stale"), clock.nowUtc().addSecs(3600), QStringLiteral("rt")));
        // The answer depends on the header, so receiving "IMG" proves that a request was sent with
        // the renewed token.
        service.on("GET", QStringLiteral("/api/v1/drives/d1/items/i1/preview"), [](const RecordedRequest& r) {
            return r.header("authorization") == "Bearer fresh" ? FakeResponse::raw(200, "IMG", "image/png")
                                                               : FakeResponse::error(401, QStringLiteral("expired"));
        });
        PreviewRemoteDatasource remote(*client);
        const PreviewFetch fetched
            = runTask(remote.fetchPreview(QStringLiteral("d1"), QStringLiteral("i1"), PreviewSize::small));
        QCOMPARE(fetched, PreviewFetch(PreviewBytesReady { "IMG" }));
        QCOMPARE(renewals, 1);
    }

    void pagesAndTheirCount()
    {
        PreviewFixture f;
        FakePreviews::Item doc;
        doc.pageCount = 3;
        doc.pages = { "p0", "p1", "p2" };
        f.previews.items.insert(QStringLiteral("doc"), doc);
        // Nothing is set on this item, and its count is expected to read as 0 rather than as an
        // error; only the item whose pages answer with 500 throws.
        FakePreviews::Item countless;
        f.previews.items.insert(QStringLiteral("countless"), countless);
        FakePreviews::Item broken;
        broken.pagesStatus = 500;
        f.previews.items.insert(QStringLiteral("broken"), broken);

        QCOMPARE(runTask(f.remote->fetchPdfPageCount(QStringLiteral("d1"), QStringLiteral("doc"))), 3);
        QCOMPARE(runTask(f.remote->fetchPdfPageCount(QStringLiteral("d1"), QStringLiteral("countless"))), 0);
        QVERIFY_THROWS_EXCEPTION(
            Failure, runTask(f.remote->fetchPdfPageCount(QStringLiteral("d1"), QStringLiteral("broken"))));

        // Pages are counted from zero: index 2 gives "p2", the last of three, and goes into the
        // path unchanged. The caller names no size, yet the request asks for LARGE.
        const QByteArray page = runTask(
            f.remote->fetchPdfPageBytes(QStringLiteral("d1"), QStringLiteral("doc"), 2, QStringLiteral("sha:1/2")));
        QCOMPARE(page, QByteArray("p2"));
        const RecordedRequest request = f.service.lastRequest();
        QCOMPARE(request.path, QStringLiteral("/api/v1/drives/d1/items/doc/preview/page/2"));
        QCOMPARE(request.queryItem(QStringLiteral("size")), QStringLiteral("LARGE"));
        QCOMPARE(request.queryItem(QStringLiteral("v")), QStringLiteral("sha:1/2"));
    }

    // A count of 4.9 must give 4; rounding to the nearest would give 5 and point past the last
    // whole page.
    void fractionalCountIsTruncated()
    {
        PreviewFixture f;
        f.service.on("GET", QStringLiteral("/api/v1/drives/d1/items/x/preview/pages"),
            FakeResponse::json(200, QJsonObject { { QStringLiteral("pageCount"), 4.9 } }));
        QCOMPARE(runTask(f.remote->fetchPdfPageCount(QStringLiteral("d1"), QStringLiteral("x"))), 4);
    }

    // An item whose state is not recognised is left out of the result, not mapped to some default:
    // of "ready" and "melting", only the entry for "a" remains.
    void batchStatesKeepOnlyKnownOnes()
    {
        PreviewFixture f;
        FakePreviews::Item ready;
        ready.batchState = QStringLiteral("ready");
        FakePreviews::Item odd;
        odd.batchState = QStringLiteral("melting");
        f.previews.items.insert(QStringLiteral("a"), ready);
        f.previews.items.insert(QStringLiteral("b"), odd);
        const QHash<QString, BatchPreviewItemState> states = runTask(f.remote->fetchBatchPreviewStatus(
            QStringLiteral("d1"), { QStringLiteral("a"), QStringLiteral("b") }, PreviewSize::small));
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.value(QStringLiteral("a")), BatchPreviewItemState::ready);
    }
};

KORVANE_TEST(PreviewDataTest)
#include "preview_data_test.moc"
