/*
 * Follows a thumbnail from ThumbnailLoader through the preview data source and the HTTP client to
 * a fake service, and back into the state of its ThumbnailRequest. Each test gets a new chain,
 * built from the service upwards and torn down in reverse. Answers arrive through the event loop,
 * so tests use waitUntil() for what must happen and settle() before asserting that something did
 * not. Retries wait in a manual timer until a test fires them. A few tests skip the loader and
 * call the data source, the label rule or the LRU cache directly.
 */
#include "features/files/application/lru_cache.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/application/thumbnail_request.h"
#include "features/files/application/thumbnail_retry_timer.h"
#include "features/files/application/thumbnail_rules.h"
#include "features/files/data/preview_remote_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_previews.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// Retry timers that fire only when the test says so.
class ManualRetryTimer final : public ThumbnailRetryTimer {
public:
    // The QPointer turns null when the context object is destroyed, which is how fireNext() knows
    // that a callback must no longer run.
    struct Pending {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    // Every requested delay stays here even after its timer has fired, so a test can compare the
    // whole back-off sequence; pending holds only the timers not yet taken.
    QList<std::chrono::milliseconds> started;
    QList<Pending> pending;

    void start(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) override
    {
        started.append(delay);
        pending.append({ delay, context, std::move(fn) });
    }
    // Fires the oldest timer whose context is alive; false when none is.
    bool fireNext()
    {
        while (!pending.isEmpty()) {
            // Taken off the list before the callback runs, because the callback may lead to
            // another start(), which appends to the same list. Entries with a dead context are
            // dropped here without running.
            Pending next = pending.takeFirst();
            if (next.context) {
                next.fn();
                return true;
            }
        }
        return false;
    }
};

// Builds an item that no policy blocks, with a content hash derived from its id, such as "h-p" for
// "p". Tests change single fields from there, so an item without further edits counts as a clean
// file in drive d1.
DriveItem fileItem(const QString& id, const QString& name, const QString& mime, qint64 size = 1000)
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d1");
    item.name = name;
    item.mimeType = mime;
    item.size = size;
    item.scanStatus = ScanStatus::Clean;
    item.dlpStatus = DlpStatus::Clean;
    item.contentHash = QStringLiteral("h-") + id;
    return item;
}

// A coroutine that finishes without suspending, to give the blank detector the task it must
// return. The verdict is a plain bool copied into the coroutine, so nothing here depends on the
// picture bytes staying alive.
QCoro::Task<bool> blankAnswer(bool blank)
{
    co_return blank;
}

// Gives unwanted work a chance to show itself before a test asserts its absence. Each round
// handles pending events for about 5 ms at most and may return sooner, so 20 rounds take up to
// roughly 100 ms. For results that must arrive, use waitUntil() instead.
void settle(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

// The thumbnails' loading half against the loopback fake service: fetch slots, merged
// requests, retries on a hand-driven timer, the batch pre-load and the caches.
class ThumbnailLoaderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> service;
    FakePreviews previews;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<PreviewRemoteDatasource> remote;
    ManualRetryTimer timer;
    std::unique_ptr<ThumbnailLoader> loader;

    // Counts the preview requests that have reached the service for whichever item, including
    // those whose answer is still held back.
    qsizetype previewRequests() const
    {
        return service->requestsTo("GET", QStringLiteral("/api/v1/drives/:d/items/:i/preview")).size();
    }
    // Counts downloads of the file itself, which the loader uses for the image fallback and for
    // text excerpts.
    qsizetype contentRequests() const
    {
        return service->requestsTo("GET", QStringLiteral("/api/v1/drives/:d/items/:i/content")).size();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // requests, caches or timers of another.
    void init()
    {
        service = std::make_unique<FakeService>();
        QVERIFY(service->start());
        // Replaced before serve() registers it with the new service, which clears the items and
        // the holdPreviews flag left by the previous test.
        previews = FakePreviews {};
        previews.serve(*service);
        HttpClientOptions options;
        options.baseUrl = service->baseUrl();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<PreviewRemoteDatasource>(*client);
        // Empties both lists, so the delays compared later belong to the current row only.
        timer = ManualRetryTimer {};
        loader = std::make_unique<ThumbnailLoader>(*remote, timer);
    }
    void cleanup()
    {
        // Torn down from the top: the loader was built on the data source, that on the client, and
        // the client talks to the service. Another order would leave a layer running above one
        // already destroyed.
        loader.reset();
        remote.reset();
        client.reset();
        service.reset();
    }

    void extensionLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("label");
        QTest::newRow("pdf") << "report.pdf" << false << "PDF";
        QTest::newRow("upper-cased, last dot") << "archive.tar.GZ" << false << "GZ";
        // Five letters are the longest label; the six of "backup" below give an empty one.
        QTest::newRow("five letters") << "notes.jsonl" << false << "JSONL";
        QTest::newRow("six letters") << "archive.backup" << false << "";
        QTest::newRow("leading dot only, seven letters") << ".bashrc" << false << "";
        QTest::newRow("ends with the dot") << "notes." << false << "";
        QTest::newRow("no dot") << "README" << false << "";
        // The kind wins over the name: a folder called photos.jpg gets no label.
        QTest::newRow("folder") << "photos.jpg" << true << "";
    }
    void extensionLabels()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, label);
        DriveItem item = fileItem(QStringLiteral("x"), name, QString());
        item.kind = folder ? ItemKind::Folder : ItemKind::File;
        QCOMPARE(fileExtensionLabel(item), label);
    }

    void previewAnswers_data()
    {
        // The expected text packs the kind of answer, the status and the transient flag into one
        // string, so a single comparison covers all three.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bytes") << 200 << QByteArray("png") << "ready";
        QTest::newRow("generating") << 202 << QByteArray() << "generating";
        // Success without bytes gives no picture, and it is final: unlike the 503 below, it is not
        // marked as worth another try.
        QTest::newRow("empty 200 is final") << 200 << QByteArray() << "unavailable 200 final";
        QTest::newRow("404 is final") << 404 << QByteArray() << "unavailable 404 final";
        QTest::newRow("415 is final") << 415 << QByteArray() << "unavailable 415 final";
        QTest::newRow("503 is transient") << 503 << QByteArray() << "unavailable 503 transient";
    }
    void previewAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        service->on("GET", QStringLiteral("/api/v1/drives/d1/items/i1/preview"),
            status == 200 ? FakeResponse::raw(200, body, "image/png") : FakeResponse::withStatus(status));
        // The space in the version "h 1" checks that the value survives query encoding; the
        // service must read it back unchanged as v.
        const PreviewFetch fetched = runTask(remote->fetchPreview(
            QStringLiteral("d1"), QStringLiteral("i1"), PreviewSize::medium, QStringLiteral("h 1")));
        QString seen;
        if (const auto* ready = std::get_if<PreviewBytesReady>(&fetched))
            seen = ready->bytes == body ? QStringLiteral("ready") : QStringLiteral("wrong bytes");
        else if (std::holds_alternative<PreviewGenerating>(fetched))
            seen = QStringLiteral("generating");
        else {
            const auto& unavailable = std::get<PreviewUnavailable>(fetched);
            seen = QStringLiteral("unavailable %1 %2")
                       .arg(unavailable.status.value_or(0))
                       .arg(unavailable.transient ? QStringLiteral("transient") : QStringLiteral("final"));
        }
        QCOMPARE(seen, expected);
        const RecordedRequest request = service->lastRequest();
        QCOMPARE(request.queryItem(QStringLiteral("size")), QStringLiteral("MEDIUM"));
        QCOMPARE(request.queryItem(QStringLiteral("v")), QStringLiteral("h 1"));
    }

    void lostConnectionIsTransient()
    {
        service->on("GET", QStringLiteral("/api/v1/drives/d1/items/i1/preview"), FakeResponse::dropConnection());
        const PreviewFetch fetched
            = runTask(remote->fetchPreview(QStringLiteral("d1"), QStringLiteral("i1"), PreviewSize::small));
        // No HTTP answer came back, so there is no status to report, and the failure counts as
        // transient.
        QCOMPARE(fetched, PreviewFetch(PreviewUnavailable { std::nullopt, true }));
    }

    void batchStatusSkipsUnknownEntries()
    {
        // Of five entries only two are usable. SOMEDAY is not a known state, one object has no
        // itemId and one entry is no object at all; each is skipped without spoiling the rest. The
        // states of a and c show that letter case does not matter.
        service->on("POST", QStringLiteral("/api/v1/drives/d1/previews/batch-status"),
            FakeResponse::json(200,
                QJsonObject { { QStringLiteral("results"),
                    QJsonArray { QJsonObject { { "itemId", "a" }, { "state", "ready" } },
                        QJsonObject { { "itemId", "b" }, { "state", "SOMEDAY" } }, QJsonObject { { "state", "READY" } },
                        QStringLiteral("not an object"),
                        QJsonObject { { "itemId", "c" }, { "state", "Generating" } } } } }));
        // The ids asked for are a and b, yet c comes back in the result: the map follows what the
        // service answered, not the list that was sent.
        const QHash<QString, BatchPreviewItemState> states = runTask(remote->fetchBatchPreviewStatus(
            QStringLiteral("d1"), { QStringLiteral("a"), QStringLiteral("b") }, PreviewSize::large));
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.value(QStringLiteral("a")), BatchPreviewItemState::ready);
        QCOMPARE(states.value(QStringLiteral("c")), BatchPreviewItemState::generating);
        const QJsonObject body = service->lastRequest().jsonObject();
        QCOMPARE(body.value(QStringLiteral("size")).toString(), QStringLiteral("LARGE"));
        QCOMPARE(body.value(QStringLiteral("generate")).toBool(), true);
    }

    // Ten thumbnails at once: six requests run, the seventh starts when one ends.
    void atMostSixFetchesRunAtOnce()
    {
        // Held answers keep their fetch slots occupied, which makes the limit visible as a stable
        // count rather than a passing moment.
        previews.holdPreviews = true;
        // Owns the requests until the end of the test, so the thumbnails stay on show while their
        // fetches wait for a slot.
        std::vector<std::unique_ptr<ThumbnailRequest>> shown;
        for (int i = 0; i < 10; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            previews.items.insert(id, { 200, FakePreviews::png(QSize(8, 8), Qt::red), {}, {} });
            shown.push_back(
                loader->request(fileItem(id, id + QStringLiteral(".png"), QStringLiteral("image/png")), 120));
        }
        QVERIFY(waitUntil([&] { return service->heldCount() == 6; }));
        // Six held requests could be followed by a seventh a moment later; this leaves time for it
        // to arrive before the count is checked.
        settle();
        QCOMPARE(previewRequests(), 6);
        QCOMPARE(loader->runningFetches(), 6);
        service->releaseHeld();
        // The six released slots let the remaining four start: 6 + 4 = 10 requests seen, of which
        // the last four are held in turn.
        QVERIFY(waitUntil([&] { return previewRequests() == 10 && service->heldCount() == 4; }));
        service->releaseHeld();
        QVERIFY(waitUntil([&] {
            return std::all_of(shown.begin(), shown.end(), [](const auto& r) { return r->state().bytes.has_value(); });
        }));
        // The peak covers the whole run, including the handover from the first six to the last
        // four, while the running count must fall back to zero.
        QCOMPARE(loader->peakRunningFetches(), 6);
        QCOMPARE(loader->runningFetches(), 0);
    }

    void sameItemSharesOneRequest()
    {
        previews.items.insert(QStringLiteral("p"), { 200, QByteArray("picture"), {}, {} });
        const DriveItem item = fileItem(QStringLiteral("p"), QStringLiteral("p.png"), QStringLiteral("image/png"));
        const std::unique_ptr<ThumbnailRequest> first = loader->request(item, 120);
        // Made while the first request is still unanswered and for another side, 28 instead of
        // 120: both must be served by the same fetch.
        const std::unique_ptr<ThumbnailRequest> second = loader->request(item, 28);
        QVERIFY(waitUntil([&] { return first->state().bytes && second->state().bytes; }));
        QCOMPARE(previewRequests(), 1);
        QCOMPARE(*second->state().bytes, QByteArray("picture"));
        // Cached: a third thumbnail asks for nothing.
        const std::unique_ptr<ThumbnailRequest> third = loader->request(item, 64);
        // Checked without waiting: a cached picture has to be in the state as soon as request()
        // returns.
        QCOMPARE(third->state().bytes, std::optional<QByteArray>("picture"));
        QCOMPARE(previewRequests(), 1);
    }

    // A preview still generated is asked for again after 2, 4, 8, 16 and 32 s; then an
    // image takes the file itself and a video keeps its icon.
    // The fallback to the whole file is capped: a huge picture keeps its icon.
    void retriesThenFallsBack_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("contentFallback");
        QTest::newRow("image") << "image/jpeg" << qint64(1000) << true;
        QTest::newRow("video") << "video/mp4" << qint64(1000) << false;
        // One byte over the cap is enough to refuse the fallback.
        QTest::newRow("image above the cap") << "image/jpeg" << thumbnail_rules::kMaxImageFallbackBytes + 1 << false;
    }
    void retriesThenFallsBack()
    {
        QFETCH(QString, mime);
        QFETCH(qint64, size);
        QFETCH(bool, contentFallback);
        // The preview answers 202 every time, while the file itself is available, so a picture can
        // only come from the fallback.
        previews.items.insert(QStringLiteral("g"), { 202, {}, QByteArray("whole file"), {} });
        const std::unique_ptr<ThumbnailRequest> shown
            = loader->request(fileItem(QStringLiteral("g"), QStringLiteral("g"), mime, size), 120);
        // Before the timer of attempt n fires, exactly n requests have gone out. Between attempts
        // the thumbnail is not loading, so it does not appear busy during the wait.
        for (int attempt = 1; attempt <= 5; ++attempt) {
            QVERIFY(waitUntil([&] { return timer.pending.size() == 1; }));
            QCOMPARE(previewRequests(), attempt);
            QVERIFY(!shown->state().loading);
            QVERIFY(timer.fireNext());
        }
        // One first request and five retries make six.
        QVERIFY(waitUntil([&] { return previewRequests() == 6 && !shown->state().loading; }));
        using std::chrono::seconds;
        // The delay doubles from 2 s to 32 s, and no sixth timer is started after the last retry.
        QCOMPARE(timer.started,
            (QList<std::chrono::milliseconds> { seconds(2), seconds(4), seconds(8), seconds(16), seconds(32) }));
        QCOMPARE(shown->state().retries, 5);
        if (contentFallback) {
            QVERIFY(waitUntil([&] { return shown->state().bytes.has_value(); }));
            QCOMPARE(*shown->state().bytes, QByteArray("whole file"));
        } else {
            // The missing picture is only meaningful once a wrongly started download has had time
            // to finish.
            settle();
            QCOMPARE(shown->state().bytes, std::nullopt);
        }
        QCOMPARE(contentRequests(), contentFallback ? 1 : 0);
        QVERIFY(timer.pending.isEmpty());
    }

    // A thumbnail that leaves the screen takes its retry with it.
    void removedThumbnailStopsRetrying()
    {
        previews.items.insert(QStringLiteral("g"), { 202, {}, {}, {} });
        auto shown
            = loader->request(fileItem(QStringLiteral("g"), QStringLiteral("g.png"), QStringLiteral("image/png")), 120);
        QVERIFY(waitUntil([&] { return timer.pending.size() == 1; }));
        // Destroying the request must also end the context of its timer. The entry is still in
        // pending, but fireNext() finds its context gone, drops it and returns false.
        shown.reset();
        QVERIFY(!timer.fireNext());
        settle();
        QCOMPARE(previewRequests(), 1);
    }

    // 450 items of one drive: three requests of 200, 200 and 50 ids; what they learn is
    // used once.
    void preloadsInChunksAndUsesStatesOnce()
    {
        QList<DriveItem> items;
        for (int i = 0; i < 450; ++i) {
            const QString id = QStringLiteral("f%1").arg(i);
            items.append(fileItem(id, id + QStringLiteral(".jpg"), QStringLiteral("image/jpeg")));
            previews.items.insert(
                id, { 200, QByteArray("jpg"), {}, i == 0 ? QStringLiteral("BLOCKED") : QStringLiteral("READY") });
        }
        DriveItem folder = fileItem(QStringLiteral("dir"), QStringLiteral("dir"), QString());
        folder.kind = ItemKind::Folder;
        // The folder at the front shifts the files by one: items.at(1) is f0, the blocked one, and
        // items.at(2) is f1. It must not be asked about itself, so the batches hold 450 ids and
        // not 451.
        items.prepend(folder);
        runTask(loader->preloadThumbnailStatuses(items));
        const QList<RecordedRequest> batches
            = service->requestsTo("POST", QStringLiteral("/api/v1/drives/:d/previews/batch-status"));
        QCOMPARE(batches.size(), 3);
        QList<qsizetype> sizes;
        for (const RecordedRequest& batch : batches)
            sizes.append(batch.jsonObject().value(QStringLiteral("itemIds")).toArray().size());
        QCOMPARE(sizes, (QList<qsizetype> { 200, 200, 50 }));
        QCOMPARE(loader->preloadedStatuses(), 450);

        // Blocked: a negative entry, without any request.
        const auto blocked = loader->request(items.at(1), 120);
        // The blocked item has no event to wait for, so time is given for a request that must not
        // come.
        settle();
        QCOMPARE(previewRequests(), 0);
        QVERIFY(!blocked->state().loading);
        // Ready: fetched at once, and the state is gone once used.
        const auto ready = loader->request(items.at(2), 120);
        QVERIFY(waitUntil([&] { return ready->state().bytes.has_value(); }));
        // Both f0 and f1 have used up their state by now: 450 - 2 = 448.
        QCOMPARE(loader->preloadedStatuses(), 448);
        // Items known to the cache are not asked about again.
        runTask(loader->preloadThumbnailStatuses(items.mid(1, 2)));
        // The slice holds f0 and f1 again. One is known as a negative entry and the other as a
        // cached picture, so the count of batch requests stays at three.
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/v1/drives/:d/previews/batch-status")).size(), 3);
    }

    // Either verdict alone must block the item, so each row leaves the other one clean.
    void policyBlockedItemsAskNothing_data()
    {
        QTest::addColumn<int>("scan");
        QTest::addColumn<int>("dlp");
        QTest::newRow("infected") << int(ScanStatus::Infected) << int(DlpStatus::Clean);
        QTest::newRow("dlp blocked") << int(ScanStatus::Clean) << int(DlpStatus::Blocked);
    }
    void policyBlockedItemsAskNothing()
    {
        QFETCH(int, scan);
        QFETCH(int, dlp);
        DriveItem item = fileItem(QStringLiteral("v"), QStringLiteral("v.png"), QStringLiteral("image/png"));
        item.scanStatus = ScanStatus(scan);
        item.dlpStatus = DlpStatus(dlp);
        // Preview, file and state are all available at the service, so the silence checked below
        // is the loader's own decision and not a lack of answers.
        previews.items.insert(item.id, { 200, QByteArray("png"), QByteArray("png"), QStringLiteral("READY") });
        runTask(loader->preloadThumbnailStatuses({ item }));
        const auto shown = loader->request(item, 120);
        settle();
        // Covers every route at once: neither the batch pre-load nor the preview nor the file may
        // be asked for.
        QVERIFY(service->requests().isEmpty());
        QVERIFY(!shown->state().loading);
    }

    // Text excerpts: the first 14 lines without trailing blanks, replacement characters
    // for bad UTF-8; none below a side of 64 or above 256 KiB.
    void textExcerpts()
    {
        QByteArray text;
        for (int line = 1; line <= 30; ++line)
            text += "ligne " + QByteArray::number(line) + (line == 2 ? "\xff\xfe" : "") + "   \n";
        previews.items.insert(QStringLiteral("t"), { 404, {}, text, {} });
        // The stated size lies exactly on the cap, which is still allowed. The real body is far
        // shorter, so the limit is judged by the item's size field.
        const DriveItem item = fileItem(QStringLiteral("t"), QStringLiteral("notes.md"),
            QStringLiteral("text/markdown"), thumbnail_rules::kMaxTextBytes);
        // One below the smallest side that shows text; the same item at 64 is then fetched.
        const auto small = loader->request(item, 63);
        settle();
        QCOMPARE(contentRequests(), 0);
        QVERIFY(!small->state().loading);
        const auto shown = loader->request(item, 64);
        QVERIFY(waitUntil([&] { return shown->state().snippet.has_value(); }));
        const QStringList lines = shown->state().snippet->split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 14);
        // An exact match, so the three trailing spaces must have been removed.
        QCOMPARE(lines.last(), QStringLiteral("ligne 14"));
        QVERIFY(lines.at(1).contains(QChar::ReplacementCharacter));
        DriveItem large = item;
        large.id = QStringLiteral("t2");
        large.size = thumbnail_rules::kMaxTextBytes + 1;
        const auto tooLarge = loader->request(large, 120);
        settle();
        // Still the single download made for the side of 64: the item one byte over the cap added
        // none.
        QCOMPARE(contentRequests(), 1);
        QVERIFY(!tooLarge->state().snippet);
    }

    // A new upload changes the key: the old picture is not shown for the new content.
    void newContentIsFetchedAgain()
    {
        previews.items.insert(QStringLiteral("p"), { 200, QByteArray("old"), {}, {} });
        DriveItem item = fileItem(QStringLiteral("p"), QStringLiteral("p.png"), QStringLiteral("image/png"));
        const auto shown = loader->request(item, 120);
        QVERIFY(waitUntil([&] { return shown->state().bytes.has_value(); }));
        previews.items[QStringLiteral("p")].preview = QByteArray("new");
        // The id stays the same; only the content hash differs, as it would after an upload.
        item.contentHash = QStringLiteral("h-new");
        shown->update(item, 120, PreviewSize::small);
        // Checked straight after update(), before any event runs: the old picture must already be
        // gone, not merely replaced when the new one arrives.
        QVERIFY(shown->state().bytes != std::optional<QByteArray>("old"));
        QVERIFY(waitUntil([&] { return shown->state().bytes == std::optional<QByteArray>("new"); }));
        QCOMPARE(previewRequests(), 2);
        // The hash travels as v, so the service is asked for the new version by name.
        QVERIFY(service->lastRequest().queryItem(QStringLiteral("v")) == QStringLiteral("h-new"));
        loader->clearThumbnailCache();
        QCOMPARE(loader->cachedPictures(), 0);
        QCOMPARE(loader->cachedPictureBytes(), 0);
    }

    // Office documents' pictures are probed once per version; a blank one is flagged on
    // every thumbnail of that version; a PDF is never probed; sign-out forgets it all.
    void blankDocumentsAreProbedOnce()
    {
        int probes = 0;
        // Counts on each call and takes the body "blank" for a blank page, which lets the test
        // steer the verdict through the served bytes.
        loader->setBlankDetector([&probes](QByteArray bytes) {
            ++probes;
            return blankAnswer(bytes == "blank");
        });
        const QString sheetMime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        previews.items.insert(QStringLiteral("s"), { 200, QByteArray("blank"), {}, {} });
        previews.items.insert(QStringLiteral("w"), { 200, QByteArray("page"), {}, {} });
        // The PDF is served the same "blank" body as the sheet. If it were probed it would be
        // flagged, so the checks below show that its type spares it.
        previews.items.insert(QStringLiteral("p"), { 200, QByteArray("blank"), {}, {} });
        const DriveItem sheet = fileItem(QStringLiteral("s"), QStringLiteral("Budget.xlsx"), sheetMime);
        const DriveItem word = fileItem(QStringLiteral("w"), QStringLiteral("Lettre.docx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
        const DriveItem pdf
            = fileItem(QStringLiteral("p"), QStringLiteral("Plan.pdf"), QStringLiteral("application/pdf"));

        const auto sheetShown = loader->request(sheet, 120);
        const auto wordShown = loader->request(word, 120);
        const auto pdfShown = loader->request(pdf, 120);
        QVERIFY(waitUntil([&] { return sheetShown->state().blankDocument; }));
        // The Word page is not blank, so its state shows no sign that the probe has ended. The
        // recorded outcome does, and waiting for it keeps the count below from being read too
        // early.
        QVERIFY(waitUntil(
            [&] { return loader->blankDocumentOutcome(thumbnail_rules::thumbnailCacheKey(word)).has_value(); }));
        // The three fetches run side by side: the PDF's may end after the others.
        QVERIFY(waitUntil([&] { return pdfShown->state().bytes.has_value(); }));
        // One probe for the sheet and one for the Word document.
        QCOMPARE(probes, 2);
        QVERIFY(!wordShown->state().blankDocument);
        QVERIFY(!pdfShown->state().blankDocument);

        const auto again = loader->request(sheet, 28);
        // The flag is there at once and for another side, because the outcome is remembered for
        // the version and not for a single thumbnail.
        QVERIFY(again->state().blankDocument);
        QCOMPARE(probes, 2);

        loader->clearThumbnailCache();
        // An empty outcome means not probed, which differs from a stored false for a page that was
        // probed and found filled.
        QCOMPARE(loader->blankDocumentOutcome(thumbnail_rules::thumbnailCacheKey(sheet)), std::nullopt);
    }

    // 200 entries and a byte bound; a lookup protects an entry from the next eviction.
    void cacheEvictsTheLeastRecentlyUsed()
    {
        // The arguments are the entry limit, the cost limit and the cost of a value, here its
        // length in bytes.
        LruCache<QByteArray> cache(200, 1000, [](const QByteArray& bytes) { return qint64(bytes.size()); });
        for (int i = 0; i < 200; ++i)
            cache.put(QString::number(i), QByteArray(2, 'x'));
        // Entry 0 is the oldest until this lookup moves it to the newest place; entry 1 is then
        // next to go when the 201st entry arrives.
        QVERIFY(cache.touch(QStringLiteral("0")));
        cache.put(QStringLiteral("200"), QByteArray(2, 'x'));
        QCOMPARE(cache.size(), 200);
        QVERIFY(cache.contains(QStringLiteral("0")));
        QVERIFY(!cache.contains(QStringLiteral("1")));
        // 200 entries of 2 bytes each.
        QCOMPARE(cache.totalCost(), 400);
        // Too many bytes: evicted from the oldest until it fits; one larger than the
        // bound empties the cache, itself included.
        cache.put(QStringLiteral("big"), QByteArray(700, 'x'));
        // Adding 700 to 400 gives 1100, so fifty 2-byte entries, 2 to 51, have to go. The total
        // then lies exactly on the bound, which is allowed.
        QCOMPARE(cache.totalCost(), 1000);
        QVERIFY(cache.contains(QStringLiteral("big")));
        cache.put(QStringLiteral("huge"), QByteArray(1001, 'x'));
        QCOMPARE(cache.size(), 0);
        QCOMPARE(cache.totalCost(), 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included at
// the end, after the class is complete.
KORVANE_TEST(ThumbnailLoaderTest)

#include "thumbnail_loader_test.moc"
