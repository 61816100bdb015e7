#include "core/common/file_name_bytes.h"
#include "drives/drives_fixture.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/navigation/back_keys.h"
#include "features/drives/domain/drive.h"
#include "features/search/data/search_history_store.h"
#include "features/search/presentation/header_search_field.h"
#include "files/browser_fixture.h"
#include "platform_adapter/in_memory_preferences.h"
#include "search_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace korvane::test {

// The browser header's search field on real widgets in a window, over the real holder,
// data source and history store, against the loopback fake; the debounce is fired by hand.
class HeaderSearchFieldTest : public QObject {
    Q_OBJECT

    struct FieldFixture {
        SearchFixture search;
        DrivesFixture drives;
        BrowserFixture browser;
        InMemoryPreferences preferences;
        SearchHistoryStore history { preferences };
        ManualDebounce* debounce = nullptr;
        QList<DriveItem> openedFiles;
        QStringList openedPages;
        QWidget window;
        QPushButton* outside = nullptr;
        HeaderSearchField* field = nullptr;

        bool start(int width = 1000)
        {
            if (!search.started || !drives.start() || !browser.start())
                return false;
            drives.service.on("GET", "/api/v1/drives/d1", FakeResponse::data(driveJson("d1", "PERSONAL")));
            runTask(drives.cubit->select(QStringLiteral("d1")));
            auto* column = new QVBoxLayout(&window);
            field = new HeaderSearchField(HeaderSearchFieldDependencies {
                .activeDrive = *drives.cubit,
                .browser = *browser.bloc,
                .history = history,
                .makeSearch = [this] {
                    auto timer = std::make_unique<ManualDebounce>();
                    debounce = timer.get();
                    return std::make_unique<SearchCubit>(*search.remote, search.deletions, std::move(timer));
                },
                .clock = search.clock,
                .openFile = [this](QWidget*, const DriveItem& item) { openedFiles.append(item); },
                .openSearchPage = [this](QWidget*, const QString& query) { openedPages.append(query); },
            }, &window);
            column->addWidget(field);
            outside = new QPushButton(QStringLiteral("ailleurs"), &window);
            column->addWidget(outside);
            column->addStretch(1);
            window.resize(width, 600);
            // The field would take the first focus; a user's press gives it the focus.
            outside->setFocus();
            window.show();
            QApplication::setActiveWindow(&window);
            return QTest::qWaitForWindowActive(&window);
        }
        // Ten hits named after the query, the first a folder of another drive.
        void answerTenHits()
        {
            const FakeService::Handler answer = [](const RecordedRequest& r) {
                QJsonArray hits;
                for (int i = 0; i < 10; ++i)
                    hits.append(searchItem(r.queryItem("q") + QString::number(i)));
                return FakeResponse::data(hits);
            };
            search.service.on("GET", "/api/v1/drives/:d/search", answer);
        }
        QLineEdit* edit() const { return field->findChild<AppTextField*>("headerSearchField")->lineEdit(); }
        QWidget* panel() const { return window.findChild<QWidget*>("headerSearchPanel"); }
        void focus()
        {
            edit()->setFocus(Qt::MouseFocusReason);
        }
        void type(const QString& text)
        {
            focus();
            QTest::keyClicks(edit(), text);
        }
        QList<QWidget*> visibleRows(const char* name) const
        {
            QList<QWidget*> rows;
            if (!panel())
                return rows;
            for (QWidget* row : panel()->findChildren<QWidget*>(name)) {
                if (row->isVisibleTo(panel()))
                    rows.append(row);
            }
            return rows;
        }
        QStringList historyShown() const
        {
            QStringList entries;
            for (QWidget* row : visibleRows("headerSearchHistoryRow"))
                entries << row->property("entry").toString();
            return entries;
        }
        QStringList hitsShown() const
        {
            QStringList ids;
            for (QWidget* row : visibleRows("searchHit"))
                ids << row->property("itemId").toString();
            return ids;
        }
        QPushButton* seeAll() const { return panel()->findChild<QPushButton*>("headerSearchSeeAll"); }
    };

    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

private Q_SLOTS:
    // Focus opens the panel on the recent queries; Escape closes it and gives the focus up.
    void historyOnFocusUntilEscape_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("no recent search") << QStringList {};
        QTest::newRow("two recent searches") << QStringList { "rapport", "Budget" };
    }
    void historyOnFocusUntilEscape()
    {
        QFETCH(QStringList, stored);
        FieldFixture f;
        f.preferences.setStringList(QStringLiteral("search_history_v1"), stored);
        QVERIFY(f.start());
        QVERIFY(!f.panel() || !f.panel()->isVisible());
        f.focus();
        QVERIFY(f.field->isPanelShown());
        QTRY_COMPARE(f.historyShown(), stored);
        QTRY_COMPARE(f.visibleRows("headerSearchNoHistory").size(), stored.isEmpty() ? 1 : 0);
        // The page's own Escape (clearing a selection) does not take the key from the panel.
        int pageEscapes = 0;
        auto* pageEscape = new QShortcut(QKeySequence(Qt::Key_Escape), &f.window);
        connect(pageEscape, &QShortcut::activated, [&pageEscapes] { ++pageEscapes; });
        QTest::keyClick(f.edit(), Qt::Key_Escape);
        QVERIFY(!f.field->isPanelShown());
        QCOMPARE(pageEscapes, 0);
        QVERIFY(!f.edit()->hasFocus());

        // Where the window watches for its ways back, Escape on a typed query still only
        // closes the panel: the query stays and nothing goes back.
        int backs = 0;
        BackKeys::attach(&f.window, [&backs] {
            ++backs;
            return true;
        });
        f.focus();
        f.type(QStringLiteral("r"));
        QVERIFY(f.field->isPanelShown());
        QTest::keyClick(f.edit(), Qt::Key_Escape);
        QVERIFY(!f.field->isPanelShown());
        QCOMPARE(f.edit()->text(), QStringLiteral("r"));
        QCOMPARE(backs, 0);
    }

    // One letter keeps the history; two search after the pause, show eight hits and the
    // way to the search page, which gets the trimmed query and records it.
    void typingShowsTheFirstHitsAndTheWayToAll()
    {
        FieldFixture f;
        f.preferences.setStringList(QStringLiteral("search_history_v1"), { "ancien" });
        QVERIFY(f.start());
        f.answerTenHits();
        f.type(QStringLiteral(" a"));
        QVERIFY(!f.debounce->pending());
        QTRY_COMPARE(f.historyShown(), QStringList { "ancien" });
        f.type(QStringLiteral("b "));
        QVERIFY(f.debounce->pending());
        f.debounce->fire();
        QTRY_COMPARE(f.visibleRows("headerSearchLoading").size(), 1);
        QVERIFY(waitUntil([&] { return f.hitsShown().size() == HeaderSearchField::kShownHits; }));
        QCOMPARE(f.hitsShown().first(), QStringLiteral(" ab 0"));
        QVERIFY(f.historyShown().isEmpty());
        click(f.seeAll());
        QCOMPARE(f.openedPages, QStringList { "ab" });
        QCOMPARE(f.history.entries(), (QStringList { "ab", "ancien" }));
        QVERIFY(!f.field->isPanelShown());
    }

    // Enter records what is typed and opens nothing.
    void enterRecordsTheQuery()
    {
        FieldFixture f;
        QVERIFY(f.start());
        f.answerTenHits();
        f.type(QStringLiteral("rapport"));
        QTest::keyClick(f.edit(), Qt::Key_Return);
        QCOMPARE(f.history.entries(), QStringList { "rapport" });
        QVERIFY(f.openedFiles.isEmpty());
        QVERIFY(f.openedPages.isEmpty());
        QVERIFY(f.field->isPanelShown());
    }

    // The answer for "ab" arrives after the field went back to "a": the panel keeps the
    // history and never shows those hits.
    void staleAnswerIsDropped()
    {
        FieldFixture f;
        f.preferences.setStringList(QStringLiteral("search_history_v1"), { "ancien" });
        QVERIFY(f.start());
        f.search.service.on("GET", "/api/v1/drives/:d/search",
            FakeResponse::data(QJsonArray { searchItem("late") }).holdAfter(0));
        f.type(QStringLiteral("ab"));
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return f.search.service.heldCount() == 1; }));
        QTest::keyClick(f.edit(), Qt::Key_Backspace);
        QTRY_COMPARE(f.historyShown(), QStringList { "ancien" });
        f.search.service.releaseHeld();
        QVERIFY(waitUntil([&] { return f.search.remote->answered == 1; }));
        QCoreApplication::processEvents();
        QVERIFY(f.field->cubit().is<SearchIdle>());
        QVERIFY(f.hitsShown().isEmpty());
        QTRY_COMPARE(f.historyShown(), QStringList { "ancien" });
    }

    // A file hit, clicked or chosen with the arrows, opens through the browser's open
    // path; the query is recorded and the panel closes.
    void openingAFileHit_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("click") << false;
        QTest::newRow("arrows and Enter") << true;
    }
    void openingAFileHit()
    {
        QFETCH(bool, byKeys);
        FieldFixture f;
        QVERIFY(f.start());
        f.answerTenHits();
        f.type(QStringLiteral("plan"));
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return !f.hitsShown().isEmpty(); }));
        if (byKeys) {
            // Up from nothing wraps to "Voir tous les résultats"; two downs reach the second hit.
            QTest::keyClick(f.edit(), Qt::Key_Up);
            QTest::keyClick(f.edit(), Qt::Key_Down);
            QTest::keyClick(f.edit(), Qt::Key_Down);
            QTest::keyClick(f.edit(), Qt::Key_Return);
        } else {
            click(f.visibleRows("searchHit").at(1));
        }
        QCOMPARE(f.openedFiles.size(), 1);
        QCOMPARE(f.openedFiles.first().id, QStringLiteral("plan1"));
        QCOMPARE(f.history.entries(), QStringList { "plan" });
        QVERIFY(!f.field->isPanelShown());
    }

    // A folder of another drive opens in the browser only once the switch to its drive has
    // completed: nothing reaches the browser while the drive's answer is held.
    void folderOfAnotherDriveOpensAfterTheSwitch()
    {
        FieldFixture f;
        QVERIFY(f.start());
        QJsonObject folder = searchItem(QStringLiteral("f2"), QStringLiteral("FOLDER"), QString());
        folder.insert("driveId", "d2");
        f.search.service.on("GET", "/api/v1/drives/:d/search", FakeResponse::data(QJsonArray { folder }));
        f.drives.service.on(
            "GET", "/api/v1/drives/d2", FakeResponse::data(driveJson("d2", "PERSONAL")).holdAfter(0));
        f.type(QStringLiteral("f2"));
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return f.hitsShown() == QStringList { "f2" }; }));
        QSignalSpy browserChanges(f.browser.bloc.get(), &StateHolderBase::stateChanged);
        click(f.visibleRows("searchHit").first());
        QVERIFY(!f.field->isPanelShown());
        QVERIFY(waitUntil([&] { return f.drives.service.heldCount() == 1; }));
        QCoreApplication::processEvents();
        QVERIFY(browserChanges.isEmpty());
        QVERIFY(f.browser.service.requests().isEmpty());
        f.drives.service.releaseHeld();
        QVERIFY(waitUntil([&] { return !f.browser.service.requests().isEmpty(); }));
        QVERIFY(f.drives.cubit->is<ActiveDriveLoaded>());
        QCOMPARE(f.drives.cubit->as<ActiveDriveLoaded>()->drive.id, QStringLiteral("d2"));
        QVERIFY(f.browser.service.requests().first().path.contains(QStringLiteral("d2")));
        QVERIFY(f.openedFiles.isEmpty());
    }

    // A history entry searches again and moves to the top; its cross forgets it; a press
    // outside the field and the panel closes the panel.
    void historyRowsAndOutsidePress()
    {
        FieldFixture f;
        f.preferences.setStringList(QStringLiteral("search_history_v1"), { "alpha", "beta", "gamma" });
        QVERIFY(f.start());
        f.answerTenHits();
        f.focus();
        QWidget* gamma = f.visibleRows("headerSearchHistoryRow").at(2);
        click(gamma->findChild<QWidget*>("headerSearchHistoryRemove"));
        QCOMPARE(f.history.entries(), (QStringList { "alpha", "beta" }));
        QTRY_COMPARE(f.historyShown(), (QStringList { "alpha", "beta" }));
        // The panel shrank to the rows it now holds, none of them cut off.
        for (QWidget* row : f.visibleRows("headerSearchHistoryRow"))
            QVERIFY(f.panel()->rect().contains(row->mapTo(f.panel(), row->rect().bottomRight())));
        click(f.visibleRows("headerSearchHistoryRow").at(1));
        QCOMPARE(f.edit()->text(), QStringLiteral("beta"));
        QCOMPARE(f.history.entries(), (QStringList { "beta", "alpha" }));
        QVERIFY(f.debounce->pending());
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return !f.hitsShown().isEmpty(); }));
        QTest::mouseClick(f.outside, Qt::LeftButton);
        QVERIFY(!f.field->isPanelShown());
    }

    // The keyboard leaving the field for the page closes the panel, which would otherwise
    // hide the rows the keys go on to; the query stays.
    void keysLeavingTheFieldCloseThePanel_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }
    void keysLeavingTheFieldCloseThePanel()
    {
        QFETCH(bool, backwards);
        FieldFixture f;
        QVERIFY(f.start());
        f.answerTenHits();
        f.type(QStringLiteral("ab"));
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return !f.hitsShown().isEmpty(); }));
        // Past the field's own clear button, when Tab stops on it.
        for (int press = 0; press < 3 && f.field->isAncestorOf(QApplication::focusWidget()); ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), f.outside);
        QVERIFY(!f.field->isPanelShown());
        QCOMPARE(f.edit()->text(), QStringLiteral("ab"));
    }

    // A query of ten thousand characters without a blank, typed or pasted, leaves the
    // panel and its history row within the window, and the window its size; the notice
    // that names the query cuts it with "…" inside the quotes, the tooltip holding it.
    void aLongQueryStaysWithinTheWindow()
    {
        FieldFixture f;
        const QString query = QString(10'000, QLatin1Char('x'));
        f.preferences.setStringList(QStringLiteral("search_history_v1"), { query });
        QVERIFY(f.start());
        f.focus();
        QTRY_COMPARE(f.historyShown(), QStringList { query });
        const auto withinWindow = [&f](QWidget* widget) {
            const QRect shown(widget->mapTo(&f.window, QPoint(0, 0)), widget->size());
            return f.window.rect().contains(shown);
        };
        QVERIFY(withinWindow(f.panel()));
        QVERIFY(withinWindow(f.visibleRows("headerSearchHistoryRow").first()));
        f.search.service.on("GET", "/api/v1/drives/:d/search", FakeResponse::data(QJsonArray {}));
        f.edit()->setText(query);
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return f.visibleRows("headerSearchNoResult").size() == 1; }));
        QVERIFY(withinWindow(f.panel()));
        QCOMPARE(f.window.size(), QSize(1000, 600));
        auto* notice = f.visibleRows("headerSearchNoResult").first()->findChild<QLabel*>("headerSearchNoticeText");
        QVERIFY(withinWindow(notice));
        QVERIFY(waitUntil([&] {
            return notice->fontMetrics().horizontalAdvance(notice->text()) <= notice->contentsRect().width();
        }));
        QVERIFY2(notice->text().startsWith(QStringLiteral("Aucun résultat pour « x")), qPrintable(notice->text()));
        QVERIFY2(notice->text().endsWith(QStringLiteral("x… »")), qPrintable(notice->text()));
        QCOMPARE(notice->toolTip().remove(QChar(0x200B)), displayName(query));
    }

    // Hit names read as they are, on one line, cut with "…" at the panel's width.
    void hitNamesReadAsTheyAre()
    {
        FieldFixture f;
        QVERIFY(f.start());
        const QString overridden = QStringLiteral("photo\u202Egpj.exe");
        const QString longName = QString(400, QLatin1Char('y')) + QStringLiteral(".txt");
        QJsonObject first = searchItem(QStringLiteral("h1"));
        first.insert("name", overridden);
        QJsonObject second = searchItem(QStringLiteral("h2"));
        second.insert("name", longName);
        QJsonObject third = searchItem(QStringLiteral("h3"));
        third.insert("name", QStringLiteral("deux\nlignes.txt"));
        f.search.service.on("GET", "/api/v1/drives/:d/search", FakeResponse::data(QJsonArray { first, second, third }));
        f.type(QStringLiteral("ph"));
        f.debounce->fire();
        QVERIFY(waitUntil([&] { return f.hitsShown() == QStringList { "h1", "h2", "h3" }; }));
        QStringList shown;
        for (QWidget* row : f.visibleRows("searchHit")) {
            auto* name = row->findChild<QLabel*>("searchHitName");
            QVERIFY(waitUntil(
                [&] { return name->fontMetrics().horizontalAdvance(name->text()) <= name->contentsRect().width(); }));
            shown << name->text();
        }
        QCOMPARE(shown.at(0), QStringLiteral("photogpj.exe"));
        QVERIFY(shown.at(1).startsWith(QStringLiteral("yyy")) && shown.at(1).endsWith(QChar(0x2026)));
        QCOMPARE(shown.at(2), QStringLiteral("deux lignes.txt"));
    }

    // Below 720 pixels the look-alike stands in for the field and opens an empty search page.
    void narrowWindowOpensTheSearchPage()
    {
        FieldFixture f;
        QVERIFY(f.start(600));
        auto* affordance = f.field->findChild<QPushButton*>("headerSearchAffordance");
        QVERIFY(affordance->isVisible());
        QVERIFY(!f.edit()->isVisible());
        click(affordance);
        QCOMPARE(f.openedPages, QStringList { QString() });
        f.window.resize(1000, 600);
        QVERIFY(waitUntil([&] { return f.edit()->isVisible(); }));
    }
};

KORVANE_TEST(HeaderSearchFieldTest)

} // namespace korvane::test

#include "header_search_field_test.moc"
