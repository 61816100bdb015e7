/*
 * Checks what is left on screen after a search hit is opened, from the search page and from the
 * header field, by running the whole application against a fake service. SearchingApp registers
 * the service's answers first, then shows the window and signs in last, so start() must have
 * returned true before a test uses frame or the reader. Search replies are computed from the same
 * fake tree that serves the file listings, so both agree on the names. The tests open a hit by
 * mouse or keyboard, poll until the screen has settled, and leave the reader through
 * goBackFromReader.
 */
#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "design_system/controls/app_text_field.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/preview/presentation/pdf_reader_page.h"
#include "features/search/application/search_cubit.h"
#include "features/search/presentation/header_search_field.h"
#include "features/search/presentation/search_page.h"
#include "features/shell/presentation/root_scaffold.h"
#include "root_fixture.h"
#include "support/fake_drive_tree.h"
#include "support/fake_previews.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace korvane::test {

namespace {

// The items of the tree whose names hold the query, as the service's hits.
QJsonArray wayBackHits(const FakeDriveTree& tree, const QString& query)
{
    // Only direct children of the root are searched, ignoring case: "contrat" matches all 26 items
    // that start() adds, the folder included, while "sign" matches just "Contrat signé.pdf". An
    // empty query matches every name.
    QJsonArray hits;
    for (const QJsonObject& child : tree.children(tree.rootId())) {
        if (child.value(QStringLiteral("name")).toString().contains(query, Qt::CaseInsensitive))
            hits.append(child);
    }
    return hits;
}

// Signed in over a drive of a "Contrats 2025" folder and many "Contrat" files, a PDF
// among them whose pages the reader shows, with the service's search over it.
struct SearchingApp {
    // Members are destroyed in reverse order, so app and its widgets go before the previews, the
    // tree and the fixture they run on. The search handlers keep the address of tree, so the
    // object must not move once start() has run.
    RootFixture f;
    FakeDriveTree tree { QStringLiteral("d-me") };
    FakePreviews previews;
    std::unique_ptr<KorvaneApp> app;
    RootScaffold* frame = nullptr;
    QString pdfId;

    bool start()
    {
        // A false return means the fixture did not start, the window did not become active or the
        // drive was not loaded in time. The caller must stop then, because app or frame may still
        // be null.
        if (!f.start())
            return false;
        f.answerSignIn(QStringLiteral("u-1"));
        QJsonObject drive = rootDriveJson(QStringLiteral("d-me"), QStringLiteral("PERSONAL"));
        // Ties the drive to the tree: the root the drive reports is the one the items below are
        // added under.
        drive.insert(QStringLiteral("rootItemId"), tree.rootId());
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(drive));
        f.service.on("GET", "/api/v1/drives/d-me", FakeResponse::data(drive));
        f.service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray { drive }));
        tree.addFolder(tree.rootId(), QStringLiteral("Contrats 2025"));
        // At i = 16 the PDF that has pages is added just before "Contrat 16.pdf", which makes 25
        // files in all. Numbers are padded to two digits, so 7 gives "Contrat 07.pdf".
        for (int i = 0; i < 24; ++i) {
            if (i == 16)
                pdfId = tree.addFile(tree.rootId(), QStringLiteral("Contrat signé.pdf"), QStringLiteral("application/pdf"), 900);
            tree.addFile(tree.rootId(), QStringLiteral("Contrat %1.pdf").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("application/pdf"), 900);
        }
        tree.serve(f.service);
        f.service.on("GET", "/api/v1/drives/:d/items/:id/shares/resolved",
            FakeResponse::data(QJsonObject { { "effectivePermission", "MANAGE" } }));
        // The handler reads the tree when a request arrives, not now. Both routes share it, so a
        // search of one drive and a search of all drives give the same hits here.
        const FakeDriveTree* searched = &tree;
        for (const char* path : { "/api/v1/drives/:d/search", "/api/v1/search" }) {
            f.service.on("GET", QString::fromLatin1(path), [searched](const RecordedRequest& request) {
                return FakeResponse::data(wayBackHits(*searched, request.queryItem("q")));
            });
        }
        previews.items.insert(pdfId,
            { .pageCount = 1, .pages = { FakePreviews::png(QSize(595, 842), QColor(0xf4, 0xf4, 0xf4)) } });
        previews.serve(f.service);

        app = std::make_unique<KorvaneApp>(rootViewDependencies(*f.locator));
        app->resize(1300, 800);
        app->show();
        app->activateWindow();
        // The tests send keys and check focus, and Qt reports no focus widget while none of the
        // application's windows is active.
        if (!QTest::qWaitForWindowActive(app.get()))
            return false;
        f.signIn();
        // Each poll looks the frame up again, and signing in is not enough by itself: the active
        // drive must be loaded too before the tests can rely on its files.
        return waitUntil([this] {
            frame = app->findChild<RootScaffold*>();
            return frame && f.locator->get<ActiveDriveCubit>().is<ActiveDriveLoaded>();
        });
    }

    // The reader on screen (one closed lingers until deleted).
    PdfReaderPage* reader() const
    {
        for (PdfReaderPage* page : app->findChildren<PdfReaderPage*>()) {
            if (page->isVisible())
                return page;
        }
        return nullptr;
    }

    // The way back from the reader: its arrow, Escape, Alt+Left or the mouse's back button.
    void goBackFromReader(const QString& way) const
    {
        // Needs a reader on screen, since page is used unchecked; the tests wait for reader()
        // first. Keys go to the focused widget if it lies inside the page, as real typing would,
        // and pass up to the page when that widget ignores them. With the focus elsewhere they go
        // straight to the page.
        PdfReaderPage* page = reader();
        QWidget* focused = QApplication::focusWidget();
        QWidget* target = focused && page->isAncestorOf(focused) ? focused : page;
        if (way == u"arrow") {
            page->findChild<QAbstractButton*>(QStringLiteral("viewerBack"))->click();
        } else if (way == u"Escape") {
            QTest::keyClick(target, Qt::Key_Escape);
        } else if (way == u"Alt+Left") {
            QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
        } else {
            // Any value not named above ends here, such as "mouse". The release goes to the same
            // pointer as the press, so a page closed by the press must still exist, which deferred
            // deletion ensures. The release carries NoButton as its last button argument because
            // that one holds the buttons still down after the event.
            const QPoint at = page->rect().center();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(page->mapToGlobal(at)), Qt::BackButton,
                Qt::BackButton, Qt::NoModifier);
            QApplication::sendEvent(page, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(page->mapToGlobal(at)),
                Qt::BackButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(page, &release);
        }
        // A page deleted from inside an event sent here would wait for this function's end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Hits may be spread over several lists with the same object name, so each list is scanned for a
// row whose text equals the name exactly. On a match row is set and its list returned; otherwise
// the result is null and row keeps its old value.
QListView* hitRowsHolding(const SearchPage& page, const QString& name, int* row)
{
    for (QListView* rows : page.findChildren<QListView*>(QStringLiteral("searchHitRows"))) {
        for (int i = 0; i < rows->model()->rowCount(); ++i) {
            if (rows->model()->index(i, 0).data().toString() == name) {
                *row = i;
                return rows;
            }
        }
    }
    return nullptr;
}

// Each row reruns the test with one value of "way", which goBackFromReader compares with its known
// names. The last row is labelled "mouse back button" but passes "mouse".
void addWayBackRows()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("arrow") << QStringLiteral("arrow");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    QTest::newRow("Alt+Left") << QStringLiteral("Alt+Left");
    QTest::newRow("mouse back button") << QStringLiteral("mouse");
}

} // namespace

class SearchHitOpeningTest : public QObject {
    Q_OBJECT

    // The search page of the sidebar, searching "contrat" in all drives.
    static SearchPage* searchContrat(SearchingApp& s)
    {
        // Returns null if the page or the hits do not appear in time, so callers verify the result
        // before using it. The scope is chosen by triggering the menu's second action directly,
        // without opening the menu, and before the query is typed.
        s.frame->selectSidebarEntry(QStringLiteral("search"));
        QPointer<SearchPage> page;
        if (!waitUntil([&] { return (page = s.app->findChild<SearchPage*>()) && page->isVisible(); }))
            return nullptr;
        page->findChild<QToolButton*>(QStringLiteral("searchScope"))->menu()->actions().at(1)->trigger();
        page->findChild<QLineEdit*>()->setText(QStringLiteral("contrat"));
        int row = -1;
        // Waits for the row as well as the state, because results held by the cubit do not prove
        // that the lists already show them. The row number is only needed to call the helper and
        // is dropped.
        if (!waitUntil([&] {
                return page->cubit().is<SearchResults>() && hitRowsHolding(*page, QStringLiteral("Contrat signé.pdf"), &row);
            }))
            return nullptr;
        return page;
    }

    static void clickHit(SearchPage& page, const QString& name)
    {
        int row = -1;
        QListView* rows = hitRowsHolding(page, name, &row);
        QVERIFY(rows);
        auto* results = page.findChild<QScrollArea*>(QStringLiteral("searchResults"));
        // visualRect is relative to the list, while ensureVisible expects a point in the scroll
        // area's content widget, hence the mapping. The hit has to be scrolled into view before
        // the click can land on it.
        const QRect hit = rows->visualRect(rows->model()->index(row, 0));
        const QPoint centre = rows->mapTo(results->widget(), hit.center());
        results->ensureVisible(centre.x(), centre.y());
        // An item view receives its mouse events through its viewport, so the click is sent there,
        // at a position computed again after the scrolling.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(row, 0)).center());
    }

private Q_SLOTS:
    // A folder hit only closes the search page: the files it was shown over come back
    // as they were, the folder is not opened, the active drive stays.
    void folderHitOnlyClosesTheSearchPage()
    {
        SearchingApp s;
        QVERIFY(s.start());
        QPointer<SearchPage> page = searchContrat(s);
        QVERIFY(page);
        clickHit(*page, QStringLiteral("Contrats 2025"));
        // The page may be hidden or already deleted; the QPointer turns null in the second case,
        // and either counts as closed.
        QVERIFY(waitUntil([&] { return !page || !page->isVisible(); }));
        QVERIFY(waitUntil([&] {
            auto* files = s.app->findChild<FilesBrowserPage*>();
            return files && files->isVisible();
        }));
        // Still at the root, whose rows hold the folder.
        const auto rootShown = [&] {
            // The folder's own name is the proof of place: it was added under the root and nothing
            // was added inside it, so a view that had moved into the folder would have no such
            // row. The page is not checked for null because the wait above has already found it.
            auto* rows = s.app->findChild<FilesBrowserPage*>()->findChild<QListView*>(QStringLiteral("filesRows"));
            if (!rows || !rows->isVisible())
                return false;
            for (int row = 0; row < rows->model()->rowCount(); ++row) {
                if (rows->model()->index(row, 0).data().toString() == u"Contrats 2025")
                    return true;
            }
            return false;
        };
        QVERIFY(waitUntil(rootShown));
        // A folder opened a little late would pass the first check, so the root is checked again
        // after 300 ms.
        QTest::qWait(300);
        QVERIFY(rootShown());
        QCOMPARE(s.f.locator->get<ActiveDriveCubit>().as<ActiveDriveLoaded>()->drive.id, QStringLiteral("d-me"));
    }

    // A PDF hit shows the reader over the window; every way back from the reader also
    // closes the search page, which was still under it until then.
    void closingTheReaderClosesTheSearchPage_data() { addWayBackRows(); }
    void closingTheReaderClosesTheSearchPage()
    {
        QFETCH(QString, way);
        SearchingApp s;
        QVERIFY(s.start());
        QPointer<SearchPage> page = searchContrat(s);
        QVERIFY(page);
        clickHit(*page, QStringLiteral("Contrat signé.pdf"));
        QVERIFY(waitUntil([&] { return s.reader() != nullptr; }));
        // Gives a page that closes together with the opening of the reader time to do so, so that
        // the check below really shows it still lies underneath.
        QTest::qWait(100);
        QVERIFY(page && page->isVisible());

        // Taken before going back, since reader() finds only visible pages. The pointer becomes
        // null when the page is destroyed, which tells deletion from mere hiding.
        QPointer<PdfReaderPage> opened = s.reader();
        s.goBackFromReader(way);
        QVERIFY(waitUntil([&] { return !opened; }));
        QVERIFY(waitUntil([&] { return !page || !page->isVisible(); }));
        auto* files = s.app->findChild<FilesBrowserPage*>();
        QVERIFY(files && files->isVisible());
    }

    // A file hit of the header panel closes the panel and takes the keyboard from the
    // field; the field does not change when the file is closed.
    void headerFileHitClosesThePanel()
    {
        SearchingApp s;
        QVERIFY(s.start());
        HeaderSearchField* header = nullptr;
        QVERIFY(waitUntil([&] { return (header = s.app->findChild<HeaderSearchField*>()) && header->isVisible(); }));
        QLineEdit* field = header->findChild<AppTextField*>(QStringLiteral("headerSearchField"))->lineEdit();
        field->setFocus(Qt::MouseFocusReason);
        // Of the names in the tree only "Contrat signé.pdf" holds "sign", so Down and Return can
        // open no other file from these hits.
        QTest::keyClicks(field, QStringLiteral("sign"));
        QVERIFY(waitUntil([&] { return header->isPanelShown() && header->cubit().is<SearchResults>(); }));
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return s.reader() != nullptr; }));
        QVERIFY(!header->isPanelShown());

        QPointer<PdfReaderPage> opened = s.reader();
        s.goBackFromReader(QStringLiteral("arrow"));
        QVERIFY(waitUntil([&] { return !opened; }));
        // The checks below are all about things that must not happen, which cannot be polled for.
        // The pause lets a panel that reopens late, or focus that returns late, show up first.
        QTest::qWait(200);
        QVERIFY(!header->isPanelShown());
        QVERIFY(!field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("sign"));
    }
};

KORVANE_TEST(SearchHitOpeningTest)

} // namespace korvane::test

#include "search_hit_opening_test.moc"
