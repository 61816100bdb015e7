/*
 * Exercises the page that lays drives out as cards with a preview of their root folder, in a
 * window fed by a fake HTTP service. A helper screen builds the repositories and hands the page
 * factories for its state holders and callbacks that record what was opened; the tests then look
 * at widgets, list state, recorded calls and requests received. The usual order is start, register
 * answers, open, then wait until the page settles. Answers come first because the page starts its
 * own listing, and assertions follow a polled wait because requests are asynchronous.
 */
#include "design_system/controls/app_icon_button.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/error_state_view.h"
#include "drives_fixture.h"
#include "error_views/app_error_state_view.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/drives/application/workspace_preview_cubit.h"
#include "features/drives/presentation/drive_card.h"
#include "features/drives/presentation/drive_card_header.h"
#include "features/drives/presentation/preview_chip.h"
#include "features/drives/presentation/workspaces_overview_page.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "l10n/app_l10n.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kDrivesPath = QStringLiteral("/api/v1/drives");
// The named segments match every drive and folder, so one registered answer serves all cards; the
// matched values can be read back from a request's params.
const QString kChildrenPath = QStringLiteral("/api/v1/drives/:driveId/items/:itemId/children");

QJsonObject itemJson(const QString& driveId, const QString& id, const QString& type, const QString& mime = {})
{
    QJsonObject item { { "id", id }, { "driveId", driveId }, { "name", QStringLiteral("Élément ") + id },
        { "type", type }, { "parentId", QStringLiteral("root-") + driveId }, { "size", 10 },
        { "updatedAt", "2026-03-01T10:00:00Z" } };
    if (!mime.isEmpty())
        item.insert("mimeType", mime);
    return item;
}

// A folder of `total` items answered in pages of the size asked.
FakeResponse folderOf(const QString& driveId, int total)
{
    QJsonArray items;
    // The page holds at most six items while the reported total keeps the full count: a total of 9
    // gives i0 to i5 and leaves 3 for the plus chip. The first item is the only folder and the
    // rest are files, which is what the click test relies on.
    for (int i = 0; i < std::min(total, 6); ++i)
        items.append(itemJson(driveId, QStringLiteral("i%1").arg(i), i == 0 ? "FOLDER" : "FILE", "application/pdf"));
    return FakeResponse::page(items, 1, 6, total);
}

} // namespace

// The overview over the real list and preview holders, the real drive and files
// repositories and the loopback fake service, on an offscreen window.
struct OverviewScreen {
    // Members are destroyed from the last to the first, so the window takes the page down before
    // the repositories and client that its holders were built on.
    DrivesFixture drives;
    std::unique_ptr<FilesRemoteDatasource> filesRemote;
    std::unique_ptr<FilesRepositoryImpl> files;
    std::unique_ptr<QWidget> window;
    // Owned by the window as a child widget. It is null until open(), and a test that deletes it
    // must also clear the pointer.
    WorkspacesOverviewPage* page = nullptr;
    QStringList openedDrives;
    QList<DriveItem> openedFiles;
    int backs = 0;

    bool start()
    {
        if (!drives.start())
            return false;
        filesRemote = std::make_unique<FilesRemoteDatasource>(*drives.client);
        files = std::make_unique<FilesRepositoryImpl>(*filesRemote);
        return true;
    }

    void serveDrives(const QJsonArray& list) { drives.service.on("GET", kDrivesPath, FakeResponse::data(list)); }

    // Passing false for shown builds the whole page without showing its window, which imitates a
    // section behind another one. start() must have succeeded first, since the factories
    // dereference the repositories it creates.
    void open(int width, int height = 760, bool canGoBack = false, bool shown = true)
    {
        window = std::make_unique<QWidget>();
        AppL10n::provide(window.get(), QStringLiteral("fr"));
        window->resize(width, height);
        WorkspacesOverviewDependencies deps;
        deps.makeDrivesList = [this] { return std::make_unique<DrivesListCubit>(*drives.repository); };
        deps.makePreview = [this] { return std::make_unique<WorkspacePreviewCubit>(*files); };
        deps.openDrive = [this](const QString& id) { openedDrives.append(id); };
        deps.openFile = [this](const DriveItem& item) { openedFiles.append(item); };
        if (canGoBack)
            deps.goBack = [this] { ++backs; };
        page = new WorkspacesOverviewPage(std::move(deps), window.get());
        // The window has no layout to stretch its child, so the page takes the requested size by
        // hand; the column test depends on this exact width.
        page->resize(window->size());
        if (shown)
            window->show();
    }

    // A failed listing counts as settled too; only the loading state does not.
    bool listSettled() const { return !page->drivesList().is<DrivesListLoading>(); }

    // Waits for the list and for every preview of the cards shown so far.
    bool settle(int expectedCards)
    {
        // expectedCards is a minimum, not an exact count. Cards are read again at each poll
        // because more may have been created since the last one, and every card present must have
        // lost its placeholders, whether its preview loaded or failed.
        return waitUntil([&] {
            if (!listSettled() || page->cards().size() < expectedCards)
                return false;
            for (DriveCard* card : page->cards()) {
                if (card->placeholderCount() > 0)
                    return false;
            }
            return true;
        });
    }

    DriveCard* card(int index) const { return page->cards().value(index); }
    // What the body shows now: the spinner, the error view, the empty state or the grid.
    QWidget* body() const { return page->findChild<QStackedLayout*>("overviewBody")->currentWidget(); }
    int listings() const { return drives.service.requestsTo("GET", kChildrenPath).size(); }
};

namespace {

// No label and an empty label both read as an empty string, which lets a data row expect no
// message by giving an empty one.
QString messageOf(const DriveCard* card)
{
    const auto* message = card->findChild<QLabel*>("previewMessage");
    return message ? message->text() : QString();
}

} // namespace

class WorkspacesOverviewPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<OverviewScreen> s;

private Q_SLOTS:
    void init()
    {
        s = std::make_unique<OverviewScreen>();
        QVERIFY(s->start());
    }
    void cleanup() { s.reset(); }

    void previewShowsRootFolder_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("chips");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("message");
        QTest::newRow("nine items: six and +3") << folderOf("d1", 9) << 6 << "+3"
                                                << "";
        QTest::newRow("exactly six: no plus chip") << folderOf("d1", 6) << 6 << ""
                                                   << "";
        QTest::newRow("empty root") << folderOf("d1", 0) << 0 << ""
                                    << "Espace vide";
        QTest::newRow("listing fails") << FakeResponse::error(500, "boom") << 0 << ""
                                       << "Aperçu indisponible";
    }
    void previewShowsRootFolder()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, chips);
        QFETCH(QString, more);
        QFETCH(QString, message);
        s->serveDrives({ driveJson("d1", "PERSONAL") });
        s->drives.service.on("GET", kChildrenPath, answer);
        s->open(1200);
        QVERIFY(s->settle(1));
        DriveCard* card = s->card(0);
        QCOMPARE(card->itemChips().size(), chips);
        const auto* moreChip = card->findChild<PreviewChip*>("moreChip");
        // A missing chip reads as an empty string, which is what the rows without a plus chip
        // expect; nine items leave 9 - 6 = 3, hence +3.
        QCOMPARE(moreChip ? moreChip->label() : QString(), more);
        QCOMPARE(messageOf(card), message);
        QCOMPARE(card->placeholderCount(), 0);

        const QList<RecordedRequest> listings = s->drives.service.requestsTo("GET", kChildrenPath);
        QCOMPARE(listings.size(), 1);
        QCOMPARE(listings.first().params.value("itemId"), QStringLiteral("root-d1"));
        QCOMPARE(listings.first().queryItem("size"), QStringLiteral("6"));
    }

    void driveWithoutRootHasNoPreviewRequest()
    {
        QJsonObject drive = driveJson("o1", "ORGANIZATION");
        // Without a root id there is no folder to list, so the card must go straight to its
        // unavailable message. No children answer is registered, and the count below shows that
        // none was asked for.
        drive.remove("rootItemId");
        s->serveDrives({ drive });
        s->open(1200);
        QVERIFY(s->settle(1));
        QCOMPARE(messageOf(s->card(0)), QStringLiteral("Aperçu indisponible"));
        QCOMPARE(s->listings(), 0);
    }

    void placeholdersWhileLoading()
    {
        s->serveDrives({ driveJson("d1", "PERSONAL") });
        s->drives.service.on("GET", kChildrenPath, folderOf("d1", 2).holdAfter(0));
        s->open(1200);
        // Once the service holds the request, its answer cannot arrive until it is released, so
        // the loading look stays put while it is checked.
        QVERIFY(waitUntil([&] { return s->drives.service.heldCount() == 1; }));
        QCOMPARE(s->card(0)->placeholderCount(), 4);
        s->drives.service.releaseHeld();
        QVERIFY(s->settle(1));
        QCOMPARE(s->card(0)->itemChips().size(), 2);
    }

    void columnsFollowAvailableWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide") << 1200 << 2;
        // The two-column limit is inclusive: 900 still gives two, while 899 falls back to one.
        QTest::newRow("exactly 900") << 900 << 2;
        QTest::newRow("narrow") << 899 << 1;
    }
    void columnsFollowAvailableWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        s->serveDrives({ driveJson("p1", "PERSONAL"), driveJson("o1", "ORGANIZATION") });
        s->drives.service.on("GET", kChildrenPath, folderOf("x", 1));
        s->open(width, 900);
        QVERIFY(s->settle(2));
        QCOMPARE(s->page->columnCount(), columns);
        // A card's geometry is relative to its parent, so the parent's position is added before
        // the two cards are compared.
        const QRect first = s->card(0)->geometry().translated(s->card(0)->parentWidget()->pos());
        const QRect second = s->card(1)->geometry().translated(s->card(1)->parentWidget()->pos());
        QCOMPARE(first.height(), DriveCard::kHeight);
        if (columns == 2) {
            QCOMPARE(second.top(), first.top());
            // QRect::right() is the last pixel inside, hence the extra - 1: a card from 0 to 99
            // and a neighbour at 110 are 110 - 99 - 1 = 10 pixels apart. The stacked case does the
            // same with bottom().
            QCOMPARE(second.left() - first.right() - 1, WorkspacesOverviewPage::kGridSpacing);
        } else {
            QCOMPARE(second.left(), first.left());
            QCOMPARE(second.top() - first.bottom() - 1, WorkspacesOverviewPage::kGridSpacing);
        }
    }

    // Folder chips and the plus chip open the drive itself (its root), file chips open
    // the file, and so do the header and its menu entry.
    void cardActions()
    {
        s->serveDrives({ driveJson("o1", "ORGANIZATION") });
        // Eight items give chips i0 to i5, where i0 is the folder, plus a chip for the other two.
        s->drives.service.on("GET", kChildrenPath, folderOf("o1", 8));
        s->open(1200);
        QVERIFY(s->settle(1));
        DriveCard* card = s->card(0);
        auto* header = card->findChild<DriveCardHeader*>("driveCardHeader");
        auto* menuButton = header->findChild<AppIconButton*>("driveMenuButton");
        QCOMPARE(header->glyph(), AppIconGlyph::Workspaces);
        QCOMPARE(header->name(), QStringLiteral("Drive o1"));
        QCOMPARE(menuButton->glyph(), AppIconGlyph::MoreVertical);

        PreviewChip* folder = card->itemChips().at(0);
        QCOMPARE(folder->glyph(), std::optional<AppIconGlyph>(AppIconGlyph::Folder));
        QTest::mouseClick(folder, Qt::LeftButton);
        QCOMPARE(s->openedDrives, QStringList { "o1" });
        QVERIFY(s->openedFiles.isEmpty());

        QTest::mouseClick(card->itemChips().at(1), Qt::LeftButton);
        QCOMPARE(s->openedFiles.size(), 1);
        QCOMPARE(s->openedFiles.first().id, QStringLiteral("i1"));

        QTest::mouseClick(card->findChild<PreviewChip*>("moreChip"), Qt::LeftButton);
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(30, 20));
        QCOMPARE(menuButton->toolTip(), QStringLiteral("Actions de l'espace"));
        QAction* entry = header->findChild<QMenu*>("driveMenu")->actions().value(0);
        QCOMPARE(entry->text(), QStringLiteral("Ouvrir l'espace"));
        entry->trigger();
        // Four openings of the same drive, in order: folder chip, plus chip, header, menu entry.
        // The file chip added none of them.
        QCOMPARE(s->openedDrives, (QStringList { "o1", "o1", "o1", "o1" }));
        QCOMPARE(s->openedFiles.size(), 1);
    }

    void listErrorRetries()
    {
        // Answers are handed out in order, so the first listing fails and the one after the retry
        // succeeds.
        s->drives.service.onSequence("GET", kDrivesPath,
            { FakeResponse::error(503, "indisponible"),
                FakeResponse::data(QJsonArray { driveJson("p1", "PERSONAL") }) });
        s->drives.service.on("GET", kChildrenPath, folderOf("p1", 1));
        s->open(1200);
        QVERIFY(waitUntil([&] { return s->page->drivesList().is<DrivesListError>(); }));
        auto* error = qobject_cast<AppErrorStateView*>(s->body());
        QVERIFY(error);
        auto* retry = error->findChild<QPushButton*>();
        QVERIFY(retry->isVisible());
        retry->click();
        QVERIFY(s->settle(1));
        // Exactly two: the failed listing is not repeated until the button is pressed.
        QCOMPARE(s->drives.service.requestsTo("GET", kDrivesPath).size(), 2);
        QCOMPARE(s->card(0)->drive().id, QStringLiteral("p1"));
    }

    void emptyListShowsEmptyState()
    {
        s->serveDrives({});
        s->open(1200, 760, true);
        QVERIFY(waitUntil([&] { return s->page->drivesList().is<DrivesListLoaded>(); }));
        auto* empty = qobject_cast<EmptyState*>(s->body());
        QVERIFY(empty);
        QCOMPARE(empty->glyph(), AppIconGlyph::Workspaces);
        QCOMPARE(empty->findChild<QLabel*>("emptyTitle")->text(), QStringLiteral("Aucun espace de travail"));
        QCOMPARE(empty->findChild<QLabel*>("emptySubtitle")->text(),
            QStringLiteral("Vos espaces personnels et partagés apparaîtront ici."));
        auto* back = s->page->findChild<AppIconButton*>("backButton");
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(s->backs, 1);
    }

    // Only cards near the visible part exist, each with its own preview request; the
    // others appear, and load, when the grid scrolls to them.
    void cardsAppearAsTheyComeIntoView()
    {
        // At 800 pixels the grid has one column, so twelve cards run well past a window 600 high.
        QJsonArray list;
        for (int i = 0; i < 12; ++i)
            list.append(driveJson(QStringLiteral("d%1").arg(i), "ORGANIZATION"));
        s->serveDrives(list);
        s->drives.service.on("GET", kChildrenPath, folderOf("x", 1));
        s->open(800, 600, true);
        QVERIFY(waitUntil([&] { return !s->page->cards().isEmpty(); }));
        QVERIFY(s->settle(1));
        const int firstCards = int(s->page->cards().size());
        QVERIFY2(firstCards < 12, qPrintable(QString::number(firstCards)));
        QCOMPARE(s->listings(), firstCards);

        auto* scroll = qobject_cast<QScrollArea*>(s->body());
        QVERIFY(scroll);
        // Jumping to the end in one step means the cards in between never come into view, so they
        // must stay uncreated.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(waitUntil([&] { return s->page->cards().last()->drive().id == QStringLiteral("d11"); }));
        const int afterScroll = int(s->page->cards().size());
        QVERIFY2(afterScroll < 12, qPrintable(QString::number(afterScroll))); // the middle was skipped
        QVERIFY(s->settle(afterScroll));
        QCOMPARE(s->listings(), afterScroll);
    }

    // A list that arrives while the screen is hidden (another section in front) gets
    // its cards, and their previews, once the screen shows.
    void hiddenScreenCreatesCardsWhenShown()
    {
        s->serveDrives({ driveJson("p1", "PERSONAL") });
        s->drives.service.on("GET", kChildrenPath, folderOf("p1", 2));
        s->open(1200, 760, false, false);
        QVERIFY(waitUntil([&] { return s->page->drivesList().is<DrivesListLoaded>(); }));
        QCOMPARE(s->page->cards().size(), 0);
        QCOMPARE(s->listings(), 0);
        s->window->show();
        QVERIFY(s->settle(1));
        QCOMPARE(s->card(0)->itemChips().size(), 2);
    }

    // The screen can go while the list and the previews are still on their way: the
    // holders are closed and the late answers reach nobody.
    void closingWhileLoadingPublishesNothing()
    {
        s->serveDrives({ driveJson("p1", "PERSONAL") });
        s->drives.service.on("GET", kChildrenPath, folderOf("p1", 3).holdAfter(0));
        s->open(1200);
        QVERIFY(waitUntil([&] { return s->drives.service.heldCount() == 1; }));
        // Deleting a child removes it from its parent, so the window does not delete the page
        // again later. The pointer is cleared because nothing may use it afterwards.
        delete s->page;
        s->page = nullptr;
        // The held answer is let go only after the page is gone; a count of one proves the request
        // was really pending.
        QCOMPARE(s->drives.service.releaseHeld(), 1);
        // Gives the late answer time to arrive; a publish to a dead card would fault here.
        s->drives.service.on("GET", QStringLiteral("/ping"), FakeResponse::noContent());
        // A full round trip through the same client keeps the event loop running past the released
        // answer.
        runTask(s->drives.client->get(QStringLiteral("/ping")));
    }
};

KORVANE_TEST(WorkspacesOverviewPageTest)
#include "workspaces_overview_page_test.moc"
