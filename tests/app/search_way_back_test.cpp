/*
 * Checks that a search survives the opening of one of its hits, with the full application running
 * over a fake service. SearchingApp brings the window to a signed-in state, then a test builds up
 * a search, opens the PDF from it, leaves the reader in one of four ways and compares the search
 * with what it was. The comparison starts only when the QPointer to the reader has become null, so
 * effects of the reader's destruction are included. The helpers sit in an unnamed namespace, which
 * lets other sources of the same program define the same names.
 */
#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "design_system/controls/app_text_field.h"
#include "features/drives/application/active_drive_cubit.h"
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
    // Matching is by substring without regard to case, over the root's children only. All 25 files
    // that start() adds contain "contrat", and just one contains "sign".
    QJsonArray hits;
    for (const QJsonObject& child : tree.children(tree.rootId())) {
        if (child.value(QStringLiteral("name")).toString().contains(query, Qt::CaseInsensitive))
            hits.append(child);
    }
    return hits;
}

// Signed in over a drive of many "Contrat" files, a PDF among them whose pages the
// reader shows, with the service's search over it.
struct SearchingApp {
    // The order of these members matters at the end of a test: app is declared after the fixture,
    // the tree and the previews, so it is destroyed before them. frame is a plain pointer into app
    // and is valid only as long as app is.
    RootFixture f;
    FakeDriveTree tree { QStringLiteral("d-me") };
    FakePreviews previews;
    std::unique_ptr<KorvaneApp> app;
    RootScaffold* frame = nullptr;
    QString pdfId;

    bool start()
    {
        // The answers are registered before the application is built and signed in, so no request
        // of the sign-in finds its route absent. False is returned on the first stage that fails
        // or times out, and the object must not be used further then.
        if (!f.start())
            return false;
        f.answerSignIn(QStringLiteral("u-1"));
        QJsonObject drive = rootDriveJson(QStringLiteral("d-me"), QStringLiteral("PERSONAL"));
        drive.insert(QStringLiteral("rootItemId"), tree.rootId());
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(drive));
        f.service.on("GET", "/api/v1/drives/d-me", FakeResponse::data(drive));
        f.service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray { drive }));
        // The PDF with pages goes in after "Contrat 15.pdf" and before "Contrat 16.pdf". The many
        // files around it make the hit list long, and the scroll test needs that: it requires a
        // position above zero.
        for (int i = 0; i < 24; ++i) {
            if (i == 16)
                pdfId = tree.addFile(tree.rootId(), QStringLiteral("Contrat signé.pdf"), QStringLiteral("application/pdf"), 900);
            tree.addFile(tree.rootId(), QStringLiteral("Contrat %1.pdf").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("application/pdf"), 900);
        }
        tree.serve(f.service);
        f.service.on("GET", "/api/v1/drives/:d/items/:id/shares/resolved",
            FakeResponse::data(QJsonObject { { "effectivePermission", "MANAGE" } }));
        // Captures a pointer to the member tree, so this object has to outlive the requests and
        // stay at its address. The query comes from the "q" parameter of each request.
        const FakeDriveTree* searched = &tree;
        for (const char* path : { "/api/v1/drives/:d/search", "/api/v1/search" }) {
            f.service.on("GET", QString::fromLatin1(path), [searched](const RecordedRequest& request) {
                return FakeResponse::data(wayBackHits(*searched, request.queryItem("q")));
            });
        }
        // The pages are filed under the id that addFile returned, so the loop above has to run
        // before this.
        previews.items.insert(pdfId,
            { .pageCount = 1, .pages = { FakePreviews::png(QSize(595, 842), QColor(0xf4, 0xf4, 0xf4)) } });
        previews.serve(f.service);

        app = std::make_unique<KorvaneApp>(rootViewDependencies(*f.locator));
        app->resize(1300, 800);
        app->show();
        app->activateWindow();
        // Without an active window the focus comparisons in the tests would have nothing to
        // compare, as QApplication::focusWidget() returns null then.
        if (!QTest::qWaitForWindowActive(app.get()))
            return false;
        f.signIn();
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
        // The caller must have seen a visible reader, because page is not checked. Sending keys to
        // the focused widget inside the page tests the path of a real key press, including a child
        // that might swallow Escape or Alt+Left.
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
            // The mouse case, and the fallback for any unknown value. Press and release are built
            // by hand and delivered synchronously, so whatever the page does in reply has run when
            // sendEvent returns, apart from work it posts for later.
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

// Looks through every list named "searchHitRows" and returns the first one with an exactly
// matching row, writing its index to row. With no match it returns null and leaves row alone, so a
// caller may poll with it.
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

// The values, not the row labels, are what goBackFromReader compares: the label "mouse back
// button" carries "mouse", which falls to its last branch.
void addWayBackRows()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("arrow") << QStringLiteral("arrow");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    QTest::newRow("Alt+Left") << QStringLiteral("Alt+Left");
    QTest::newRow("mouse back button") << QStringLiteral("mouse");
}

} // namespace

class SearchWayBackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A file opened from the search page lies over it; every way back from the file finds
    // the search as it was: its query, its scope and filters, its scroll and the hit the
    // keyboard is on.
    void backFromAHitFindsTheSearchAsItWas_data() { addWayBackRows(); }
    void backFromAHitFindsTheSearchAsItWas()
    {
        QFETCH(QString, way);
        SearchingApp s;
        QVERIFY(s.start());
        s.frame->selectSidebarEntry(QStringLiteral("search"));
        QPointer<SearchPage> page;
        QVERIFY(waitUntil([&] { return (page = s.app->findChild<SearchPage*>()) && page->isVisible(); }));
        auto* scope = page->findChild<QToolButton*>(QStringLiteral("searchScope"));
        scope->menu()->actions().at(1)->trigger(); // "Tous mes drives"
        page->findChild<QLineEdit*>()->setText(QStringLiteral("contrat"));
        // The first results must be in before the filter is set, and the date chip is then waited
        // for separately, since the state alone does not prove that the widget exists.
        QVERIFY(waitUntil([&] { return page->cubit().is<SearchResults>(); }));
        QVERIFY(waitUntil([&] { return page->findChild<QToolButton*>(QStringLiteral("searchDateChip")) != nullptr; }));
        // The range is found by its visible label, so a changed text or language means that
        // nothing is triggered. The check after the loop requires a start date and so confirms
        // that the filter was taken.
        for (QAction* range : page->findChild<QToolButton*>(QStringLiteral("searchDateChip"))->menu()->actions()) {
            if (range->text() == u"30 derniers jours")
                range->trigger();
        }
        QVERIFY(page->filters().from.has_value());
        // Only visible chips count, so a hidden one of the same name does not disturb the result.
        // Comparing with a list of one text also proves that there is exactly one chip on screen.
        const auto dateChipsShown = [&] {
            QStringList shown;
            for (QToolButton* chip : page->findChildren<QToolButton*>(QStringLiteral("searchDateChip"))) {
                if (chip->isVisible())
                    shown << chip->text();
            }
            return shown;
        };
        QVERIFY(waitUntil([&] { return dateChipsShown() == QStringList { QStringLiteral("30 derniers jours") }; }));
        int row = -1;
        QListView* rows = nullptr;

        // The list and the row are looked up only after the filter has been applied, because new
        // results may bring new rows. Both are set by the same call and belong together.
        QVERIFY(waitUntil([&] {
            return page->cubit().is<SearchResults>() && (rows = hitRowsHolding(*page, QStringLiteral("Contrat signé.pdf"), &row));
        }));
        auto* results = page->findChild<QScrollArea*>(QStringLiteral("searchResults"));
        // The list is brought into view first, then the hit itself, whose centre is mapped from
        // the list to the content widget that ensureVisible measures in.
        results->ensureWidgetVisible(rows, 0, 0);
        const QRect hit = rows->visualRect(rows->model()->index(row, 0));
        results->ensureVisible(rows->mapTo(results->widget(), hit.center()).x(), rows->mapTo(results->widget(), hit.center()).y());
        // Taken after the last scrolling and before the click. It must be above zero, or a page
        // that came back scrolled to the top would pass the later comparison as well.
        const int scrolled = results->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, hit.center());
        QVERIFY(waitUntil([&] { return s.reader() != nullptr; }));

        QPointer<PdfReaderPage> opened = s.reader();
        s.goBackFromReader(way);
        // Gone for good, not only hidden: whatever follows its end has happened.
        QVERIFY(waitUntil([&] { return !opened; }));
        // A page that had been closed and built anew would leave this pointer null, so the same
        // page must have survived, not merely an equal one. It also has to hold before the child
        // widgets found earlier are used again.
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QCOMPARE(page->findChild<QLineEdit*>()->text(), QStringLiteral("contrat"));
        QCOMPARE(page->scope(), SearchScope::global);
        QVERIFY(page->filters().from.has_value());
        QCOMPARE(dateChipsShown(), QStringList { QStringLiteral("30 derniers jours") });
        QCOMPARE(results->verticalScrollBar()->value(), scrolled);
        // Compares addresses: the focus must be on the very list that was clicked, and its current
        // row must be the opened hit.
        QCOMPARE(QApplication::focusWidget(), rows);
        QCOMPARE(rows->currentIndex().row(), row);
    }

    // The same from the panel of the files' header field: back from the file, the panel
    // shows the query's hits again, the keyboard in the field on the hit that was opened.
    void backFromAHitOfTheHeaderPanelFindsThePanelAsItWas_data() { addWayBackRows(); }
    void backFromAHitOfTheHeaderPanelFindsThePanelAsItWas()
    {
        QFETCH(QString, way);
        SearchingApp s;
        QVERIFY(s.start());
        HeaderSearchField* header = nullptr;
        QVERIFY(waitUntil([&] { return (header = s.app->findChild<HeaderSearchField*>()) && header->isVisible(); }));
        QLineEdit* field = header->findChild<AppTextField*>(QStringLiteral("headerSearchField"))->lineEdit();
        field->setFocus(Qt::MouseFocusReason);
        // The letters are typed one by one, so searches for shorter prefixes may be under way. The
        // wait needs both an open panel and results before Down and Return pick the hit.
        QTest::keyClicks(field, QStringLiteral("sign"));
        QVERIFY(waitUntil([&] { return header->isPanelShown() && header->cubit().is<SearchResults>(); }));
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return s.reader() != nullptr; }));

        QPointer<PdfReaderPage> opened = s.reader();
        s.goBackFromReader(way);
        QVERIFY(waitUntil([&] { return !opened; }));
        // The panel may open only after the reader is gone, so it is polled for, while text and
        // focus are compared once it is shown.
        QVERIFY(waitUntil([&] { return header->isPanelShown(); }));
        QCOMPARE(field->text(), QStringLiteral("sign"));
        QCOMPARE(QApplication::focusWidget(), field);
        // Enter opens the hit the keyboard was left on, the one opened before.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return s.reader() != nullptr; }));
    }
};

KORVANE_TEST(SearchWayBackTest)

} // namespace korvane::test

#include "search_way_back_test.moc"
