/*
 * Drives the files browser page through its item menu and checks the outcome from the outside:
 * menu labels, toasts, the error snackbar, recorded calls and painted pixels. Each test gets a new
 * PageFixture from init(), sets the services it needs on it, then calls openPage(), because the
 * page takes its dependencies when it is built. From there a test opens a menu with openMenuOn()
 * and clicks by label with chooseMenuEntry(). The page answers asynchronously, so the helpers and
 * tests poll with waitUntil() before asserting. The renaming test needs no page and compares
 * images of a row painted directly by the tile.
 */
#include "core/common/clock.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "error_views/error_snackbar.h"
#include "features/files/presentation/action_menu_popup.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/files_list_model.h"
#include "page_fixture.h"
#include "shared_models/failure.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// The pinning subsystem behind its interface, recording what it was asked.
class RecordingPinning final : public ItemPinning {
public:
    // Ids pinned so far. pin() and unpin() change this set and isPinned() answers from it, so a
    // menu opened later sees the result of an earlier choice.
    QSet<QString> pinned;
    // One entry per request in call order, written as the verb, a space and the item id, for
    // example "pin i1".
    QStringList calls;
    bool failPins = false;

    QCoro::Task<bool> isPinned(QString itemId) override { co_return pinned.contains(itemId); }
    QCoro::Task<> pin(DriveItem item) override
    {
        // Recorded before the failure check, so a pin that throws still leaves its trace and a
        // test can tell a failed attempt from none at all.
        calls.append(QStringLiteral("pin ") + item.id);
        // Thrown inside the coroutine, so the failure reaches the caller when it awaits the task.
        // The id is not added to the set and the item stays unpinned.
        if (failPins)
            throw NetworkFailure(QStringLiteral("hors ligne"));
        pinned.insert(item.id);
        co_return;
    }
    QCoro::Task<> unpin(QString itemId) override
    {
        calls.append(QStringLiteral("unpin ") + itemId);
        pinned.remove(itemId);
        co_return;
    }
};

// Labels of the entries in the open menu, in the order findChildren() returns them. The list is
// empty when there is no popup, when it is hidden and while it is still loading, so callers wait
// for a label instead of reading once.
QStringList shownMenuLabels(QWidget* window)
{
    QStringList labels;
    auto* popup = window->findChild<ActionMenuPopup*>();
    if (!popup || !popup->isVisible() || popup->isLoading())
        return labels;
    for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
        // isHidden() reads the entry's own state, so entries that were explicitly hidden are left
        // out of the list.
        if (!entry->isHidden())
            labels.append(entry->text());
    }
    return labels;
}

// Waits until the menu shows the label, then clicks the entry with that exact text. Returns false
// if the label does not appear before waitUntil() gives up, so callers wrap it in QVERIFY.
bool chooseMenuEntry(QWidget* window, const QString& label)
{
    if (!waitUntil([&] { return shownMenuLabels(window).contains(label); }))
        return false;
    for (QAbstractButton* entry : window->findChild<ActionMenuPopup*>()->findChildren<QAbstractButton*>()) {
        if (entry->objectName() == QLatin1String("menuEntry") && entry->text() == label) {
            entry->click();
            return true;
        }
    }
    return false;
}

// Waits for the menu to close. A popup that was deleted and one that is only hidden both count as
// gone.
bool menuGone(QWidget* window)
{
    return waitUntil([&] {
        auto* popup = window->findChild<ActionMenuPopup*>();
        return !popup || !popup->isVisible();
    });
}

QStringList shownToastTexts(QWidget* window)
{
    QStringList texts;
    for (ToastView* toast : KorvaToast::of(window)->active())
        texts.append(toast->spec().message);
    return texts;
}

// Wraps a value already at hand in a task, for callbacks that must return one. The parameter is
// taken by value so that the coroutine frame owns its copy.
QCoro::Task<std::optional<QString>> readyPath(std::optional<QString> path)
{
    co_return path;
}

QCoro::Task<bool> readyAnswer(bool answer)
{
    co_return answer;
}

// Paints one item as the only row of a temporary model and returns the picture. The size, the
// white background and the style option are the same on each call, so two pictures differ only
// through the item or the tile's state.
QImage paintedRow(FileListTile& tile, const DriveItem& item)
{
    FilesListModel model;
    model.setItems({ item });
    QImage image(900, FileListTile::kTableRowHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    tile.paint(&painter, option, model.index(0));
    // The painter must let go of the image before it is returned, since a QImage should not be
    // handed on while it is being painted.
    painter.end();
    return image;
}

} // namespace

// The item menu's entries that act on this device: keeping an item here and showing
// it in the file manager; and how the menu, the picker and the rename row look.
class ItemLocalActionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageFixture> f;

    // Builds the page, selects the drive and waits for a listing that has items. Services such as
    // pinning and revealer must be set on the fixture before this call, as showPage() copies those
    // pointers into the page's dependencies.
    bool openPage()
    {
        f->showPage();
        f->selectDrive();
        return waitUntil([&] { return f->files->loaded() && !f->files->loaded()->items.isEmpty(); });
    }

    // Looks the item up in the loaded listing, so openPage() must have succeeded first. An unknown
    // name gives a default-constructed item, not a failure.
    DriveItem itemNamed(const QString& name) const
    {
        for (const DriveItem& item : f->files->loaded()->items) {
            if (item.name == name)
                return item;
        }
        return {};
    }

    void openMenuOn(const QString& name)
    {
        f->page->actions().showItemOrSelectionMenu(itemNamed(name), f->page->mapToGlobal(QPoint(40, 40)));
    }

private Q_SLOTS:
    // A new fixture for each test and each data row, so pins, toasts and selection do not carry
    // over from one to the next.
    void init()
    {
        f = std::make_unique<PageFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    // The menu offers the pin or the unpin by what the service says, and each calls it.
    void pinEntriesFollowTheItemsState()
    {
        RecordingPinning pinning;
        f->pinning = &pinning;
        QVERIFY(openPage());
        QWidget* window = f->page->window();
        const DriveItem folder = itemNamed(QStringLiteral("Documents"));

        openMenuOn(folder.name);
        QVERIFY(waitUntil([&] { return !shownMenuLabels(window).isEmpty(); }));
        // Compares the whole list, so the order counts too and an extra entry fails. The folder is
        // not pinned yet, hence the pin entry is present and the unpin entry is not.
        QCOMPARE(shownMenuLabels(window),
            (QStringList { "Ouvrir", "Sélectionner", "Afficher les détails", "Activité", "Renommer", "Toujours garder sur cet appareil", "Deplacer vers...",
                "Dupliquer", "Copier vers...", "Supprimer" }));
        QVERIFY(chooseMenuEntry(window, QStringLiteral("Toujours garder sur cet appareil")));
        QVERIFY(waitUntil([&] {
            return shownToastTexts(window).contains(QStringLiteral("« Documents » sera gardé sur cet appareil"));
        }));
        // The list must hold exactly this call, which also rules out a second pin for one click.
        QCOMPARE(pinning.calls, QStringList { QStringLiteral("pin ") + folder.id });
        QVERIFY(menuGone(window));

        // The second menu is opened after the pin has gone through, so isPinned() now answers true
        // and the unpin entry is the one to choose.
        openMenuOn(folder.name);
        QVERIFY(chooseMenuEntry(window, QStringLiteral("Disponible en ligne uniquement")));
        QVERIFY(waitUntil([&] {
            return shownToastTexts(window).contains(QStringLiteral("« Documents » disponible en ligne uniquement"));
        }));
        QCOMPARE(pinning.calls.last(), QStringLiteral("unpin ") + folder.id);
        QVERIFY(!shownMenuLabels(window).contains(QStringLiteral("Toujours garder sur cet appareil")));
    }

    // A pin that fails says why and claims nothing.
    void failedPinShowsTheError()
    {
        RecordingPinning pinning;
        pinning.failPins = true;
        f->pinning = &pinning;
        QVERIFY(openPage());
        QWidget* window = f->page->window();
        openMenuOn(QStringLiteral("Plage.jpg"));
        QVERIFY(chooseMenuEntry(window, QStringLiteral("Toujours garder sur cet appareil")));
        QVERIFY(waitUntil([&] { return ErrorSnackbar::current(window); }));
        // The pin was asked for once and not repeated after the failure.
        QCOMPARE(pinning.calls, QStringList { QStringLiteral("pin ") + itemNamed(QStringLiteral("Plage.jpg")).id });
        QVERIFY(!shownToastTexts(window).contains(QStringLiteral("« Plage.jpg » sera gardé sur cet appareil")));
    }

    // The file manager gets the item's own path: the sync folder's copy when it is on
    // disk, else a ready cached copy of a file; a folder is never looked up in the cache.
    void revealShowsTheLocalCopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<bool>("mirrorOnDisk");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("managerOpens");
        QTest::addColumn<QString>("revealed"); // "mirror", "cache" or none
        // Expected number of calls to readyCopy. It separates "looked and found nothing" (1) from
        // "did not look" (0), which show the same message.
        QTest::addColumn<int>("cacheLookups");
        QTest::addColumn<QString>("message");
        const QString notLocal
            = QStringLiteral("« %1 » n'est pas disponible localement. Ouvrez-le ou epinglez-le d'abord.");
        QTest::newRow("mirrored file") << "Plage.jpg" << true << true << true << true << "mirror" << 0 << QString();
        // The sync folder still gives a path but no file is there, so the cache is asked once and
        // its path is revealed.
        QTest::newRow("mirror gone, cached")
            << "Plage.jpg" << true << false << true << true << "cache" << 1 << QString();
        QTest::newRow("cached file") << "Rapport annuel.pdf" << false << false << true << true << "cache" << 1
                                     << QString();
        QTest::newRow("nowhere") << "Rapport annuel.pdf" << false << false << false << true << QString() << 1
                                 << notLocal.arg(QStringLiteral("Rapport annuel.pdf"));
        // The cache would have an answer here, yet 0 lookups are expected because the item is a
        // folder.
        QTest::newRow("folder not mirrored") << "Documents" << false << false << true << true << QString() << 0
                                             << notLocal.arg(QStringLiteral("Documents"));
        // The path is still handed over, so "mirror" is expected along with the error message: the
        // failure comes from the file manager's answer, not from the search.
        QTest::newRow("file manager fails") << "Plage.jpg" << true << true << false << false << "mirror" << 0
                                            << QStringLiteral("Impossible d'ouvrir l'explorateur de fichiers.");
    }
    void revealShowsTheLocalCopy()
    {
        QFETCH(QString, name);
        QFETCH(bool, mirrored);
        QFETCH(bool, mirrorOnDisk);
        QFETCH(bool, cached);
        QFETCH(bool, managerOpens);
        QFETCH(QString, revealed);
        QFETCH(int, cacheLookups);
        QFETCH(QString, message);
        QTemporaryDir disk;
        // Names that a shell would read as commands stay one path.
        const QString mirrorPath = disk.filePath(QStringLiteral("Korvane/Plage $(id); x.jpg"));
        const QString cachePath = disk.filePath(QStringLiteral("cache/0123"));
        QDir().mkpath(disk.filePath(QStringLiteral("Korvane")));
        QDir().mkpath(disk.filePath(QStringLiteral("cache")));
        // Only the file depends on this flag. The mirroredPath callback below returns the path
        // either way, which is how a row can have a known path with nothing on disk.
        if (mirrorOnDisk) {
            QFile file(mirrorPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The cached file is created for every row; whether it is offered is decided by the
        // readyCopy callback through the cached flag.
        QFile cacheFile(cachePath);
        QVERIFY(cacheFile.open(QIODevice::WriteOnly));
        cacheFile.close();

        QStringList shownPaths;
        int lookups = 0;
        // The callbacks capture this function's locals by reference, so they record into
        // shownPaths and lookups, which are checked at the end.
        const ItemRevealer revealer(ItemRevealer::Sources {
            .mirroredPath = [&](const QString&) -> std::optional<QString> {
                return mirrored ? std::optional<QString>(mirrorPath) : std::nullopt;
            },
            .readyCopy =
                [&](DriveItem) {
                    ++lookups;
                    return readyPath(cached ? std::optional<QString>(cachePath) : std::nullopt);
                },
            .revealInFileManager =
                [&](QString path) {
                    shownPaths.append(path);
                    return readyAnswer(managerOpens);
                },
        });
        f->revealer = &revealer;
        QVERIFY(openPage());
        QWidget* window = f->page->window();
        openMenuOn(name);
        QVERIFY(chooseMenuEntry(window, QStringLiteral("Afficher dans le dossier")));
        // Each row waits for its own sign of completion: the message when one is expected,
        // otherwise the path reaching the file manager. Checking the counters earlier could read
        // them before the work was done.
        if (!message.isEmpty()) {
            QVERIFY(waitUntil([&] { return shownToastTexts(window).contains(message); }));
        } else {
            QVERIFY(waitUntil([&] { return !shownPaths.isEmpty(); }));
            QVERIFY(shownToastTexts(window).isEmpty());
        }
        const QStringList expected = revealed.isEmpty() ? QStringList()
            : revealed == QLatin1String("mirror")       ? QStringList { mirrorPath }
                                                        : QStringList { cachePath };
        QCOMPARE(shownPaths, expected);
        QCOMPARE(lookups, cacheLookups);
    }

    // The menu fades in over its opening time and ends fully drawn.
    void menuOpensWithItsAnimation()
    {
        QVERIFY(openPage());
        openMenuOn(QStringLiteral("Documents"));
        auto* popup = f->page->window()->findChild<ActionMenuPopup*>();
        QVERIFY(popup);
        auto* opening = popup->findChild<QPropertyAnimation*>(QStringLiteral("menuOpening"));
        QVERIFY(opening);
        QCOMPARE(opening->duration(), ActionMenuPopup::kOpeningMs);
        // The spy is attached while the animation is still running, and the wait runs the event
        // loop that lets it advance. The 2000 ms is an upper limit, not the expected time.
        QSignalSpy finished(opening, &QAbstractAnimation::finished);
        QVERIFY(finished.wait(2000));
        // No graphics effect may remain on the popup once the animation has finished, while the
        // popup itself stays visible.
        QVERIFY(!popup->graphicsEffect());
        QVERIFY(popup->isVisible());
    }

    // The destination picker's title carries its folder icon.
    void pickerTitleHasItsIcon()
    {
        QVERIFY(openPage());
        f->page->selection().toggle(itemNamed(QStringLiteral("Plage.jpg")));
        f->page->actions().moveSelected();
        QWidget* window = f->page->window();
        QVERIFY(waitUntil([&] { return window->findChild<QLabel*>(QStringLiteral("dialogTitleIcon")); }));
        auto* title = window->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        QCOMPARE(title->text(), QStringLiteral("Déplacer vers…"));
        QVERIFY(!window->findChild<QLabel*>(QStringLiteral("dialogTitleIcon"))->pixmap().isNull());
    }

    // Under the rename field the row draws no name, whatever the name is; other rows do.
    void renamingRowLeavesItsNameOut_data()
    {
        QTest::addColumn<bool>("table");
        QTest::newRow("table") << true;
        QTest::newRow("compact") << false;
    }
    void renamingRowLeavesItsNameOut()
    {
        QFETCH(bool, table);
        // A clock that stands still keeps any text derived from the date the same in all the
        // pictures.
        ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC));
        FileListTile tile(clock);
        FileListTile::Layout layout;
        layout.table = table;
        tile.setLayout(layout);
        DriveItem first;
        first.id = QStringLiteral("i1");
        first.name = QStringLiteral("notes.pdf");
        first.size = 1200;
        first.updatedAt = clock.nowUtc();
        // A copy that keeps the id, size and date, so the name is the only difference between the
        // two items.
        DriveItem renamed = first;
        renamed.name = QStringLiteral("Un tout autre nom bien plus long.pdf");
        // Shows first that the name does change the picture. Without this, the equality below
        // would also hold for a tile that draws no names at all.
        QVERIFY(paintedRow(tile, first) != paintedRow(tile, renamed));
        // Both items share the id "i1", so each of them counts as the row being renamed in the
        // comparison that follows.
        tile.setRenamingItemId(first.id);
        QCOMPARE(paintedRow(tile, first), paintedRow(tile, renamed));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file
// and not in a header.
KORVANE_TEST(ItemLocalActionsTest)
#include "item_local_actions_test.moc"
