/*
 * Opens the preview page, the document reader, the text viewer and the small picture view as real
 * widgets over the fake service, and checks what they show and offer. A test puts its answers in
 * the fixture before it opens a page, then finds widgets by object name. Answers arrive through
 * the event loop, so results that depend on one are awaited with QTRY macros, while clicks and
 * page turns are checked at once. The harness records files handed to outside applications instead
 * of launching anything. Two tests go below the pages, to the picture decoding functions and their
 * thread pool.
 */
#include "design_system/feedback/empty_state.h"
#include "design_system/support/untrusted_images.h"
#include "core/common/clock.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/permission_cache_service.h"
#include "features/preview/application/pdf_page_cache.h"
#include "features/preview/presentation/pdf_reader_page.h"
#include "features/preview/presentation/preview_image_view.h"
#include "features/preview/presentation/preview_page.h"
#include "features/preview/presentation/text_viewer_page.h"
#include "features/preview/presentation/zoomable_view.h"
#include "features/preview/presentation/preview_image_decoding.h"
#include "preview_fixture.h"
#include "support/file_open_probe.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTest>

#include <atomic>

using namespace korvane;
using namespace korvane::test;

namespace {

// A fixed answer keeps the size of preview the pages ask for independent of the network of the
// machine running the tests.
QCoro::Task<QList<ConnectionType>> previewPagesWifi()
{
    co_return QList<ConnectionType> { ConnectionType::wifi };
}

// The pages' services over the fixture, with a record of the files handed to a local
// application and to the editor.
struct PreviewPagesHarness {
    // Declared before the window so that it is destroyed after it: the dependencies given to pages
    // point into this fixture's datasource.
    PreviewFixture fixture;
    QWidget window;
    QList<DriveItem> openedExternally;
    QList<DriveItem> openedInEditor;

    PreviewPagesHarness() { window.resize(1000, 700); window.show(); }

    // The callbacks capture this harness, so it must outlive each page that receives them. Without
    // withEditor, openDocsEditor stays empty, and an empty callback is how a page learns that no
    // editor is available: the two spreadsheet rows of actionsFollowTheKind differ in nothing
    // else.
    PreviewPageDependencies deps(bool withEditor = false)
    {
        PreviewPageDependencies deps;
        deps.previews = fixture.remote.get();
        deps.openExternally = [this](QWidget*, const DriveItem& item) { openedExternally.append(item); };
        if (withEditor)
            deps.openDocsEditor = [this](QWidget*, const DriveItem& item) { openedInEditor.append(item); };
        deps.connectivity = &previewPagesWifi;
        return deps;
    }
};

// Takes the direct children of the bar in child order, so the comparison with an expected list
// checks the order of the buttons as well as their presence. The back button is left out, which
// lets the rows list just what depends on the file.
QStringList actionNames(const QWidget* page)
{
    QStringList names;
    for (const QAbstractButton* button : page->findChild<QWidget*>(QStringLiteral("viewerAppBar"))
                                             ->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->objectName() != u"viewerBack")
            names.append(button->objectName());
    }
    return names;
}

// Gathers the labels at any depth under the widget, in one string. A phrase is found when it sits
// inside a single label; one spread over two labels would have the separator in its middle and
// would not match.
QString labelsText(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts.append(label->text());
    return texts.join(QLatin1Char('|'));
}

} // namespace

// The viewers as the user meets them: what each kind of file offers, what a blocked file
// refuses, the reader's pages and the text viewer's limits, offscreen over the fake.
class PreviewPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actionsFollowTheKind_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("image") << "image/png" << false << QStringList { "previewInfo" };
        QTest::newRow("pdf") << "application/pdf" << false
                             << QStringList { "previewRead", "previewExternal", "previewInfo" };
        QTest::newRow("spreadsheet without editor")
            << "application/vnd.ms-excel" << false << QStringList { "previewRead", "previewExternal", "previewInfo" };
        QTest::newRow("spreadsheet with editor")
            << "application/vnd.ms-excel" << true
            << QStringList { "previewEditor", "previewRead", "previewExternal", "previewInfo" };
        // An editor is available in this row and still no editor button is expected: the kind of
        // file decides first, the callback second.
        QTest::newRow("text") << "text/plain" << true << QStringList { "previewExternal", "previewInfo" };
    }
    void actionsFollowTheKind()
    {
        QFETCH(QString, mime);
        QFETCH(bool, editor);
        PreviewPagesHarness h;
        PreviewPage page(h.deps(editor), PreviewFixture::file(QStringLiteral("i"), QStringLiteral("f"), mime, 10));
        // The page is not shown and no event loop runs before this line, so the buttons must exist
        // as soon as the constructor returns. These dependencies carry no makeItemPermission, so
        // no answer about rights is involved here.
        QTEST(actionNames(&page), "actions");
    }

    // An office file's editor button follows the user's right: readers consult, editors
    // edit, and a service that refuses to tell (403) leaves no button.
    void editorActionFollowsTheRight_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("editor") << 200 << "edit" << true << "Modifier (OnlyOffice / Collabora)";
        QTest::newRow("reader") << 200 << "view" << true << "Consulter dans l'editeur (lecture seule)";
        // The tooltip column is not read for this row, because the button is expected to be
        // hidden.
        QTest::newRow("refused") << 403 << "" << false << "";
    }
    void editorActionFollowsTheRight()
    {
        QFETCH(int, status);
        QFETCH(QString, permission);
        QFETCH(bool, shown);
        PreviewPagesHarness h;
        // Registered before the page exists, so the question about the user's right finds its
        // answer ready. The placeholders in the pattern stand for the drive and item ids, here d1
        // and i.
        h.fixture.service.on("GET", "/api/v1/drives/:drive/items/:id/shares/resolved",
            status == 200 ? FakeResponse::data(QJsonObject { { "effectivePermission", permission } })
                          : FakeResponse::error(status, QStringLiteral("refusé")));
        // The clock and the cache are captured by reference in the factory below and used by the
        // cubit it makes, so both must be declared before the page and outlive it.
        SystemClock clock;
        PermissionCacheService cache { clock };
        PreviewPageDependencies deps = h.deps(true);
        HttpClient* client = h.fixture.client.get();
        deps.makeItemPermission = [client, &cache, &clock] { return std::make_unique<ItemPermissionCubit>(*client, cache, clock); };
        PreviewPage page(deps, PreviewFixture::file(QStringLiteral("i"), QStringLiteral("f.xlsx"), "application/vnd.ms-excel", 10));
        page.show();
        auto* editor = page.findChild<QAbstractButton*>(QStringLiteral("previewEditor"));
        QVERIFY(editor);
        // No network answer can be handled between show() and this line, as the event loop has not
        // run since. The button therefore has to start disabled and wait for the right to be
        // known.
        QVERIFY(!editor->isEnabled());
        if (shown) {
            QTRY_VERIFY(editor->isEnabled());
            QTEST(editor->toolTip(), "tooltip");
        } else {
            // isHidden() reports that the button itself was hidden. A plain visibility check would
            // also pass if merely one of its parents were not visible.
            QTRY_VERIFY(editor->isHidden());
        }
    }

    void blockedFileIsNeverOpenedExternally_data()
    {
        QTest::addColumn<ScanStatus>("scan");
        QTest::addColumn<DlpStatus>("dlp");
        QTest::addColumn<bool>("opens");
        QTest::newRow("infected") << ScanStatus::Infected << DlpStatus::Clean << false;
        QTest::newRow("dlp blocked") << ScanStatus::Clean << DlpStatus::Blocked << false;
        // The control row: it proves that the click does reach openExternally, so the zero counts
        // of the two other rows mean a refusal and not a button wired to nothing.
        QTest::newRow("clean") << ScanStatus::Clean << DlpStatus::Clean << true;
    }
    void blockedFileIsNeverOpenedExternally()
    {
        QFETCH(ScanStatus, scan);
        QFETCH(DlpStatus, dlp);
        QFETCH(bool, opens);
        PreviewPagesHarness h;
        DriveItem item = PreviewFixture::file(QStringLiteral("i"), QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), 1);
        // Each status is set on the item before the page opens. One bad status is enough to block:
        // each refused row pairs it with a clean value of the other.
        item.scanStatus = scan;
        item.dlpStatus = dlp;
        PreviewPage* page = PreviewPage::open(&h.window, h.deps(), item);
        page->findChild<QAbstractButton*>(QStringLiteral("previewExternal"))->click();
        QCOMPARE(h.openedExternally.size(), opens ? 1 : 0);
    }

    // What the body shows for each outcome of the preview.
    void bodyFollowsTheOutcome_data()
    {
        // A previewStatus of -1 is a marker of this table, not an HTTP status: the body turns it
        // into a 200 whose bytes are not a picture. An empty text means that the widget's presence
        // alone is checked.
        QTest::addColumn<QString>("mime");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("previewStatus");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("photo") << "image/png" << 10LL << 200 << false << "previewImage" << QString();
        QTest::newRow("no rendering") << "application/zip" << 10LL << 404 << false << "previewUnsupported"
                                      << "Aperçu indisponible";
        // Same 404 as the row above, another outcome: with an editor at hand, an office file
        // without a rendering gets its own panel instead of the unsupported one.
        QTest::newRow("office with the editor") << "application/msword" << 10LL << 404 << true << "previewOffice"
                                                << "Document bureautique";
        // 10485761 is 10 x 1024 x 1024 + 1, one byte over the limit. The service would answer 200,
        // so the refusal comes from the declared size, and the message quotes the limit, 10.0 Mo.
        QTest::newRow("svg above the limit") << "image/svg+xml" << 10485761LL << 200 << false << "previewTooLarge"
                                             << "dépasse la taille maximale d'aperçu (10.0 Mo)";
        QTest::newRow("server error") << "application/pdf" << 10LL << 503 << false << "previewError" << QString();
        QTest::newRow("garbage instead of a picture")
            << "image/png" << 10LL << -1 << false << "previewError" << QString();
    }
    void bodyFollowsTheOutcome()
    {
        QFETCH(QString, mime);
        QFETCH(qint64, size);
        QFETCH(int, previewStatus);
        QFETCH(bool, editor);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        PreviewPagesHarness h;
        FakePreviews::Item item;
        item.previewStatus = previewStatus < 0 ? 200 : previewStatus;
        // The real picture is 40 x 30, small enough to be decoded without meeting the size
        // refusals tested further down.
        item.preview = previewStatus < 0 ? QByteArray("not a picture at all") : FakePreviews::png(QSize(40, 30), Qt::red);
        h.fixture.previews.items.insert(QStringLiteral("i"), item);
        PreviewPage* page = PreviewPage::open(&h.window, h.deps(editor),
            PreviewFixture::file(QStringLiteral("i"), QStringLiteral("fichier"), mime, size));
        QTRY_VERIFY(page->findChild<QWidget*>(shown));
        if (!text.isEmpty())
            QVERIFY2(labelsText(page->findChild<QWidget*>(shown)).contains(text), qPrintable(labelsText(page)));
        // The button clicked here belongs to the body of the page and has its own name,
        // previewEditorButton; the one in the bar is previewEditor. The click calls the callback
        // directly, so the record can be read at once.
        if (editor) {
            page->findChild<QAbstractButton*>(QStringLiteral("previewEditorButton"))->click();
            QCOMPARE(h.openedInEditor.size(), 1);
        }
    }

    // The picture the user opened is decoded ahead of the thumbnails waiting for the two
    // decoding threads, not after a folder's worth of them.
    void anOpenedPictureGoesAheadOfWaitingThumbnails()
    {
        // This is the pool shared by picture decoding, not a private one, so the test has to leave
        // it idle when it ends.
        QThreadPool& pool = pictureDecodingPool();
        QSemaphore release;
        QSemaphore started;
        // One blocking task per thread fills the pool. Each reports that it has started and then
        // sleeps on release, so that whatever is queued afterwards has to wait.
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start([&] {
                started.release();
                release.acquire();
            });
        // Waits until the blockers really run. Without this, a thread could still be free and take
        // a thumbnail before the picture is queued, and the order under test would depend on
        // timing.
        started.acquire(pool.maxThreadCount());
        // 40 tasks of 20 ms on two threads take about 400 ms. A picture served in order of arrival
        // would find nearly all 40 done, while one that goes ahead finds hardly any; the limit of
        // 40 / 4 = 10 leaves room for a slow machine.
        constexpr int kWaiting = 40;
        std::atomic<int> thumbnailsDone { 0 };
        for (int i = 0; i < kWaiting; ++i)
            pool.start([&thumbnailsDone] {
                QThread::msleep(20);
                ++thumbnailsDone;
            });
        // A QCoro task starts running when it is called, not when it is awaited, so the decoding
        // joins the queue here, behind the 40 thumbnails and while the blockers still hold the
        // threads.
        QCoro::Task<QImage> decoding = decodePreviewImageAsync(FakePreviews::png(QSize(64, 48), Qt::red));
        release.release(pool.maxThreadCount());
        const QImage image = korvane::test::runTask(std::move(decoding));
        // Read before waitForDone(), after which the counter would be 40 whatever the order had
        // been.
        const int doneBeforePicture = thumbnailsDone;
        // The queued tasks refer to the semaphores and the counter on this stack, so they must
        // have finished before the function returns. The checks come after it because a failing
        // one returns early.
        pool.waitForDone();
        QCOMPARE(image.size(), QSize(64, 48));
        QVERIFY2(doneBeforePicture < kWaiting / 4, qPrintable(QString::number(doneBeforePicture)));
    }

    // A small file announcing a huge picture or an endless strip is refused before it is
    // decoded, whether it is the item itself or the service's rendering of it: the page
    // says plainly that it cannot be shown, in the theme's colours, and offers the local
    // application, never a retry that would be refused again.
    void refusedPicturesSayTheyCannotBeShown_data()
    {
        // The first picture would be 60000 x 60000 = 3.6 billion pixels, or 14.4 GB at four bytes
        // each. The strip has 40 x 65000 = 2.6 million, so a long side is covered as well as a
        // large area. The third row reaches the page as the rendering of a PDF.
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("PNG announcing 60000 x 60000")
            << "image/png" << FakePreviews::announcing("PNG", QSize(60000, 60000));
        QTest::newRow("JPEG strip announcing 40 x 65000")
            << "image/jpeg" << FakePreviews::announcing("JPEG", QSize(40, 65000));
        QTest::newRow("rendering of a document announcing 1 x 30000000")
            << "application/pdf" << FakePreviews::announcing("PNG", QSize(1, 30000000));
    }
    void refusedPicturesSayTheyCannotBeShown()
    {
        QFETCH(QString, mime);
        QFETCH(QByteArray, bytes);
        QVERIFY(decodePreviewImage(bytes).isNull());
        // The flag separates a picture refused for its dimensions from bytes that cannot be read,
        // which must leave it false. The page depends on that difference: unreadable bytes lead to
        // previewError, as in bodyFollowsTheOutcome, and a refusal leads to previewPictureRefused.
        QVERIFY(decodePreviewPicture(bytes).refusedAsTooLarge);
        QVERIFY(!decodePreviewPicture(QByteArray("not a picture at all")).refusedAsTooLarge);
        PreviewPagesHarness h;
        FakePreviews::Item item;
        // The same bytes are set as the item's content and as its rendering, so the result does
        // not depend on which of the two the page asks for.
        item.content = bytes;
        item.preview = bytes;
        h.fixture.previews.items.insert(QStringLiteral("i"), item);
        PreviewPage* page = PreviewPage::open(&h.window, h.deps(),
            PreviewFixture::file(QStringLiteral("i"), QStringLiteral("image"), mime, bytes.size()));
        QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("previewPictureRefused")));
        QWidget* refused = page->findChild<QWidget*>(QStringLiteral("previewPictureRefused"));
        // Checked after the refusal has appeared, when the outcome is settled; earlier, the
        // absence of these widgets would prove nothing.
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("previewImage")));
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("previewError")));
        const QString texts = labelsText(refused);
        QVERIFY2(texts.contains(QStringLiteral("Image trop grande pour être affichée")), qPrintable(texts));
        QVERIFY2(!texts.contains(QStringLiteral("Réessayez")), qPrintable(texts));
        const QList<QAbstractButton*> buttons = refused->findChildren<QAbstractButton*>();
        // An exact count, so an added retry button would fail here even if its label avoided the
        // word looked for above.
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->objectName(), QStringLiteral("previewExternalButton"));
        buttons.first()->click();
        QCOMPARE(h.openedExternally.size(), 1);
        // The text is drawn in the theme's colours, not on a photograph's black page.
        const QImage shown = page->grab().toImage();
        // The pixel lies 4 in from the left and 4 up from the bottom, in a corner away from the
        // message, so it shows the page's background.
        QVERIFY(shown.pixelColor(4, shown.height() - 4) != QColor(Qt::black));
    }

    // Whatever type the item claims, content that decodes as SVG and names a file outside
    // itself is never drawn: neither the vector source of an SVG item nor a rendered
    // preview that turns out to be SVG, nor a page of the reader.
    void svgReachingOutsideIsNeverDrawn_data()
    {
        // asSource chooses where the drawing is placed: in the item's own content for the SVG
        // item, in the service's rendering for the two other types.
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("asSource");
        QTest::newRow("svg source") << "image/svg+xml" << true;
        QTest::newRow("preview claimed as png") << "image/png" << false;
        QTest::newRow("preview of a document") << "application/pdf" << false;
    }
    void svgReachingOutsideIsNeverDrawn()
    {
        QFETCH(QString, mime);
        QFETCH(bool, asSource);
        // The drawing below names the probe's path as its inner image. A failed decoding alone
        // would not be enough, since the file could be read on the way to the failure; the probe
        // tells whether it was opened.
        FileOpenProbe probe;
        const QByteArray hostile = QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"8\" "
            "height=\"8\"><image width=\"8\" height=\"8\" xlink:href=\"%1\"/></svg>")
                                       .arg(probe.path())
                                       .toUtf8();
        // Decoded directly first. The probe is already in place, so the last check of the test
        // covers this call as well as the page.
        QVERIFY(decodePreviewImage(hostile).isNull());
        PreviewPagesHarness h;
        FakePreviews::Item item;
        (asSource ? item.content : item.preview) = hostile;
        h.fixture.previews.items.insert(QStringLiteral("i"), item);
        PreviewPage* page = PreviewPage::open(&h.window, h.deps(),
            PreviewFixture::file(QStringLiteral("i"), QStringLiteral("dessin"), mime, hostile.size()));
        // Waits for the end of the page's work; asking the probe sooner could miss a later
        // opening.
        QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("previewError")));
        QVERIFY(!probe.opened());
    }

    // Follows one reader through four pages: the count, a turn by key, a turn refused while
    // zoomed, then a failed page and its retry. Page indexes start at 0 in the service, in
    // showPage() and in the widget names, while the counter starts at 1: index 2 is shown as "3 /
    // 4".
    void readerCountsTurnsAndRetries()
    {
        PreviewPagesHarness h;
        FakePreviews::Item doc;
        doc.pageCount = 4;
        for (int i = 0; i < 4; ++i)
            doc.pages.append(FakePreviews::png(QSize(60, 80), QColor(10 * i, 0, 0)));
        // The third page alone fails at first, so the first two can be shown and turned normally.
        doc.pageStatuses.insert(2, 503);
        h.fixture.previews.items.insert(QStringLiteral("doc"), doc);
        PdfReaderPage* reader = PdfReaderPage::open(&h.window, h.deps(),
            PreviewFixture::file(QStringLiteral("doc"), QStringLiteral("r.pdf"), QStringLiteral("application/pdf"), 1));
        QTRY_VERIFY(reader->findChild<QWidget*>(QStringLiteral("pdfPageImage")));
        QCOMPARE(reader->counterText(), QStringLiteral("1 / 4"));

        QTest::keyClick(reader, Qt::Key_Right);
        QCOMPARE(reader->counterText(), QStringLiteral("2 / 4"));
        // Zoomed in, the page stays put until zoomed back out.
        QWidget* second = reader->findChild<QWidget*>(QStringLiteral("pdf-page-1"));
        QVERIFY(second);
        // The zoomable view is awaited because it may appear later than the page's own widget,
        // once the picture has arrived.
        QTRY_VERIFY(second->findChild<ZoomableView*>());
        ZoomableView* zoom = second->findChild<ZoomableView*>();
        zoom->setZoom(2);
        // showPage() reports a refused turn by returning false, and the counter must not move
        // either. After resetZoom() the same call succeeds, so the zoom was the reason for the
        // refusal.
        QVERIFY(!reader->showPage(2));
        QCOMPARE(reader->counterText(), QStringLiteral("2 / 4"));
        zoom->resetZoom();
        QVERIFY(reader->showPage(2));

        QTRY_VERIFY(reader->findChild<QWidget*>(QStringLiteral("pdfPageFailed")));
        // Cleared before the click, otherwise the retry would get the same 503. Clearing changes
        // just the fake's future answers; it is the click that sends the new request.
        h.fixture.previews.items[QStringLiteral("doc")].pageStatuses.clear();
        reader->findChild<QAbstractButton*>(QStringLiteral("pdfPageRetry"))->click();
        // The search is limited to the third page's widget, because pictures of other pages carry
        // the same object name and would satisfy a search of the whole reader.
        QTRY_VERIFY(reader->findChild<QWidget*>(QStringLiteral("pdf-page-2"))->findChild<QWidget*>(QStringLiteral("pdfPageImage")));
    }

    // Two documents with nothing to read end differently. A count of 0 gives the empty state for
    // the whole reader, while a presentation whose single page is blank gives a placeholder in
    // place of that page.
    void emptyDocumentAndBlankOfficePage()
    {
        PreviewPagesHarness h;
        FakePreviews::Item empty;
        empty.pageCount = 0;
        h.fixture.previews.items.insert(QStringLiteral("empty"), empty);
        FakePreviews::Item slide;
        slide.pageCount = 1;
        // 254 is one step below full white, so the blank check has to accept a nearly white page
        // and not just an exact one.
        slide.pages = { FakePreviews::png(QSize(160, 90), QColor(254, 254, 254)) };
        h.fixture.previews.items.insert(QStringLiteral("slide"), slide);
        PdfReaderPage* emptyReader = PdfReaderPage::open(&h.window, h.deps(),
            PreviewFixture::file(QStringLiteral("empty"), QStringLiteral("e.pdf"), QStringLiteral("application/pdf"), 1));
        QTRY_VERIFY(emptyReader->findChild<EmptyState*>(QStringLiteral("pdfEmpty")));
        QVERIFY(labelsText(emptyReader).contains(QStringLiteral("Document vide")));
        // Leaves the first reader before the second opens on the same window.
        emptyReader->goBack();
        PdfReaderPage* slideReader = PdfReaderPage::open(&h.window, h.deps(),
            PreviewFixture::file(QStringLiteral("slide"), QStringLiteral("s.pptx"),
                QStringLiteral("application/vnd.ms-powerpoint"), 1));
        QTRY_VERIFY(slideReader->findChild<QWidget*>(QStringLiteral("pdfPagePlaceholder")));
    }

    // The limit is 200000 characters, inclusive. The contents are plain ASCII, so here bytes and
    // characters agree; preview_state_test.cpp covers text where they differ.
    void textViewerLimits_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<QString>("starts");
        QTest::newRow("exactly 200000") << QByteArray(200000, 'a') << false << "aaa";
        QTest::newRow("200001") << QByteArray(200001, 'a') << true << "aaa";
        QTest::newRow("markup stays text") << QByteArray("<b>gras</b><script>x</script>") << false << "<b>gras</b>";
        QTest::newRow("empty file") << QByteArray() << false << "(fichier vide)";
    }
    void textViewerLimits()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, banner);
        QFETCH(QString, starts);
        PreviewPagesHarness h;
        FakePreviews::Item file;
        file.content = content;
        h.fixture.previews.items.insert(QStringLiteral("t"), file);
        TextViewerPage* viewer = TextViewerPage::open(&h.window, h.deps(),
            PreviewFixture::file(QStringLiteral("t"), QStringLiteral("t.html"), QStringLiteral("text/html"), content.size()));
        QTRY_VERIFY(viewer->findChild<QPlainTextEdit*>(QStringLiteral("textViewerText")));
        auto* text = viewer->findChild<QPlainTextEdit*>(QStringLiteral("textViewerText"));
        QVERIFY(text->isReadOnly());
        QVERIFY(text->toPlainText().startsWith(starts));
        // The shown length is the content's, capped at 200000. The outer max serves the empty
        // file, where the text "(fichier vide)" stands in: max(min(0, 200000), 14) = 14. The
        // markup row must keep its 29 characters, tags included.
        QCOMPARE(text->toPlainText().size(), std::max<qsizetype>(std::min<qsizetype>(content.size(), 200000), starts.size()));
        QCOMPARE(viewer->findChild<QWidget*>(QStringLiteral("textTruncatedBanner")) != nullptr, banner);
    }

    // 2097153 is 2 x 1024 x 1024 + 1. The size declared by the item is enough to refuse it, so
    // nothing is put in the fake and no request may be recorded by the time the error shows.
    void textAbove2MiBShowsTheErrorWithoutAsking()
    {
        PreviewPagesHarness h;
        TextViewerPage* viewer = TextViewerPage::open(&h.window, h.deps(),
            PreviewFixture::file(QStringLiteral("t"), QStringLiteral("big.txt"), QStringLiteral("text/plain"), 2097153));
        QTRY_VERIFY(viewer->findChild<QWidget*>(QStringLiteral("textError")));
        QVERIFY(h.fixture.service.requests().isEmpty());
    }

    // The details' picture asks again after 2, 4, 8, 16 and 32 s, then gives up; a
    // definitive answer gives up at once.
    void previewImageRetries_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("delays");
        // The five waits add up to 62 s; the injected scheduler below lets the test go through
        // them without waiting.
        QTest::newRow("still generating") << 202 << QList<int> { 2, 4, 8, 16, 32 };
        QTest::newRow("server error") << 503 << QList<int> { 2, 4, 8, 16, 32 };
        QTest::newRow("no preview") << 404 << QList<int> {};
    }
    void previewImageRetries()
    {
        QFETCH(int, status);
        QFETCH(QList<int>, delays);
        PreviewFixture f;
        FakePreviews::Item item;
        item.previewStatus = status;
        f.previews.items.insert(QStringLiteral("p"), item);
        QList<int> scheduled;
        QList<std::function<void()>> pending;
        auto* view = new PreviewImageView(*f.remote,
            PreviewFixture::file(QStringLiteral("p"), QStringLiteral("p.png"), QStringLiteral("image/png"), 1));
        // Declared after the two lists, so the view is destroyed before them: its scheduler refers
        // to both.
        const std::unique_ptr<PreviewImageView> owner(view);
        // Set before the event loop runs, hence before the first answer can ask for a retry. It
        // notes the delay and keeps the callback, which leaves the test to decide when time
        // passes.
        view->setScheduler([&](std::chrono::milliseconds delay, std::function<void()> run) {
            scheduled.append(int(std::chrono::duration_cast<std::chrono::seconds>(delay).count()));
            pending.append(std::move(run));
        });
        QTRY_VERIFY(view->hasFailed() || !pending.isEmpty());
        // Each turn removes a callback, runs it, then waits for either a new callback or the final
        // failure. With 503, the first five answers schedule a retry and the sixth ends in
        // failure. With 404, the loop is not entered.
        while (!pending.isEmpty()) {
            pending.takeFirst()();
            QTRY_VERIFY(view->hasFailed() || !pending.isEmpty());
        }
        QCOMPARE(scheduled, delays);
        QVERIFY(view->hasFailed());
        QVERIFY(labelsText(view).contains(QStringLiteral("Apercu indisponible")));
        // One first request plus one per retry: 6 for the rows with five delays, 1 for the 404.
        QCOMPARE(f.service.requests().size(), delays.size() + 1);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its generated .moc has to be included at
// the end, after the class.
KORVANE_TEST(PreviewPagesTest)
#include "preview_pages_test.moc"
