#include "core/common/file_name_bytes.h"
#include "core/utils/format_bytes.h"
#include "design_system/controls/detail_panel.h"
#include "features/files/application/details_panel_rules.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/presentation/details_panel.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/files_details_dock.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "features/sharing/presentation/item_shares_tab.h"
#include "page_fixture.h"
#include "support/fake_shares.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTabBar>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

DetailsDialog* openDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<DetailsDialog*>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QString labelText(QWidget* within, const QString& name)
{
    auto* label = within ? within->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QString();
}

bool showsLabel(QWidget* within, const QString& text)
{
    for (QLabel* label : within->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == text)
            return true;
    }
    return false;
}

// The share dialog as the page sees it: someone shares the item with Ana meanwhile, and
// the dialog answers whether it changed the sharing itself.
QCoro::Task<bool> shareWhileTheDialogIsOpen(FakeShares* shares, DriveItem item, bool changed)
{
    shares->addShare(item.id,
        QJsonObject { { "id", "s1" }, { "itemId", item.id }, { "principalType", "USER" }, { "principalId", "u2" },
            { "name", "Ana" }, { "permission", "READ" } });
    co_return changed;
}

} // namespace

class DetailsDockTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PageFixture> f;

    bool openPage(int width)
    {
        f->showPage(width, 800);
        f->selectDrive();
        return waitUntil([&] { return f->files->loaded() && f->shownNames().size() > 5; });
    }

    DriveItem shown(const QString& name) const
    {
        for (const DriveItem& item : f->files->loaded()->items) {
            if (item.name == name)
                return item;
        }
        return {};
    }

    FilesDetailsDock* dock() const { return f->page->findChild<FilesDetailsDock*>(); }
    QAbstractButton* detailsButton() const
    {
        return f->page->findChild<QAbstractButton*>(QStringLiteral("detailsToggleButton"));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PageFixture>();
        QVERIFY(f->start());
    }

    void cleanup()
    {
        while (DetailsDialog* dialog = openDialog())
            dialog->close();
        f.reset();
    }

    // From 1200 px of window the details open in the dock beside the listing, showing the
    // item as the only selected one; the dock shows once the page itself is 1200 px wide,
    // staying open meanwhile. A narrower window opens them in the dialog and has no
    // details button.
    void detailsOpenByTheWindowWidthAndDockWhereThePageHasRoom_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("page 1400") << 1400 << 1400 << "docked";
        QTest::newRow("page 1200") << 1200 << 1200 << "docked";
        QTest::newRow("window 1440, page 1199") << 1440 << 1199 << "open, waiting for room";
        QTest::newRow("window 1200, page 1199") << 1200 << 1199 << "open, waiting for room";
        QTest::newRow("window 1199") << 1199 << 1199 << "dialog";
    }
    void detailsOpenByTheWindowWidthAndDockWhereThePageHasRoom()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, pageWidth);
        QFETCH(QString, outcome);
        if (windowWidth == pageWidth)
            f->showPage(pageWidth, 800);
        else
            f->showPageInWindow(windowWidth, pageWidth);
        f->selectDrive();
        QVERIFY(waitUntil([&] { return f->files->loaded() && f->shownNames().size() > 5; }));
        const bool buttonShown = windowWidth >= 1200;
        QCOMPARE(detailsButton()->isVisibleTo(f->page.get()), buttonShown);
        f->page->selection().toggle(shown(QStringLiteral("Teaser.mp4")));
        const DriveItem photo = shown(QStringLiteral("Plage.jpg"));
        f->page->actions().onItemAction(photo, ItemAction::showActivity);
        if (outcome == QLatin1String("dialog")) {
            DetailsDialog* dialog = openDialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->panel()->currentTab(), 3);
            QCOMPARE(labelText(dialog->panel(), QStringLiteral("detailsTitle")), photo.name);
            QVERIFY(!dock()->isVisible());
            return;
        }
        QVERIFY(openDialog() == nullptr);
        QCOMPARE(f->page->selection().count(), 1);
        QVERIFY(f->page->selection().contains(photo.id));
        QVERIFY(detailsButton()->isChecked());
        QVERIFY(dock()->isOpen());
        if (outcome != QLatin1String("docked")) {
            QVERIFY(!dock()->isVisible());
            // The page widens (a side area closes): the open dock shows.
            f->page->setGeometry(windowWidth - 1200, 0, 1200, 800);
            QVERIFY(waitUntil([&] { return dock()->isVisible(); }));
        }
        QVERIFY(dock()->isVisible());
        QCOMPARE(dock()->panel()->currentTab(), 3);
        QCOMPARE(labelText(dock()->panel(), QStringLiteral("detailsTitle")), photo.name);
        // The button flips the dock, never the dialog.
        QTest::mouseClick(detailsButton(), Qt::LeftButton);
        QVERIFY(!dock()->isOpen());
        QVERIFY(!dock()->isVisible());
        QVERIFY(!detailsButton()->isChecked());
        QVERIFY(openDialog() == nullptr);
    }

    // The docked panel follows the selection, keeps the tab the user chose, and its
    // close control puts it away.
    void dockedPanelFollowsTheSelection()
    {
        QVERIFY(openPage(1400));
        QTest::mouseClick(detailsButton(), Qt::LeftButton);
        QVERIFY(dock()->isVisible());
        QCOMPARE(labelText(dock()->panel(), QStringLiteral("detailsPlaceholder")),
            QStringLiteral("Selectionnez un element pour voir ses details"));

        const DriveItem photo = shown(QStringLiteral("Plage.jpg"));
        const DriveItem video = shown(QStringLiteral("Teaser.mp4"));
        f->page->selection().toggle(photo);
        QCOMPARE(labelText(dock()->panel(), QStringLiteral("detailsTitle")), photo.name);
        dock()->panel()->findChild<QTabBar*>(QStringLiteral("detailsTabs"))->setCurrentIndex(2);
        f->page->selection().clear();
        f->page->selection().toggle(video);
        QCOMPARE(labelText(dock()->panel(), QStringLiteral("detailsTitle")), video.name);
        QCOMPARE(dock()->panel()->currentTab(), 2);

        f->page->selection().toggle(photo);
        QCOMPARE(
            labelText(dock()->panel(), QStringLiteral("selectionCount")), QStringLiteral("2 elements selectionnes"));

        QTest::mouseClick(
            dock()->panel()->findChild<QAbstractButton*>(QStringLiteral("detailsCloseButton")), Qt::LeftButton);
        QVERIFY(!dock()->isVisible());
        QVERIFY(!detailsButton()->isChecked());
    }

    // A name of ten thousand characters without a blank, from the service, is shown in
    // the list and the docked panel without widening the page past its window.
    void aLongNameKeepsThePageWidth()
    {
        const QString name = QString(10'000, QLatin1Char('n')) + QStringLiteral(".pdf");
        f->tree->addFile(f->tree->rootId(), name, QStringLiteral("application/pdf"), 10);
        QVERIFY(openPage(1400));
        QTest::mouseClick(detailsButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !shown(name).id.isEmpty(); }));
        f->page->selection().toggle(shown(name));
        QCOMPARE(labelText(dock()->panel(), QStringLiteral("detailsTitle")), displayName(name));
        QApplication::processEvents();
        QVERIFY2(f->page->minimumSizeHint().width() <= 1400,
            qPrintable(QString::number(f->page->minimumSizeHint().width())));
        QCOMPARE(f->page->width(), 1400);
        const QRect panel(dock()->mapTo(f->page.get(), QPoint(0, 0)), dock()->size());
        QVERIFY(f->page->rect().contains(panel));
    }

    // The dialog is at most 360 x 560, narrower in a narrow window; the seven labels do
    // not fit, so the strip scrolls and whichever tab is chosen shows whole. Nothing is
    // added to step through the tabs: no arrows beside the strip, no keyboard chord.
    void everyTabIsReachableInTheDialog_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("dialogWidth");
        QTest::newRow("roomy window") << 1000 << 360;
        QTest::newRow("narrow window") << 392 << 344;
        // The panel keeps its 320, inside the card's 1-px outline.
        QTest::newRow("window narrower than the panel") << 300 << 322;
    }

    void everyTabIsReachableInTheDialog()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, dialogWidth);
        DriveItem file;
        file.id = QStringLiteral("f1");
        file.driveId = QStringLiteral("d1");
        file.name = QStringLiteral("Notes.txt");
        file.kind = ItemKind::File;
        QWidget window;
        window.resize(windowWidth, 900);
        window.show();
        QPointer<DetailsDialog> dialog = openDetailsDialog(&window, DetailsDialogContext {}, file, 6);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->width(), dialogWidth);
        QCOMPARE(dialog->height(), 560);
        auto* strip = dialog->findChild<QScrollArea*>(QStringLiteral("detailsTabStrip"));
        auto* tabs = dialog->findChild<QTabBar*>(QStringLiteral("detailsTabs"));
        QVERIFY(strip && tabs);
        QVERIFY(tabs->width() > strip->viewport()->width());
        QVERIFY(strip->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly).isEmpty());
        QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("detailsTabNext")));
        QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("detailsTabPrevious")));
        const auto shownWhole = [&](int index) {
            const QRect tab = tabs->tabRect(index);
            const QRect inViewport(tabs->mapTo(strip->viewport(), tab.topLeft()), tab.size());
            return strip->viewport()->rect().contains(inViewport);
        };
        QVERIFY(shownWhole(6));
        for (int index : { 0, 5, 3, 6, 1 }) {
            tabs->setCurrentIndex(index);
            QVERIFY2(shownWhole(index), qPrintable(tabs->tabText(index)));
        }
        tabs->setCurrentIndex(6);
        for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_PageDown, Qt::Key_PageUp }) {
            QTest::keyClick(tabs, key, Qt::ControlModifier);
            QCOMPARE(tabs->currentIndex(), 6);
        }
        QTest::keyClick(tabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs->currentIndex(), 6);
        dialog->close();
    }

    // Every visit to "Partages" builds the tab anew (a fresh holder, so a fresh load);
    // opening the panel on it builds it once.
    void everyVisitToTheSharesTabBuildsItAnew_data()
    {
        QTest::addColumn<int>("initialTab");
        QTest::addColumn<int>("expected");
        QTest::newRow("from Info: Partages, Versions, Partages") << 0 << 2;
        QTest::newRow("opened on Partages, then Versions and back") << 1 << 2;
    }
    void everyVisitToTheSharesTabBuildsItAnew()
    {
        QFETCH(int, initialTab);
        QFETCH(int, expected);
        DriveItem file;
        file.id = QStringLiteral("f1");
        file.driveId = QStringLiteral("d1");
        file.name = QStringLiteral("Contrat.pdf");
        file.kind = ItemKind::File;
        QStringList built;
        DetailsPanelInput input;
        input.item = file;
        input.initialTabIndex = initialTab;
        input.makeSharesTab = [&built](const DriveItem& item, QWidget* parent) {
            built.append(item.id);
            return new QWidget(parent);
        };
        DetailsPanel panel(input, nullptr, nullptr);
        if (initialTab == 0)
            panel.showTab(details_panel::shares);
        panel.showTab(details_panel::versions);
        panel.showTab(details_panel::shares);
        QCOMPARE(built.size(), expected);
        QCOMPARE(built.first(), QStringLiteral("f1"));
    }

    // When the share dialog says it changed the item's sharing, the docked panel's
    // "Partages" tab on screen lists the shares anew and the folder is read again; a
    // dialog that changed nothing reloads neither.
    void aChangedShareReloadsTheDockedShares_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("changed") << true;
        QTest::newRow("nothing changed") << false;
    }
    void aChangedShareReloadsTheDockedShares()
    {
        QFETCH(bool, changed);
        FakeShares shares(f->files->service);
        ShareRemoteDatasource remote(*f->files->client);
        f->makeSharesTab = [&](const DriveItem& item, QWidget* parent) -> QWidget* {
            return new ItemSharesTab(remote, *f->permissions, f->files->clock, item.driveId, item.id, parent);
        };
        f->shareItem = [sharing = &shares, changed](QWidget*, DriveItem item) {
            return shareWhileTheDialogIsOpen(sharing, std::move(item), changed);
        };
        QVERIFY(openPage(1400));
        const DriveItem photo = shown(QStringLiteral("Plage.jpg"));
        f->page->actions().onItemAction(photo, ItemAction::showDetails);
        QVERIFY(dock()->isVisible());
        dock()->panel()->showTab(details_panel::shares);
        QVERIFY(waitUntil([&] { return showsLabel(dock()->panel(), QStringLiteral("Aucun partage actif")); }));
        const QString sharesRoute = QStringLiteral("/api/v1/drives/:d/items/:i/shares");
        const QString childrenRoute = QStringLiteral("/api/v1/drives/d1/items/:itemId/children");
        const qsizetype sharesAsked = f->files->service.requestsTo("GET", sharesRoute).size();
        const qsizetype listingsAsked = f->files->service.requestsTo("GET", childrenRoute).size();

        QTest::mouseClick(f->page->findChild<QAbstractButton*>(QStringLiteral("shareSelectionButton")), Qt::LeftButton);
        if (changed) {
            QVERIFY(waitUntil([&] { return labelText(dock()->panel(), QStringLiteral("shareRowName")) == "Ana"; }));
            QCOMPARE(f->files->service.requestsTo("GET", sharesRoute).size(), sharesAsked + 1);
            QVERIFY(waitUntil(
                [&] { return f->files->service.requestsTo("GET", childrenRoute).size() > listingsAsked; }));
            QCOMPARE(dock()->panel()->currentTab(), int(details_panel::shares));
            return;
        }
        // The panel still shows what it had; the next visit of the tab reads the shares,
        // once: the dialog's answer asked for nothing.
        QCOMPARE(shares.shares(photo.id).size(), 1);
        QVERIFY(showsLabel(dock()->panel(), QStringLiteral("Aucun partage actif")));
        dock()->panel()->showTab(details_panel::versions);
        dock()->panel()->showTab(details_panel::shares);
        QVERIFY(waitUntil([&] { return labelText(dock()->panel(), QStringLiteral("shareRowName")) == "Ana"; }));
        QCOMPARE(f->files->service.requestsTo("GET", sharesRoute).size(), sharesAsked + 1);
        QCOMPARE(f->files->service.requestsTo("GET", childrenRoute).size(), listingsAsked);
    }

    // A PDF's "Apercu" tab opens the in-app viewer on that file; other files are offered
    // no viewer from there.
    void previewTabOpensThePdfViewer_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("offered");
        QTest::newRow("pdf") << QStringLiteral("application/pdf") << true;
        QTest::newRow("pdf in capitals") << QStringLiteral("APPLICATION/PDF") << false;
        QTest::newRow("spreadsheet") << QStringLiteral("application/vnd.ms-excel") << false;
    }
    void previewTabOpensThePdfViewer()
    {
        QFETCH(QString, mime);
        QFETCH(bool, offered);
        DriveItem file;
        file.id = QStringLiteral("f1");
        file.driveId = QStringLiteral("d1");
        file.name = QStringLiteral("Contrat.pdf");
        file.kind = ItemKind::File;
        file.mimeType = mime;
        QStringList opened;
        DetailsPanelInput input;
        input.item = file;
        input.initialTabIndex = details_panel::preview;
        input.collaborationTabs.openPreviewPage = [&opened](QWidget*, const DriveItem& item) { opened.append(item.id); };
        DetailsPanel panel(input, nullptr, nullptr);
        auto* button = panel.findChild<QAbstractButton*>(QStringLiteral("previewOpenViewerButton"));
        QCOMPARE(button != nullptr, offered);
        if (!button)
            return;
        button->click();
        QCOMPARE(opened, QStringList { QStringLiteral("f1") });
    }

    // Locks are out of this client's reach: no file or folder shows a lock section, so
    // nothing claims "Non verrouille", a state nobody checked, or a failure on every file.
    void noLockSectionUntilLocksAreReachable()
    {
        DriveItem file;
        file.id = QStringLiteral("f1");
        file.driveId = QStringLiteral("d1");
        file.name = QStringLiteral("Contrat.pdf");
        file.kind = ItemKind::File;
        file.mimeType = QStringLiteral("application/pdf");
        DetailsPanelInput input;
        input.item = file;
        DetailsPanel filePanel(input, nullptr, nullptr);
        QVERIFY(!filePanel.findChild<QWidget*>(QStringLiteral("lockSection")));
        for (QLabel* label : filePanel.findChildren<QLabel*>())
            QVERIFY(!label->text().startsWith(QStringLiteral("Verrou")) && !label->text().startsWith(QStringLiteral("Non verrouill")));
    }
};

KORVANE_TEST(DetailsDockTest)

#include "details_dock_test.moc"
