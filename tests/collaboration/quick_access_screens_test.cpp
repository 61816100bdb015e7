/*
 * Shows the shared page, the recent page and the home gallery as widgets over a loopback TLS
 * service and checks what a user would see and click. Tests find widgets by object name, read only
 * the visible ones, and wait with waitUntil, because answers and layout arrive on later turns of
 * the event loop. Clicks end in callbacks that append to a local list, so what was opened, and in
 * which order, can be compared. Table-driven tests beside them cover the plain rules: how a file
 * opens, which chip a permission gets, the steps to a folder and the number of card columns.
 */
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/cached_file_store.h"
#include "data_engine/download_task_store.h"
#include "design_system/manual_timer_source.h"
#include "error_views/error_snackbar.h"
#include "features/collaboration/application/file_open_kind.h"
#include "features/collaboration/application/gallery_folder_steps.h"
#include "features/collaboration/application/recent_files_cubit.h"
#include "features/collaboration/application/shared_items_cubit.h"
#include "features/collaboration/data/recent_remote_datasource.h"
#include "features/collaboration/data/shared_with_me_remote_datasource.h"
#include "features/collaboration/presentation/open_by_kind.h"
#include "features/collaboration/presentation/recent_file_card.h"
#include "features/collaboration/presentation/recent_files_page.h"
#include "features/collaboration/presentation/recent_section_widget.h"
#include "features/collaboration/presentation/relative_time_label.h"
#include "features/collaboration/presentation/segmented_choice.h"
#include "features/collaboration/presentation/shared_item_tile.h"
#include "features/collaboration/presentation/shared_with_me_page.h"
#include "features/files/application/deletion_broadcaster.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>

using namespace korvane;
using namespace korvane::test;

// Needed so that addColumn and QFETCH can carry these enums. The macro has to stand at global
// scope, hence the qualified names and the place before the unnamed namespace.
Q_DECLARE_METATYPE(korvane::FileOpenKind)
Q_DECLARE_METATYPE(korvane::ShareChipRole)

namespace {

QJsonObject quickItemJson(const QString& id, const QString& name, const QString& mime = QStringLiteral("text/plain"),
    const QString& driveId = QStringLiteral("d1"))
{
    // An empty MIME type makes a folder: the type becomes FOLDER and the mimeType key is left out.
    // The change date is two hours before the fixture's clock, which is where the "Il y a 2h" of
    // the recent page comes from.
    QJsonObject item { { "id", id }, { "driveId", driveId }, { "name", name },
        { "type", mime.isEmpty() ? "FOLDER" : "FILE" }, { "sizeBytes", 1200 },
        { "updatedAt", "2026-03-10T08:00:00Z" } };
    if (!mime.isEmpty())
        item.insert("mimeType", mime);
    return item;
}

QJsonObject quickShareJson(const QString& id, bool publicLink, int recipients)
{
    // Only the number of recipients matters to the tests: 3 gives u0, u1 and u2, shown as "3
    // destinataires".
    QJsonArray people;
    for (int k = 0; k < recipients; ++k)
        people.append(QJsonObject { { "userId", QStringLiteral("u%1").arg(k) } });
    return QJsonObject { { "item", quickItemJson(id, id + ".txt") },
        { "share", QJsonObject { { "permission", "EDIT" }, { "recipients", people } } },
        { "sharedAt", "2026-03-01T10:00:00Z" }, { "publicLink", publicLink } };
}

// The page number is echoed exactly as given, since the routes count differently: the shared tests
// start at 0, the recent ones at 1. So 0 of 2 and 1 of 2 both announce a further page, while 1 of
// 1 and 2 of 2 do not.
FakeResponse pagedJson(const QJsonArray& data, int page, int totalPages)
{
    return FakeResponse::json(200,
        QJsonObject { { "data", data },
            { "pagination", QJsonObject { { "page", page }, { "size", 20 }, { "totalPages", totalPages } } } });
}

struct ScreensFixture {
    // The service starts before its base URL is read, and the result is kept in started for the
    // test to check, as a QVERIFY in here could not stop the test.
    ScreensFixture()
        : service(FakeService::Tls)
    {
        started = service.start();
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        shares = std::make_unique<SharedWithMeRemoteDatasource>(*client, clock);
        recents = std::make_unique<RecentRemoteDatasource>(*client, clock);
    }

    // Hands over factories instead of finished cubits, so the page decides when each holder is
    // created; the by-me tab relies on this to load only when chosen. The lambdas capture this, so
    // the fixture has to outlive the page: tests declare it first.
    SharedWithMePageDependencies sharesPage()
    {
        return SharedWithMePageDependencies {
            .makeWithMe = [this] { return std::make_unique<SharedWithMeCubit>(*shares); },
            .makeByMe = [this] { return std::make_unique<SharedByMeCubit>(*shares); },
            .actions = {},
        };
    }

    FakeService service;
    bool started = false;
    // Set to 10:00 UTC and moved only by the tests, which makes texts such as "Il y a 2h"
    // predictable.
    ManualClock clock { QDateTime(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC) };
    // Stands in for deletions made elsewhere in the program: the recent holders are built on it,
    // and a test emits through it to prune them.
    DeletionBroadcaster deletions;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<SharedWithMeRemoteDatasource> shares;
    std::unique_ptr<RecentRemoteDatasource> recents;
};

// A widget that was never created counts as not shown, the same as a hidden one. isVisible also
// requires the parents to be visible, so the root must have been shown first.
bool isShown(QWidget* root, const QString& name)
{
    auto* widget = root->findChild<QWidget*>(name);
    return widget && widget->isVisible();
}

// Hidden widgets are left out, since the pages may keep views that are not on screen. Labels and
// chips are the two kinds it can read; a widget of another kind with the same name is skipped
// without a word. The texts follow the order of findChildren, which several tests compare.
QStringList visibleTexts(QWidget* root, const QString& name)
{
    QStringList texts;
    for (QWidget* widget : root->findChildren<QWidget*>(name)) {
        if (!widget->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (auto* chip = qobject_cast<ShareChip*>(widget))
            texts << chip->text();
    }
    return texts;
}

void choose(QWidget* root, const char* choice, int index)
{
    auto* segments = root->findChild<SegmentedChoice*>(QLatin1String(choice));
    // Guards the line below against a null pointer. It returns only from this helper, so the
    // calling test is marked as failed but carries on.
    QVERIFY(segments);
    segments->segment(index)->click();
}

// Only the fields that opening a folder depends on are set; the id doubles as the name.
DriveItem quickFolder(const QString& id, const QString& driveId)
{
    DriveItem folder;
    folder.id = id;
    folder.driveId = driveId;
    folder.name = id;
    folder.kind = ItemKind::Folder;
    return folder;
}

} // namespace

// "Partages", "Fichiers récents", the home gallery and the open-by-kind rule, on screen
// over the loopback service.
class QuickAccessScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<FileOpenKind>("expected");
        const qint64 small = 800;
        // Capitals in both the name and the type must not matter.
        QTest::newRow("PDF in capitals") << "RAPPORT.PDF" << "APPLICATION/PDF" << small << FileOpenKind::pdfReader;
        QTest::newRow("small office document never the text viewer")
            << "notes.docx" << "application/vnd.openxmlformats-officedocument.wordprocessingml.document" << small
            << FileOpenKind::docsEditor;
        QTest::newRow("open document spreadsheet")
            << "budget.ods" << "application/vnd.oasis.opendocument.spreadsheet" << small << FileOpenKind::docsEditor;
        QTest::newRow("small text file") << "lisez-moi.txt" << "text/plain" << small << FileOpenKind::textViewer;
        // The limit is inclusive: a text of exactly kTextViewerMaxBytes still opens in the viewer,
        // and one byte more sends it to the local application.
        QTest::newRow("text at the limit") << "journal.log" << "text/plain" << kTextViewerMaxBytes
                                           << FileOpenKind::textViewer;
        QTest::newRow("text above the limit")
            << "journal.log" << "text/plain" << kTextViewerMaxBytes + 1 << FileOpenKind::localApplication;
        QTest::newRow("picture") << "photo.jpg" << "image/jpeg" << small << FileOpenKind::preview;
        QTest::newRow("no type: by the name") << "Scan.Pdf" << "" << small << FileOpenKind::pdfReader;
        // A generic binary type says nothing about the content, so the name decides, just as when
        // there is no type at all.
        QTest::newRow("generic type: by the name")
            << "devis.xlsx" << "application/octet-stream" << small << FileOpenKind::docsEditor;
        QTest::newRow("archive") << "photos.zip" << "application/zip" << small << FileOpenKind::localApplication;
        // A specific type is believed before the extension: this file ends in .pdf but opens as
        // text.
        QTest::newRow("type wins over the name") << "faux.pdf" << "text/plain" << small << FileOpenKind::textViewer;
    }
    void openKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(qint64, size);
        QFETCH(FileOpenKind, expected);
        // The data table cannot hold a missing type, so an empty string stands for it and becomes
        // nullopt here.
        const std::optional<QString> type = mime.isEmpty() ? std::nullopt : std::optional<QString>(mime);
        QCOMPARE(fileOpenKindOf(name, type, size), expected);
    }

    // A hook that is given receives its files; a kind without one, and every other
    // file, opens with the local application; a folder opens nothing.
    void absentHooksOpenLocally()
    {
        QStringList opened;
        FileOpenHooks hooks;
        // Only the PDF hook is set, so the text file has to fall through to the local opener.
        hooks.openPdfReader = [&opened](QWidget*, const DriveItem& item) { opened << "reader:" + item.name; };
        const FileOpenAction open = fileOpenerByKind(
            hooks, [&opened](QWidget*, const DriveItem& item) { opened << "local:" + item.name; });
        DriveItem pdf;
        pdf.name = QStringLiteral("a.pdf");
        pdf.mimeType = QStringLiteral("application/pdf");
        DriveItem text = pdf;
        text.name = QStringLiteral("b.txt");
        text.mimeType = QStringLiteral("text/plain");
        open(nullptr, pdf);
        open(nullptr, text);
        // Adds nothing to opened, which the comparison below proves by expecting exactly two
        // entries.
        open(nullptr, quickFolder(QStringLiteral("f"), QStringLiteral("d1")));
        QCOMPARE(opened, (QStringList { "reader:a.pdf", "local:b.txt" }));
        // With no hooks and no local opener the result is an empty action that tests as false, so
        // a caller can see beforehand that nothing can be opened.
        QVERIFY(!fileOpenerByKind({}, {}));
    }

    void permissionChips_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("label");
        QTest::addColumn<ShareChipRole>("role");
        // Several words share one look: view and read, write and edit, and admin, manage and
        // owner. The spellings mix upper and lower case on purpose, as case must not matter.
        QTest::newRow("view") << "view" << "Lecture" << ShareChipRole::secondary;
        QTest::newRow("READ") << "READ" << "Lecture" << ShareChipRole::secondary;
        QTest::newRow("comment") << "Comment" << "Commentaire" << ShareChipRole::secondary;
        QTest::newRow("write") << "write" << "Edition" << ShareChipRole::tertiary;
        QTest::newRow("EDIT") << "EDIT" << "Edition" << ShareChipRole::tertiary;
        QTest::newRow("admin") << "admin" << "Gestion" << ShareChipRole::primary;
        QTest::newRow("MANAGE") << "MANAGE" << "Gestion" << ShareChipRole::primary;
        QTest::newRow("owner") << "Owner" << "Gestion" << ShareChipRole::primary;
        // A permission that is not recognised keeps its own text, including its capitals, and gets
        // the outline role instead of being shown as one of the known levels.
        QTest::newRow("unknown, as it came") << "Contribute" << "Contribute" << ShareChipRole::outline;
    }
    void permissionChips()
    {
        QFETCH(QString, permission);
        QFETCH(QString, label);
        QFETCH(ShareChipRole, role);
        QCOMPARE(permissionChipLook(permission), (PermissionChipLook { label, role }));
    }

    void galleryFolderSteps_data()
    {
        QTest::addColumn<QString>("loadedDrive");
        QTest::addColumn<QString>("folderDrive");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("events");
        // Inside the drive already loaded the folder opens directly and no drive is selected; the
        // empty string stands for that missing selection.
        QTest::newRow("same drive") << "d1" << "d1" << "" << QStringList { "OpenFolder:f" };
        // The root of the other drive has to come before the folder, so that the browser is in the
        // right drive when the folder opens. Having no drive loaded follows the same path.
        QTest::newRow("another drive") << "d1" << "d2" << "d2" << QStringList { "OpenRoot:d2", "OpenFolder:f" };
        QTest::newRow("no drive loaded") << "" << "d2" << "d2" << QStringList { "OpenRoot:d2", "OpenFolder:f" };
    }
    void galleryFolderSteps()
    {
        QFETCH(QString, loadedDrive);
        QFETCH(QString, folderDrive);
        QFETCH(QString, selected);
        QFETCH(QStringList, events);
        // The qualified name is required: inside the class, galleryFolderSteps means the test
        // slot, which hides the free function.
        const GalleryFolderSteps steps = korvane::galleryFolderSteps(
            loadedDrive.isEmpty() ? std::nullopt : std::optional<QString>(loadedDrive),
            quickFolder(QStringLiteral("f"), folderDrive));
        QCOMPARE(steps.selectDrive.value_or(QString()), selected);
        QStringList sent;
        for (const FilesBrowserEvent& event : steps.events) {
            // Each event is turned into a short text, so that kind, target and order can be
            // compared in one go.
            if (const auto* root = std::get_if<OpenRoot>(&event))
                sent << "OpenRoot:" + root->driveId;
            else if (const auto* open = std::get_if<OpenFolder>(&event))
                sent << "OpenFolder:" + open->folder.id;
        }
        QCOMPARE(sent, events);
    }

    // The page keeps two rows, the gallery one; the columns follow the width given.
    void cardColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("shown");
        // The widths sit on both sides of the two thresholds: one column up to 359, two from 360
        // and three from 560. The number shown is columns times rows, so 560 with two rows gives 6
        // and with one row gives 3.
        QTest::newRow("page 359") << 359 << 2 << 1 << 2;
        QTest::newRow("page 360") << 360 << 2 << 2 << 4;
        QTest::newRow("page 559") << 559 << 2 << 2 << 4;
        QTest::newRow("page 560") << 560 << 2 << 3 << 6;
        QTest::newRow("gallery 359") << 359 << 1 << 1 << 1;
        QTest::newRow("gallery 360") << 360 << 1 << 2 << 2;
        QTest::newRow("gallery 560") << 560 << 1 << 3 << 3;
    }
    void cardColumns()
    {
        QFETCH(int, width);
        QFETCH(int, maxRows);
        QFETCH(int, columns);
        QFETCH(int, shown);
        RecentCardGrid grid(maxRows);
        QList<RecentFileCard*> cards;
        // Eight cards are more than the largest case can show (3 columns by 2 rows), so the row
        // limit is what decides how many remain visible.
        for (int k = 0; k < 8; ++k) {
            DriveItem item;
            item.id = QString::number(k);
            item.name = QStringLiteral("f%1.txt").arg(k);
            // The grid is the parent and deletes the cards; the list here only keeps pointers for
            // the checks.
            cards << new RecentFileCard(item, {}, nullptr, nullptr, &grid);
        }
        grid.setCards(cards);
        grid.resize(width, 800);
        grid.show();
        QCOMPARE(grid.columns(), columns);
        int visible = 0;
        int cardWidth = 0;
        for (RecentFileCard* card : std::as_const(cards)) {
            if (card->isVisible()) {
                ++visible;
                cardWidth = card->width();
            }
        }
        QCOMPARE(visible, shown);
        // The gaps lie only between columns, so there is one fewer than the columns, and the rest
        // is divided evenly in whole pixels. With one column there is no gap and the card takes
        // the full width.
        QCOMPARE(cardWidth, (width - RecentCardGrid::kGap * (columns - 1)) / columns);
    }

    // One filter for both tabs; "Par moi" loads once, when first chosen; the recipients
    // show on "Par moi" only, "1 destinataire" / "3 destinataires"; a filter that keeps
    // nothing shows its empty view and no "Charger plus", though more pages exist.
    void sharesFilterChipsAndTabs()
    {
        ScreensFixture fixture;
        QVERIFY(fixture.started);
        // Neither item is public, and page 0 of 2 announces more, so the public filter can empty
        // the view while a further page still exists. One item has 2 recipients, which must not
        // show on this tab.
        fixture.service.on("GET", "/api/v1/drives/shared-with-me",
            pagedJson(QJsonArray { quickShareJson("w1", false, 2), quickShareJson("w2", false, 0) }, 0, 2));
        fixture.service.on("GET", "/api/v1/drives/shared-by-me",
            pagedJson(QJsonArray { quickShareJson("b1", true, 3), quickShareJson("b2", false, 1) }, 0, 1));
        SharedWithMePage page(fixture.sharesPage());
        page.resize(700, 600);
        page.show();
        QVERIFY(waitUntil([&] { return visibleTexts(&page, "sharedName").size() == 2; }));
        QVERIFY(isShown(&page, "sharedLoadMore"));
        QVERIFY(visibleTexts(&page, "recipientsChip").isEmpty());
        QCOMPARE(visibleTexts(&page, "permissionChip"), (QStringList { "Edition", "Edition" }));

        // Segment 2 keeps only public shares and segment 1 only those that are not public; segment
        // 0 of the directions is the with-me tab and 1 the by-me tab.
        choose(&page, "sharedFilters", 2);
        QVERIFY(isShown(&page, "sharedNoPublic"));
        // The labels are looked up inside the one empty view, not on the whole page.
        QCOMPARE(visibleTexts(page.findChild<QWidget*>("sharedNoPublic"), "emptyTitle"),
            QStringList { "Aucun partage public" });
        QCOMPARE(visibleTexts(page.findChild<QWidget*>("sharedNoPublic"), "emptySubtitle"),
            QStringList { "Aucun élément ne correspond à ce filtre." });
        QVERIFY(!isShown(&page, "sharedLoadMore"));
        // Changing the filter on the first tab must not load the second one.
        QCOMPARE(fixture.service.requestsTo("GET", "/api/v1/drives/shared-by-me").size(), 0);

        choose(&page, "sharedDirections", 1);
        QVERIFY(waitUntil([&] { return visibleTexts(&page, "sharedName").size() == 1; }));
        // The public filter chosen on the other tab still applies here, so of the two items only
        // b1 is listed.
        QCOMPARE(visibleTexts(&page, "sharedName"), QStringList { "b1.txt" });
        QCOMPARE(visibleTexts(&page, "publicChip"), QStringList { "Public" });
        QCOMPARE(visibleTexts(&page, "recipientsChip"), QStringList { "3 destinataires" });
        choose(&page, "sharedFilters", 1);
        QVERIFY(waitUntil([&] { return visibleTexts(&page, "sharedName") == QStringList { "b2.txt" }; }));
        QCOMPARE(visibleTexts(&page, "recipientsChip"), QStringList { "1 destinataire" });

        choose(&page, "sharedDirections", 0);
        // The filter now keeps the shares that are not public, and it carries back to the first
        // tab, where both items match.
        QVERIFY(waitUntil([&] { return visibleTexts(&page, "sharedName") == QStringList { "w1.txt", "w2.txt" }; }));
        choose(&page, "sharedDirections", 1);
        QVERIFY(waitUntil([&] { return visibleTexts(&page, "sharedName") == QStringList { "b2.txt" }; }));
        // The by-me tab was left and chosen again, yet it was requested once: its holder and its
        // items are kept between visits.
        QCOMPARE(fixture.service.requestsTo("GET", "/api/v1/drives/shared-by-me").size(), 1);
    }

    // A shared file opens with its local application once the download cache holds a copy
    // of it (its file still there); until then in the in-app preview when the preview
    // shows its kind, else with its local application.
    void sharedFilesOpenFromTheCacheElseInThePreview_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("cached"); // "copy", "copy gone" or "none"
        QTest::addColumn<QString>("opened");
        const QString pdf = QStringLiteral("application/pdf");
        QTest::newRow("PDF not in the cache") << pdf << "none" << "preview";
        QTest::newRow("PDF in the cache") << pdf << "copy" << "local";
        // The download is recorded but its file has been deleted, so the record alone must not
        // count as a copy and the file opens in the preview.
        QTest::newRow("PDF whose cached file went") << pdf << "copy gone" << "preview";
        QTest::newRow("office document not in the cache")
            << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" << "none" << "preview";
        QTest::newRow("picture in the cache") << "image/png" << "copy" << "local";
        // Neither cached nor previewable, so the local application is what remains; an item
        // without a type ends the same way.
        QTest::newRow("archive the preview does not show") << "application/zip" << "none" << "local";
        QTest::newRow("no type") << "" << "none" << "local";
    }
    void sharedFilesOpenFromTheCacheElseInThePreview()
    {
        QFETCH(QString, mime);
        QFETCH(QString, cached);
        QFETCH(QString, opened);
        ScreensFixture fixture;
        QVERIFY(fixture.started);
        // Declared before the database, so the database is destroyed first and the directory is
        // removed after it.
        QTemporaryDir folder;
        AppDatabase database(folder.filePath(QStringLiteral("korvane_files.sqlite")));
        CachedFileStore cache(database, fixture.clock);
        if (cached != QLatin1String("none")) {
            const QString copy = folder.filePath(QStringLiteral("copy.bin"));
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("contenu");
            file.close();
            DownloadTaskStore tasks(database, fixture.clock);
            // Records the download as finished, under the drive and item ids of the share served
            // below; the lookup is made by item id. The size of 7 is the length of "contenu".
            runTask(tasks.complete(DownloadCompletion { .taskId = DownloadTaskStore::taskIdFor("d1", "s1"),
                .itemId = QStringLiteral("s1"), .cachedPath = copy, .size = 7 }));
            // Removes the file but leaves its record in the database, which makes the stale case.
            if (cached == QLatin1String("copy gone"))
                QVERIFY(QFile::remove(copy));
        }
        // The name has no extension, so the MIME type alone decides how the file opens.
        QJsonObject item = quickItemJson(QStringLiteral("s1"), QStringLiteral("partagé"));
        if (mime.isEmpty())
            item.remove(QStringLiteral("mimeType"));
        else
            item.insert(QStringLiteral("mimeType"), mime);
        fixture.service.on("GET", "/api/v1/drives/shared-with-me",
            pagedJson(QJsonArray { QJsonObject { { "item", item }, { "sharedAt", "2026-03-01T10:00:00Z" } } }, 0, 1));
        QStringList handed;
        SharedWithMePageDependencies deps = fixture.sharesPage();
        // The lambda refers to the local cache, which is declared before the page and so outlives
        // it.
        deps.cachedCopy = [&cache](QString itemId) { return cache.cachedPath(std::move(itemId)); };
        deps.openPreview = [&handed](QWidget*, const DriveItem& shared) { handed << "preview:" + shared.id; };
        // Both openers write to the same list with different prefixes, so one comparison shows
        // which was used and that it was used only once.
        deps.openLocally = [&handed](QWidget*, const DriveItem& shared) { handed << "local:" + shared.id; };
        SharedWithMePage page(std::move(deps));
        page.resize(700, 600);
        page.show();
        // The click lands on the tile once the list is laid out where it shows.
        SharedItemTile* tile = nullptr;
        QPoint at;
        // A tile can exist and be visible before it has its final place. childAt returns the
        // topmost widget at the point, so the click is sent only when that is the tile or
        // something inside it; both tile and at are set here for use below.
        QVERIFY(waitUntil([&] {
            tile = page.findChild<SharedItemTile*>();
            if (!tile || !tile->isVisible())
                return false;
            at = QPoint(120, tile->height() / 2);
            QWidget* under = page.childAt(tile->mapTo(&page, at));
            return under && (under == tile || tile->isAncestorOf(under));
        }));
        QTest::mouseClick(tile, Qt::LeftButton, {}, at);
        // The click does not open at once, as the cached copy is looked up first, so the result
        // has to be waited for.
        QVERIFY(waitUntil([&] { return !handed.isEmpty(); }));
        QCOMPARE(handed, QStringList { opened + ":s1" });
    }

    // Names shared by others read as they are, cut with "…" where they do not fit.
    void sharedNamesReadAsTheyAre()
    {
        ScreensFixture fixture;
        QVERIFY(fixture.started);
        QJsonObject overridden = quickShareJson("w1", false, 1);
        // U+202E reverses the text that follows it: drawn as it stands, this name would look like
        // "factureexe.pdf" although the file is an .exe. The tile must drop the mark and show
        // "facturefdp.exe", the characters in their true order.
        overridden.insert("item", quickItemJson("w1", QStringLiteral("facture\u202Efdp.exe")));
        QJsonObject longName = quickShareJson("w2", false, 1);
        // 400 wide letters cannot fit on a page 700 pixels across, so this name has to be cut.
        longName.insert("item", quickItemJson("w2", QString(400, QLatin1Char('L')) + QStringLiteral(".txt")));
        fixture.service.on("GET", "/api/v1/drives/shared-with-me", pagedJson(QJsonArray { overridden, longName }, 0, 1));
        fixture.service.on("GET", "/api/v1/drives/shared-by-me", pagedJson(QJsonArray {}, 0, 1));
        SharedWithMePage page(fixture.sharesPage());
        page.resize(700, 600);
        page.show();
        QVERIFY(waitUntil([&] { return visibleTexts(&page, "sharedName").size() == 2; }));
        const QStringList names = visibleTexts(&page, "sharedName");
        QVERIFY2(names.contains(QStringLiteral("facturefdp.exe")), qPrintable(names.join(QLatin1Char('|'))));
        // U+2026 is the ellipsis; it stands at the end, so the beginning of the name is what stays
        // readable.
        QVERIFY(std::any_of(names.begin(), names.end(), [](const QString& name) { return name.endsWith(QChar(0x2026)); }));
    }

    void sharesEmptyViews_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("subtitle");
        // Both tabs use the same title, so only the view's name and the subtitle tell the two
        // directions apart.
        QTest::newRow("with me") << 0 << "sharedEmptyWithMe"
                                 << "Les fichiers partagés explicitement avec vous apparaissent ici.";
        QTest::newRow("by me") << 1 << "sharedEmptyByMe" << "Les fichiers que vous partagez apparaissent ici.";
    }
    void sharesEmptyViews()
    {
        QFETCH(int, direction);
        QFETCH(QString, view);
        QFETCH(QString, subtitle);
        ScreensFixture fixture;
        QVERIFY(fixture.started);
        fixture.service.on("GET", "/api/v1/drives/shared-with-me", FakeResponse::data(QJsonArray {}));
        fixture.service.on("GET", "/api/v1/drives/shared-by-me", FakeResponse::data(QJsonArray {}));
        SharedWithMePage page(fixture.sharesPage());
        page.resize(700, 600);
        page.show();
        // The with-me tab is the one shown at the start, so only the other direction needs a
        // click.
        if (direction == 1)
            choose(&page, "sharedDirections", 1);
        QVERIFY(waitUntil([&] { return isShown(&page, view); }));
        auto* empty = page.findChild<QWidget*>(view);
        QCOMPARE(visibleTexts(empty, "emptyTitle"), QStringList { "Aucun partage" });
        QCOMPARE(visibleTexts(empty, "emptySubtitle"), QStringList { subtitle });
    }

    // The list stays under the retry snackbar, with "Charger plus" to try again.
    void failedFurtherSharesPageKeepsTheList()
    {
        ScreensFixture fixture;
        QVERIFY(fixture.started);
        // Only page 0 succeeds, so the first load fills the list and the next page fails, without
        // registering the route again in between.
        fixture.service.on("GET", "/api/v1/drives/shared-with-me", [](const RecordedRequest& request) {
            if (request.queryItem("page") == QLatin1String("0"))
                return pagedJson(QJsonArray { quickShareJson("w1", false, 0) }, 0, 2);
            return FakeResponse::error(500, QStringLiteral("Erreur interne"));
        });
        QWidget window;
        window.resize(700, 600);
        // Owned by the window, which deletes it. The window has no layout, so the page is given
        // its size by hand.
        auto* page = new SharedWithMePage(fixture.sharesPage(), &window);
        page->resize(700, 600);
        window.show();
        QVERIFY(waitUntil([&] { return isShown(page, "sharedLoadMore"); }));
        page->findChild<QAbstractButton*>("sharedLoadMore")->click();
        QVERIFY(waitUntil([&] { return ErrorSnackbar::current(page) != nullptr; }));
        // The button may be away while the page loads, so the test waits for it to come back; that
        // shows the list was restored after the error.
        QVERIFY(waitUntil([&] { return isShown(page, "sharedLoadMore"); }));
        QCOMPARE(visibleTexts(page, "sharedName"), QStringList { "w1.txt" });
        // The view for a failed first page must not replace a list that already has items.
        QVERIFY(!isShown(page, "sharedError"));
    }

    // A failed first page leaves the tab empty under the retry snackbar; its
    // "Réessayer" asks for the page again.
    void failedFirstSharesPageOffersRetryOverAnEmptyTab()
    {
        ScreensFixture fixture;
        QVERIFY(fixture.started);
        fixture.service.on("GET", "/api/v1/drives/shared-with-me", FakeResponse::error(500, QStringLiteral("Erreur interne")));
        QWidget window;
        window.resize(700, 600);
        auto* page = new SharedWithMePage(fixture.sharesPage(), &window);
        page->resize(700, 600);
        window.show();
        ErrorSnackbar* snackbar = nullptr;
        // The pointer is assigned inside the wait, so once it succeeds snackbar is the one on
        // screen and its button can be looked up.
        QVERIFY(waitUntil([&] { return (snackbar = ErrorSnackbar::current(page)) != nullptr; }));
        QVERIFY(isShown(page, "sharedError"));
        // The error view is shown but has no children: the message and the retry live in the
        // snackbar, and the tab itself stays blank.
        QVERIFY(page->findChild<QWidget*>("sharedError")->findChildren<QWidget*>().isEmpty());
        auto* retry = snackbar->findChild<QAbstractButton*>("snackbarAction");
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Réessayer"));
        // Registered before the click, so the retry is the first request to get the good answer.
        fixture.service.on("GET", "/api/v1/drives/shared-with-me",
            pagedJson(QJsonArray { quickShareJson("w1", false, 0) }, 0, 1));
        retry->click();
        QVERIFY(waitUntil([&] { return visibleTexts(page, "sharedName") == QStringList { "w1.txt" }; }));
    }

    // Cards and table from one page, "Charger plus" by offset, a PDF in capitals opened in
    // the reader from its row, a trashed item gone from cards and table at once.
    void recentPageCardsTablePagingAndPruning()
    {
        ScreensFixture fixture;
        QVERIFY(fixture.started);
        // The first page holds 8 items, fewer than the page size, and any other offset gets a
        // single last item. The uneven size shows whether the next offset is counted from the
        // items or from the page size.
        fixture.service.on("GET", "/api/v1/drives/recent-items", [](const RecordedRequest& request) {
            if (request.queryItem("offset") == QLatin1String("0")) {
                QJsonArray first;
                for (int k = 0; k < 7; ++k)
                    first.append(quickItemJson(QStringLiteral("r%1").arg(k), QStringLiteral("r%1.txt").arg(k)));
                first.append(quickItemJson("pdf", "Rapport.PDF", "APPLICATION/PDF"));
                return pagedJson(first, 1, 2);
            }
            return pagedJson(QJsonArray { quickItemJson("last", "dernier.txt") }, 2, 2);
        });
        QStringList opened;
        QuickAccessActions actions;
        FileOpenHooks hooks;
        hooks.openPdfReader = [&opened](QWidget*, const DriveItem& item) { opened << "reader:" + item.name; };
        actions.openFile
            = fileOpenerByKind(hooks, [&opened](QWidget*, const DriveItem& item) { opened << "local:" + item.name; });
        // The actions hold a pointer to the fixture's clock, so the fixture must live longer than
        // the page.
        actions.clock = &fixture.clock;
        RecentFilesPage page(std::make_unique<RecentFilesCubit>(*fixture.recents, fixture.deletions), actions);
        page.resize(900, 700);
        page.show();
        QVERIFY(waitUntil([&] { return visibleTexts(&page, "recentRowName").size() == 8; }));
        auto* grid = page.findChild<RecentCardGrid*>();
        // From 560 pixels the grid has three columns, and in two rows that makes the 6 cards
        // expected below, although 8 items are loaded. The check guards that assumption.
        QVERIFY(grid->width() >= 560);
        QCOMPARE(visibleTexts(&page, "recentCardName").size(), 6);
        QVERIFY(isShown(&page, "recentLoadMore"));

        QWidget* pdfRow = nullptr;
        // The row is found by its text and not by its position, so the order of the rows does not
        // matter.
        for (QWidget* row : page.findChildren<QWidget*>("recentRow")) {
            if (row->findChild<QLabel*>("recentRowName")->text() == QLatin1String("Rapport.PDF"))
                pdfRow = row;
        }
        QVERIFY(pdfRow);
        // Rows take their place in the layout on the next turn of the event loop.
        QVERIFY(waitUntil([&] { return pdfRow->height() >= 40; }));
        // The point is given explicitly, 120 pixels in and halfway down, so the click falls inside
        // the row.
        QTest::mouseClick(pdfRow, Qt::LeftButton, {}, QPoint(120, pdfRow->height() / 2));
        QCOMPARE(opened, QStringList { "reader:Rapport.PDF" });

        page.findChild<QAbstractButton*>("recentLoadMore")->click();
        QVERIFY(waitUntil([&] { return visibleTexts(&page, "recentRowName").size() == 9; }));
        QVERIFY(!isShown(&page, "recentLoadMore"));
        QStringList offsets;
        for (const RecordedRequest& request : fixture.service.requestsTo("GET", "/api/v1/drives/recent-items"))
            offsets << request.queryItem("offset");
        // The second offset is 8, the number of items received, and not the page size of 20.
        QCOMPARE(offsets, (QStringList { "0", "8" }));

        // The event names another drive and still removes r0, because items are matched by id
        // alone. Nine rows become eight.
        fixture.deletions.emitEvent(DeletionEvent { QStringLiteral("another-drive"), { QStringLiteral("r0") } });
        // The cards are replaced on a later turn of the event loop than the rows.
        QVERIFY(waitUntil([&] {
            return visibleTexts(&page, "recentRowName").size() == 8 && !visibleTexts(&page, "recentCardName").contains("r0.txt");
        }));
        QVERIFY(!visibleTexts(&page, "recentRowName").contains("r0.txt"));

        // An hour later, shown again: the rows and the cards both say so.
        QCOMPARE(visibleTexts(&page, "recentRowWhen").first(), QStringLiteral("Il y a 2h"));
        fixture.clock.advanceSecs(3600);
        page.hide();
        page.show();
        // Hiding and showing alone may not have painted yet; grab renders the page at once, so the
        // labels are up to date when they are read.
        page.grab();
        QCOMPARE(visibleTexts(&page, "recentRowWhen").first(), QStringLiteral("Il y a 3h"));
        QCOMPARE(visibleTexts(&page, "recentCardWhen").first(), QStringLiteral("Modifié il y a 3h"));
    }

    // The first three items as cards; nothing at all without recent items or on an
    // error; a folder card opens the folder, a file card the file.
    void homeGallery()
    {
        ScreensFixture fixture;
        QVERIFY(fixture.started);
        // Four items are served and the gallery shows three, so "c" must be missing. The folder
        // comes first and lies on another drive, which its click has to pass on.
        fixture.service.on("GET", "/api/v1/drives/recent-items",
            pagedJson(QJsonArray { quickItemJson("f", "Projets", "", "d2"), quickItemJson("a", "a.txt"),
                          quickItemJson("b", "b.txt"), quickItemJson("c", "c.txt") },
                1, 1));
        QStringList opened;
        QuickAccessActions actions;
        actions.openFile = [&opened](QWidget*, const DriveItem& item) { opened << "file:" + item.name; };
        actions.clock = &fixture.clock;
        fixture.clock.set(QDateTime(QDate(2026, 3, 10), QTime(8, 0, 30), Qt::UTC)); // the files' last change, 30 s ago
        RecentSectionWidget gallery(RecentSectionWidget::Dependencies {
            .cubit = std::make_unique<RecentFilesCubit>(*fixture.recents, fixture.deletions),
            .actions = actions,
            .openFolder = [&opened](const DriveItem& folder) { opened << "folder:" + folder.driveId; },
            .showAll = {},
        });
        gallery.resize(800, 300);
        gallery.show();
        QVERIFY(waitUntil([&] { return visibleTexts(&gallery, "recentCardName").size() == 3; }));
        QCOMPARE(visibleTexts(&gallery, "recentCardName"), (QStringList { "Projets", "a.txt", "b.txt" }));
        const QList<RecentFileCard*> cards = gallery.findChildren<RecentFileCard*>();
        // Clicking the cards in turn checks the routing: the folder reaches openFolder with its
        // drive, and the two files reach openFile.
        for (RecentFileCard* card : cards)
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(opened, (QStringList { "folder:d2", "file:a.txt", "file:b.txt" }));

        // Cards made a while ago say how long ago it is as of when they are shown again.
        QCOMPARE(visibleTexts(&gallery, "recentCardWhen").at(1), QStringLiteral("Modifié à l'instant"));
        // 16 minutes after a change that was 30 seconds old makes 16 min 30 s, and the label
        // counts full minutes only.
        fixture.clock.advanceSecs(16 * 60);
        gallery.hide();
        gallery.show();
        gallery.grab();
        QCOMPARE(visibleTexts(&gallery, "recentCardWhen").at(1), QStringLiteral("Modifié il y a 16 min"));
        // Left on screen with nothing drawing them again, they keep up with the time.
        test::ManualTimerSource timers;
        // The labels get a timer source driven by hand, so their next update can be triggered
        // without waiting in real time.
        for (RelativeTimeLabel* when : gallery.findChildren<RelativeTimeLabel*>())
            when->setTimerSource(&timers);
        // The clock and the timer are separate: the clock supplies the new time, and the timer
        // makes the labels read it. Moving only one would leave the text at 16 minutes.
        fixture.clock.advanceSecs(10 * 60);
        timers.advanceMsecs(RelativeTimeLabel::kRetellMs);
        QCOMPARE(visibleTexts(&gallery, "recentCardWhen").at(1), QStringLiteral("Modifié il y a 26 min"));

        fixture.service.on("GET", "/api/v1/drives/recent-items", FakeResponse::error(500, QStringLiteral("Erreur")));
        // A second gallery is built, as its first load must be the one that fails; the earlier
        // gallery already has its items.
        RecentSectionWidget failing(RecentSectionWidget::Dependencies {
            .cubit = std::make_unique<RecentFilesCubit>(*fixture.recents, fixture.deletions),
            .actions = actions,
            .openFolder = {},
            .showAll = {},
        });
        failing.show();
        QVERIFY(waitUntil([&] { return failing.cubit().is<RecentFilesError>(); }));
        // The gallery was shown explicitly and still ends up hidden, so it hides itself when its
        // load fails and leaves no empty section on the home screen.
        QVERIFY(failing.isHidden());
    }
};

// As the Q_OBJECT class is defined in a .cpp, the moc output is included after it; the test slots
// are found through the meta-object it provides.
KORVANE_TEST(QuickAccessScreensTest)
#include "quick_access_screens_test.moc"
