#include "drives/drives_fixture.h"
#include "features/search/presentation/search_page.h"
#include "search_fixture.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

namespace korvane::test {

// The search page on real widgets over the real holder and data source, against the
// loopback fake; the debounce is fired by hand.
class SearchPageTest : public QObject {
    Q_OBJECT

    struct PageFixture {
        SearchFixture search;
        DrivesFixture drives;
        ManualDebounce* debounce = nullptr;
        QList<DriveItem> openedFiles;
        QList<DriveItem> openedFolders;
        std::unique_ptr<SearchPage> page;

        bool start()
        {
            if (!search.started || !drives.start())
                return false;
            drives.service.on("GET", "/api/v1/drives/d1", FakeResponse::data(driveJson("d1", "PERSONAL")));
            runTask(drives.cubit->select(QStringLiteral("d1")));
            page = std::make_unique<SearchPage>(SearchPageDependencies {
                .activeDrive = *drives.cubit,
                .makeSearch = [this] {
                    auto timer = std::make_unique<ManualDebounce>();
                    debounce = timer.get();
                    return std::make_unique<SearchCubit>(*search.remote, search.deletions, std::move(timer));
                },
                .clock = search.clock,
                .openFile = [this](QWidget*, const DriveItem& item) { openedFiles.append(item); },
                .openFolder = [this](const DriveItem& item) { openedFolders.append(item); },
            });
            page->resize(900, 700);
            page->show();
            return true;
        }
        void type(const QString& text)
        {
            page->findChild<QLineEdit*>()->setText(text);
            debounce->fire();
        }
        bool answered(int count) { return waitUntil([&] { return search.remote->answered == count; }); }
        void chooseScope(int index) { page->findChild<QToolButton*>("searchScope")->menu()->actions().at(index)->trigger(); }
        QToolButton* chipNamed(const QString& text) const
        {
            for (QToolButton* chip : page->findChildren<QToolButton*>()) {
                if (chip->text() == text && chip->isVisibleTo(page.get()))
                    return chip;
            }
            return nullptr;
        }
        QStringList headers() const
        {
            QStringList texts;
            for (QLabel* label : page->findChildren<QLabel*>("searchGroupHeader"))
                texts << label->text();
            return texts;
        }
    };

    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

private Q_SLOTS:
    void scopeShowsTheFiltersAndSearchesAgain()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.search.answerWithQuery();
        f.type(QStringLiteral("ab"));
        QVERIFY(f.answered(1));
        QCOMPARE(f.search.service.lastRequest().path, QStringLiteral("/api/v1/drives/d1/search"));
        QVERIFY(!f.page->findChild<QWidget*>("searchFilters")->isVisible());

        f.chooseScope(1);
        QVERIFY(f.page->findChild<QWidget*>("searchFilters")->isVisible());
        f.debounce->fire();
        QVERIFY(f.answered(2));
        QCOMPARE(f.search.service.lastRequest().path, QStringLiteral("/api/v1/search"));

        QVERIFY(waitUntil([&] { return f.chipNamed("Images"); }));
        f.chipNamed("Images")->click();
        f.debounce->fire();
        QVERIFY(f.answered(3));
        QCOMPARE(f.search.service.lastRequest().queryItem("type"), QStringLiteral("image/"));

        // Back to the open drive: the row goes, the filters stay for the next global search.
        f.chooseScope(0);
        QVERIFY(!f.page->findChild<QWidget*>("searchFilters")->isVisible());
        f.chooseScope(1);
        f.debounce->fire();
        QVERIFY(f.answered(4));
        QCOMPARE(f.search.service.lastRequest().queryItem("type"), QStringLiteral("image/"));
    }

    void globalHitsAreGroupedAndOpen()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.search.service.on("GET", "/api/v1/search",
            FakeResponse::data(QJsonArray { searchItem("photo.png", "FILE", "image/png"), searchItem("Projets", "FOLDER", {}),
                searchItem("b.jpg", "FILE", "image/jpeg") }));
        f.chooseScope(1);
        f.type(QStringLiteral("pro"));
        QVERIFY(f.answered(1));
        QVERIFY(waitUntil([&] { return !f.headers().isEmpty(); }));
        QCOMPARE(f.headers(), QStringList({ "Dossiers (1)", "Images (2)" }));
        const QList<QWidget*> rows = f.page->findChildren<QWidget*>("searchHit");
        QCOMPARE(rows.size(), 3);
        click(rows.at(0));
        click(rows.at(1));
        QCOMPARE(f.openedFolders.size(), 1);
        QCOMPARE(f.openedFolders.first().id, QStringLiteral("Projets"));
        QCOMPARE(f.openedFiles.size(), 1);
        QCOMPARE(f.openedFiles.first().id, QStringLiteral("photo.png"));
    }

    void noHitNamesTheQuery()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.search.service.on("GET", "/api/v1/drives/:d/search", FakeResponse::data(QJsonArray {}));
        f.type(QStringLiteral("<b>zz</b>"));
        QVERIFY(f.answered(1));
        QStringList texts;
        for (QLabel* label : f.page->findChild<QWidget*>("searchNoResult")->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains(QStringLiteral("pour \"<b>zz</b>\"")), qPrintable(texts.join('|')));
        for (QLabel* label : f.page->findChild<QWidget*>("searchNoResult")->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }
};

KORVANE_TEST(SearchPageTest)

} // namespace korvane::test

#include "search_page_test.moc"
