/*
 * Tests the logic beneath the preview pages without widgets: the rules that classify a file and
 * choose a size, the cubit that loads one preview, the cache of document pages and the decoding of
 * text. The rules are plain functions driven by tables. The rest runs over the fake service, where
 * counting requests matters as much as the result, since much of what is promised is that
 * something is asked once or not at all. Connectivity, retry waits and the blank page check are
 * injected as small coroutines, so the outcomes do not depend on the network and the cubit's
 * retries take no real time.
 */
#include "features/preview/application/pdf_page_cache.h"
#include "features/preview/application/preview_cubit.h"
#include "features/preview/application/text_viewer_content.h"
#include "preview_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

// These declarations let the types be used as columns of the data tables. They stand outside the
// namespaces and name the types in full, and must come before the tables that use them.
Q_DECLARE_METATYPE(korvane::PreviewKind)
Q_DECLARE_METATYPE(korvane::PreviewSize)
Q_DECLARE_METATYPE(QList<korvane::ConnectionType>)
Q_DECLARE_METATYPE(QList<korvane::test::FakeResponse>)
Q_DECLARE_METATYPE(QList<std::chrono::milliseconds>)

namespace {

// The retry timer, injected: records each wait and resumes at once.
struct RecordedWaits {
    QList<std::chrono::milliseconds> delays;
};

// Finishes without suspending, so the cubit goes on at once and a series such as 1, 2, 4 and 6 s
// costs nothing. The record is passed by pointer and must outlive the load.
QCoro::Task<> recordWait(RecordedWaits* waits, std::chrono::milliseconds delay)
{
    waits->delays.append(delay);
    co_return;
}

QCoro::Task<QList<ConnectionType>> connections(QList<ConnectionType> types)
{
    co_return types;
}

// The co_return after the throw is what makes this function a coroutine. The exception is
// therefore stored in the task and reaches the caller when it awaits the result, as a failure of a
// real query would, rather than at the call.
QCoro::Task<QList<ConnectionType>> failingConnectivity()
{
    throw std::runtime_error("no network information");
    co_return QList<ConnectionType> {};
}

// The lambda is not itself a coroutine: it calls one and passes it the list by value. The
// coroutine keeps its own copy, and so does not depend on the lambda's capture staying alive.
PreviewCubit::ConnectivityQuery fixedConnectivity(QList<ConnectionType> types)
{
    return [types] { return connections(types); };
}

// Compares the bytes with a word instead of decoding a picture, so the cache tests can use short
// strings as pages.
QCoro::Task<bool> blankWhenWhite(QByteArray bytes)
{
    co_return bytes == "white";
}

// The pattern may hold placeholders such as :p, in which case the requests for the different pages
// are counted together.
int requestsTo(const FakeService& service, const QString& pattern)
{
    return service.requestsTo("GET", pattern).size();
}

} // namespace

// The state of one preview, the pages of a document and the text viewer's content,
// each over the fake service.
class PreviewStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A null string stands for an item without a MIME type. The SVG row checks that case is
    // ignored and that SVG is told apart from the other image types, which matters because its
    // source is fetched by another route.
    void kindsByMime_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<PreviewKind>("kind");
        QTest::newRow("absent") << QString() << PreviewKind::none;
        QTest::newRow("svg in capitals") << "IMAGE/SVG+XML" << PreviewKind::svg;
        QTest::newRow("png") << "image/png" << PreviewKind::image;
        QTest::newRow("pdf") << "application/pdf" << PreviewKind::pdf;
        QTest::newRow("video") << "video/mp4" << PreviewKind::video;
        QTest::newRow("audio") << "audio/ogg" << PreviewKind::audio;
        QTest::newRow("html is text") << "text/html" << PreviewKind::text;
        QTest::newRow("docx") << "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
                              << PreviewKind::office;
        QTest::newRow("odp") << "application/vnd.oasis.opendocument.presentation" << PreviewKind::office;
        QTest::newRow("xls") << "application/vnd.ms-excel" << PreviewKind::office;
        QTest::newRow("octet stream") << "application/octet-stream" << PreviewKind::none;
    }
    void kindsByMime()
    {
        QFETCH(QString, mime);
        QFETCH(PreviewKind, kind);
        // The conversion keeps "no type" as an empty optional; passed as a string, it would test
        // an empty type instead.
        QCOMPARE(previewKindOf(mime.isNull() ? std::nullopt : std::optional<QString>(mime)), kind);
    }

    // The limit is inclusive: 2097152 bytes is exactly 2 MiB and passes, one more is refused.
    // Either the type or the extension can qualify a file: DATA.JSON passes by its name despite a
    // generic type, and feed by its type without an extension. A folder is refused whatever its
    // name and type say.
    void textViewable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("viewable");
        QTest::newRow("2 MiB") << "notes.txt" << "text/plain" << 2097152LL << false << true;
        QTest::newRow("one byte more") << "notes.txt" << "text/plain" << 2097153LL << false << false;
        QTest::newRow("no extension, octet stream") << "LISEZMOI" << "application/octet-stream" << 10LL << false
                                                    << false;
        QTest::newRow("ends with a dot") << "notes." << QString() << 10LL << false << false;
        QTest::newRow("JSON in capitals") << "DATA.JSON" << "application/octet-stream" << 10LL << false << true;
        QTest::newRow("xml mime") << "feed" << "application/xml" << 10LL << false << true;
        QTest::newRow("kotlin script") << "build.gradle.kts" << QString() << 10LL << false << true;
        QTest::newRow("folder") << "src.txt" << "text/plain" << 0LL << true << false;
        QTest::newRow("pdf") << "doc.pdf" << "application/pdf" << 10LL << false << false;
    }
    void textViewable()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(qint64, size);
        QFETCH(bool, folder);
        DriveItem item = PreviewFixture::file(QStringLiteral("i"), name, mime, size);
        // PreviewFixture::file() stores a null string as a present value, so the field is reset to
        // make the type truly absent.
        if (mime.isNull())
            item.mimeType.reset();
        if (folder)
            item.kind = ItemKind::Folder;
        QTEST(isTextViewableItem(item), "viewable");
    }

    void sizesByConnection_data()
    {
        QTest::addColumn<QList<ConnectionType>>("types");
        QTest::addColumn<PreviewSize>("size");
        // An empty list and a list holding "none" are different answers: the first means nothing
        // is known and gives medium, the second means there is no connection and gives small.
        QTest::newRow("nothing known") << QList<ConnectionType> {} << PreviewSize::medium;
        QTest::newRow("mobile") << QList<ConnectionType> { ConnectionType::mobile } << PreviewSize::medium;
        // Mobile comes first in the list and the size is still large, so the presence of wifi
        // decides, not the order.
        QTest::newRow("wifi and mobile") << QList { ConnectionType::mobile, ConnectionType::wifi }
                                         << PreviewSize::large;
        QTest::newRow("vpn") << QList { ConnectionType::vpn } << PreviewSize::large;
        QTest::newRow("no connection") << QList { ConnectionType::none } << PreviewSize::small;
        QTest::newRow("bluetooth") << QList { ConnectionType::bluetooth } << PreviewSize::small;
    }
    void sizesByConnection()
    {
        QFETCH(QList<ConnectionType>, types);
        QTEST(pickSizeForConnectivity(types), "size");
    }

    // Units step by 1024: 1536 / 1024 = 1.5. Plain bytes have no decimal. The last row is 2^52
    // bytes, and 2^52 / 2^40 = 4096, shown in To because no larger unit is used.
    void frenchSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0LL << "0 o";
        QTest::newRow("bytes") << 512LL << "512 o";
        QTest::newRow("kilo") << 1536LL << "1.5 Ko";
        QTest::newRow("svg limit") << 10485760LL << "10.0 Mo";
        QTest::newRow("beyond tera stays tera") << (1LL << 52) << "4096.0 To";
    }
    void frenchSizes()
    {
        QFETCH(qint64, bytes);
        QTEST(formatPreviewBytes(bytes), "text");
    }

    // The service's answers, in the order given, and where the holder ends, with the
    // waits it took on the injected timer.
    void renderedPreviewOutcomes_data()
    {
        QTest::addColumn<QList<FakeResponse>>("answers");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QList<std::chrono::milliseconds>>("waits");
        const FakeResponse generating = FakeResponse::withStatus(202);
        const FakeResponse image = FakeResponse::raw(200, "IMG", "image/png");
        QTest::newRow("ready at once") << QList { image } << "ready" << QList<std::chrono::milliseconds> {};
        QTest::newRow("ready on the third request") << QList { generating, generating, image } << "ready"
                                                    << QList<std::chrono::milliseconds> { 1s, 2s };
        // A single 202 is given for five requests: the last answer of a sequence goes on being
        // served. The four waits add up to 13 s, after which the cubit gives up as unsupported,
        // not as an error.
        QTest::newRow("still generating after five requests")
            << QList { generating } << "unsupported" << QList<std::chrono::milliseconds> { 1s, 2s, 4s, 6s };
        QTest::newRow("404") << QList { FakeResponse::error(404, QStringLiteral("non")) } << "unsupported"
                             << QList<std::chrono::milliseconds> {};
        // A successful answer without bytes counts as having no preview; it must not become a
        // ready state holding nothing to draw.
        QTest::newRow("empty 200") << QList { FakeResponse::raw(200, QByteArray(), "image/png") } << "unsupported"
                                   << QList<std::chrono::milliseconds> {};
        QTest::newRow("503") << QList { FakeResponse::error(503, QStringLiteral("occupe")) } << "transient"
                             << QList<std::chrono::milliseconds> {};
        QTest::newRow("dropped") << QList { FakeResponse::dropConnection() } << "transient"
                                 << QList<std::chrono::milliseconds> {};
    }
    void renderedPreviewOutcomes()
    {
        QFETCH(QList<FakeResponse>, answers);
        QFETCH(QString, outcome);
        QFETCH(QList<std::chrono::milliseconds>, waits);
        PreviewFixture f;
        // The route is set directly on the service to control the series of answers; this test
        // puts no item in the fixture's previews.
        f.service.onSequence("GET", QStringLiteral("/api/v1/drives/d1/items/i1/preview"), answers);
        RecordedWaits recorded;
        PreviewCubit cubit(*f.remote, fixedConnectivity({ ConnectionType::wifi }),
            [&recorded](std::chrono::milliseconds delay) { return recordWait(&recorded, delay); });
        runTask(cubit.load(QStringLiteral("d1"), QStringLiteral("i1"), QStringLiteral("image/png"), 100));
        // The waits are the whole retry policy as seen from outside, in order. An answer other
        // than 202 ends the load without any wait.
        QCOMPARE(recorded.delays, waits);
        // Qt sends a request once more by itself when the connection closes unanswered.
        if (QTest::currentDataTag() != QByteArrayView("dropped"))
            QCOMPARE(requestsTo(f.service, QStringLiteral("/api/v1/drives/d1/items/i1/preview")), waits.size() + 1);
        if (outcome == u"ready") {
            // The comparison covers the bytes, the kind and the size at once. Large comes from the
            // wifi connection given to the cubit.
            QCOMPARE(cubit.state(), PreviewState(PreviewReady { "IMG", PreviewKind::image, PreviewSize::large }));
        } else if (outcome == u"unsupported") {
            QVERIFY(cubit.is<PreviewUnsupported>());
        } else {
            QVERIFY(cubit.is<PreviewError>());
            // A 503 and a dropped connection end with the same message, the cubit's own, and not
            // with the text sent by the service.
            QCOMPARE(cubit.as<PreviewError>()->failure.message(), PreviewCubit::kTransientMessage);
        }
    }

    // The size chosen from the connection has to reach the service as a query item. When the
    // connectivity query throws, the load still succeeds at medium, the size also used when
    // nothing is known about the connection.
    void sizeFollowsTheConnection()
    {
        PreviewFixture f;
        f.service.on("GET", QStringLiteral("/api/v1/drives/d1/items/i1/preview"),
            FakeResponse::raw(200, "IMG", "image/png"));
        PreviewCubit mobile(*f.remote, fixedConnectivity({ ConnectionType::mobile }));
        runTask(mobile.load(QStringLiteral("d1"), QStringLiteral("i1"), QStringLiteral("application/pdf"), 1));
        QCOMPARE(f.service.lastRequest().queryItem(QStringLiteral("size")), QStringLiteral("MEDIUM"));
        PreviewCubit failing(*f.remote, &failingConnectivity);
        runTask(failing.load(QStringLiteral("d1"), QStringLiteral("i1"), QStringLiteral("application/pdf"), 1));
        QCOMPARE(f.service.lastRequest().queryItem(QStringLiteral("size")), QStringLiteral("MEDIUM"));
        QCOMPARE(failing.state(), PreviewState(PreviewReady { "IMG", PreviewKind::pdf, PreviewSize::medium }));
    }

    // Without a type there is no kind to preview, so the cubit settles on unsupported by itself.
    // The empty request list shows that it did not ask the service first.
    void noMimeTypeAsksNothing()
    {
        PreviewFixture f;
        PreviewCubit cubit(*f.remote, fixedConnectivity({}));
        runTask(cubit.load(QStringLiteral("d1"), QStringLiteral("i1"), std::nullopt, 10));
        QVERIFY(cubit.is<PreviewUnsupported>());
        QVERIFY(f.service.requests().isEmpty());
    }

    // The size cap of a vector image: the declared size decides before any request,
    // and the bytes received decide after, whatever was declared.
    void svgCaps_data()
    {
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("exactly 10 MiB") << 10485760LL << 10485760LL << "ready";
        // The service would send just 10 bytes, which would be accepted if they were fetched. The
        // refusal can therefore come from the declared size alone.
        QTest::newRow("one byte more") << 10485761LL << 10LL << "too large";
        // Here the declared size passes and the content is one byte over the cap. This is reported
        // as an error and not as too large, a state kept for a size known before asking.
        QTest::newRow("declared small, sent larger") << 100LL << 10485761LL << "error";
        QTest::newRow("empty content") << 100LL << 0LL << "unsupported";
    }
    void svgCaps()
    {
        QFETCH(qint64, declared);
        QFETCH(qint64, sent);
        QFETCH(QString, outcome);
        PreviewFixture f;
        FakePreviews::Item svg;
        // A run of "<" is not a valid drawing. The cubit looks at the type and the sizes and
        // leaves the decoding to the page, so such content is enough for it.
        svg.content = QByteArray(sent, '<');
        f.previews.items.insert(QStringLiteral("v"), svg);
        PreviewCubit cubit(*f.remote, fixedConnectivity({}));
        // The mixed-case type checks again that case is ignored, this time through a whole load,
        // which takes the vector from the item's content route and not from the preview route.
        runTask(cubit.load(QStringLiteral("d1"), QStringLiteral("v"), QStringLiteral("Image/SVG+xml"), declared));
        const int requests = requestsTo(f.service, QStringLiteral("/api/v1/drives/d1/items/v/content"));
        if (outcome == u"ready") {
            // The connection list is empty, which would give medium for a rendered preview. A
            // vector source is reported as large regardless, since it is the original and not one
            // of the rendered sizes.
            QCOMPARE(cubit.state(), PreviewState(PreviewReady { svg.content, PreviewKind::svg, PreviewSize::large }));
        } else if (outcome == u"too large") {
            // The state carries the declared size and the limit, which gives a page what it needs
            // to word its message.
            QCOMPARE(cubit.state(), PreviewState(PreviewTooLarge { declared, 10485760 }));
            QCOMPARE(requests, 0);
        } else if (outcome == u"error") {
            QVERIFY(cubit.is<PreviewError>());
        } else {
            QVERIFY(cubit.is<PreviewUnsupported>());
        }
    }

    // Closes the cubit while its request is running, then lets the answer arrive. The state must
    // stay at loading, because a closed holder has nobody left to inform.
    void closedHolderPublishesNothing()
    {
        PreviewFixture f;
        f.previews.holdPreviews = true;
        FakePreviews::Item image;
        image.preview = "IMG";
        f.previews.items.insert(QStringLiteral("i1"), image);
        PreviewCubit cubit(*f.remote, fixedConnectivity({}));
        // The task starts at this call and stops at its first wait; the QTRY below then runs the
        // event loop until the held request has reached the service. Closing earlier would test a
        // load that had not asked anything yet.
        QCoro::Task<> loading = cubit.load(QStringLiteral("d1"), QStringLiteral("i1"), QStringLiteral("image/png"), 1);
        QTRY_COMPARE(requestsTo(f.service, QStringLiteral("/api/v1/drives/d1/items/i1/preview")), 1);
        QVERIFY(cubit.is<PreviewLoading>());
        cubit.close();
        f.service.releaseHeld();
        // The load is run to its end, so the late answer has been handled before the state is read
        // again.
        runTask(std::move(loading));
        QVERIFY(cubit.is<PreviewLoading>());
    }

    // Each page is asked once while its request runs and once it is held; the 24 most
    // recently stored pages are held; the neighbours of the shown page are asked ahead.
    void pagesAreAskedOnceAndKeptUpTo24()
    {
        PreviewFixture f;
        FakePreviews::Item doc;
        doc.pageCount = 30;
        for (int i = 0; i < 30; ++i)
            doc.pages.append(QByteArray::number(i));
        f.previews.items.insert(QStringLiteral("doc"), doc);
        DriveItem item = PreviewFixture::file(QStringLiteral("doc"), QStringLiteral("Rapport.pdf"),
            QStringLiteral("application/pdf"), 1000);
        item.currentVersion = 7;
        // The item is complete before the cache receives it. Its version becomes the "v" query
        // item of page requests, 7 giving v7.
        PdfPageCache cache(*f.remote, item);
        QSignalSpy loaded(&cache, &PdfPageCache::pageLoaded);
        const QString pagePath = QStringLiteral("/api/v1/drives/d1/items/doc/preview/page/:p");

        // Once the count is known, the neighbours of the current page, index 0, are asked for:
        // index 1 exists and -1 does not, hence a single page loaded. The shown page itself is not
        // asked for until page(0) is called.
        cache.loadPageCount();
        QTRY_COMPARE(cache.pageCount(), std::optional<int>(30));
        QTRY_COMPARE(loaded.size(), 1); // the second page, asked ahead
        QCOMPARE(f.service.lastRequest().queryItem(QStringLiteral("v")), QStringLiteral("v7"));

        // page() returns nothing for a page not yet held and starts its request. The second call
        // finds that request running and adds none, so the total is 2: index 1 asked ahead and
        // index 0.
        QVERIFY(!cache.page(0));
        QVERIFY(!cache.page(0));
        QTRY_COMPARE(loaded.size(), 2);
        QCOMPARE(requestsTo(f.service, pagePath), 2);
        QCOMPARE(cache.page(0), std::optional<PdfRenderedPage>(PdfRenderedPage { false, "0" }));

        // Turning to the second page asks the third only: the first is held.
        cache.setCurrentIndex(1);
        QTRY_COMPARE(loaded.size(), 3);
        QCOMPARE(requestsTo(f.service, pagePath), 3);

        // Asks for indexes 3 to 24, 22 pages on top of the 3 already loaded. That makes 25 stored
        // for 24 places, so one has to go, and index 1 was the first to be stored.
        for (int i = 3; i < 25; ++i)
            cache.page(i);
        QTRY_COMPARE(loaded.size(), 25);
        QCOMPARE(cache.cachedIndexes().size(), 24);
        QVERIFY(!cache.cachedIndexes().contains(1)); // stored first, evicted first
        const int before = requestsTo(f.service, pagePath);
        // Index 24 is still held and costs nothing, while index 1 has been dropped and is fetched
        // again. Together they add exactly one request.
        QVERIFY(cache.page(24));
        QVERIFY(!cache.page(1));
        QTRY_COMPARE(loaded.size(), 26);
        QCOMPARE(requestsTo(f.service, pagePath), before + 1);
    }

    void prefetchStaysInRangeAndFailedPagesRetry()
    {
        PreviewFixture f;
        FakePreviews::Item doc;
        doc.pageCount = 2;
        doc.pages = { "a", "b" };
        doc.pageStatuses.insert(1, 503);
        f.previews.items.insert(QStringLiteral("doc"), doc);
        DriveItem item = PreviewFixture::file(
            QStringLiteral("doc"), QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), 10);
        // This item has no version, so its content hash is sent as "v" instead.
        item.contentHash = QStringLiteral("abc");
        PdfPageCache cache(*f.remote, item);
        QSignalSpy failed(&cache, &PdfPageCache::pageFailed);
        QSignalSpy loaded(&cache, &PdfPageCache::pageLoaded);
        // The range check needs the page count; until it is known, asking ahead has no effect and
        // sends nothing.
        cache.prefetch(0); // no count yet: nothing
        QVERIFY(f.service.requests().isEmpty());
        cache.loadPageCount();
        // Index 1, asked ahead as soon as the count arrives, meets the 503 and is reported as
        // failed.
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(f.service.lastRequest().queryItem(QStringLiteral("v")), QStringLiteral("abc"));
        cache.setCurrentIndex(1); // asks page 0; page 2 and -1 are out of range
        QTRY_COMPARE(loaded.size(), 1);
        f.previews.items[QStringLiteral("doc")].pageStatuses.clear();
        // A failed page is not held and is no longer being loaded, so the next call to page() asks
        // for it again. Nothing retries by itself: the three requests counted at the end are index
        // 1, index 0, then index 1 again.
        QVERIFY(!cache.page(1));
        QTRY_COMPARE(loaded.size(), 2);
        QCOMPARE(cache.page(1), std::optional<PdfRenderedPage>(PdfRenderedPage { false, "b" }));
        QCOMPARE(f.service.requestsTo("GET", QStringLiteral("/api/v1/drives/d1/items/doc/preview/page/:p")).size(), 3);
    }

    void blankPagesOnlyWithAPlaceholder()
    {
        PreviewFixture f;
        FakePreviews::Item doc;
        doc.pageCount = 1;
        doc.pages = { "white" };
        f.previews.items.insert(QStringLiteral("doc"), doc);
        const DriveItem item = PreviewFixture::file(QStringLiteral("doc"), QStringLiteral("a.docx"),
            QStringLiteral("application/msword"), 10);
        // Both caches read the same item, and only this one receives a blank check. In the other,
        // blank stays false even for the same bytes: there it means that nobody looked, not that
        // the page has content.
        PdfPageCache office(*f.remote, item, &blankWhenWhite);
        PdfPageCache pdf(*f.remote, item);
        QSignalSpy officeLoaded(&office, &PdfPageCache::pageLoaded);
        QSignalSpy pdfLoaded(&pdf, &PdfPageCache::pageLoaded);
        office.page(0);
        pdf.page(0);
        // The two caches load independently and in no set order, so the sum is awaited. Both pages
        // are held afterwards, which the dereferences below rely on.
        QTRY_COMPARE(officeLoaded.size() + pdfLoaded.size(), 2);
        QVERIFY(office.page(0)->blank);
        QVERIFY(!pdf.page(0)->blank);
    }

    void countFailureIsKeptForItsRetry()
    {
        PreviewFixture f;
        FakePreviews::Item doc;
        doc.pagesStatus = 500;
        f.previews.items.insert(QStringLiteral("doc"), doc);
        PdfPageCache cache(*f.remote,
            PreviewFixture::file(QStringLiteral("doc"), QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), 1));
        // A failed count leaves the count unset and keeps the reason, so that a reader can show
        // the error and offer to try again.
        cache.loadPageCount();
        QTRY_VERIFY(cache.countFailure().has_value());
        QVERIFY(!cache.pageCount());
        f.previews.items[QStringLiteral("doc")].pagesStatus = 200;
        cache.loadPageCount();
        // The old failure is dropped as soon as the new attempt starts, before its answer, so an
        // outdated error is not shown during the retry.
        QVERIFY(!cache.countFailure());
        // The document was given no pages, so the count is 0. This is a known count and differs
        // from the unset value checked above.
        QTRY_COMPARE(cache.pageCount(), std::optional<int>(0));
    }

    void textIsCutAt200000Characters_data()
    {
        // The length counts characters after decoding. The row of 150000 accented letters is
        // 300000 bytes and would be cut if bytes were counted. In the last row each of the two
        // invalid bytes becomes one replacement character: 2 + 2 + 1 = 5.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("exactly 200000") << QByteArray(200000, 'a') << 200000 << false;
        QTest::newRow("200001") << QByteArray(200001, 'a') << 200000 << true;
        // "é" is two bytes but one character: 150000 of them fit whole.
        QTest::newRow("multibyte counts characters") << QString(150000, QChar(0xE9)).toUtf8() << 150000 << false;
        QTest::newRow("invalid UTF-8 never fails") << QByteArray("ok\xff\xfe!") << 5 << false;
    }
    void textIsCutAt200000Characters()
    {
        QFETCH(QByteArray, bytes);
        const TextViewerContent content = TextViewerContent::decode(bytes);
        QTEST(int(content.text.size()), "length");
        QTEST(content.truncated, "truncated");
    }

    void textAbove2MiBIsNeverAsked()
    {
        PreviewFixture f;
        FakePreviews::Item notes;
        notes.content = "bonjour";
        f.previews.items.insert(QStringLiteral("n"), notes);
        DriveItem item = PreviewFixture::file(QStringLiteral("n"), QStringLiteral("n.txt"), QStringLiteral("text/plain"),
            2097153);
        // The failure is thrown inside the coroutine and comes out of runTask(). The fake holds a
        // file it could serve, so the empty request list shows that the declared size stopped the
        // load.
        QVERIFY_THROWS_EXCEPTION(PayloadTooLargeFailure, runTask(TextViewerContent::load(*f.remote, item)));
        QVERIFY(f.service.requests().isEmpty());
        // "bonjour" is 7 bytes. With that one field corrected the same item loads, which confirms
        // that nothing else had caused the refusal.
        item.size = 7;
        QCOMPARE(runTask(TextViewerContent::load(*f.remote, item)).text, QStringLiteral("bonjour"));
    }
};

// As in preview_pages_test.cpp, the .moc is included after the class because Q_OBJECT is used in a
// .cpp file.
KORVANE_TEST(PreviewStateTest)
#include "preview_state_test.moc"
