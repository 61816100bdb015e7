/*
 * Puts the comments tab, tag editor, lock section, versions tab and history drawer into a real
 * window, works them by keys, clicks and direct calls, and checks what they show and what they
 * send. Widgets are found by object name and texts are compared word for word, so renaming or
 * rewording in the views has to be followed here. Loading is asynchronous: a test waits for the
 * cubit to reach its loaded state and, where it reads widgets right afterwards, lets pending
 * events run first. Service answers are scripted as in the cubit tests, with the fakes holding the
 * stored comments, tags, locks and versions.
 */
#include "collaboration_fixture.h"
#include "core/utils/format_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/collaboration/application/item_collaboration_cubits.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "features/collaboration/presentation/item_collaboration_views.h"
#include "platform_adapter/fake_platform_paths.h"
#include "support/fake_item_collaboration.h"
#include "support/fake_version_history.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// Both ids are written out in the request paths below and must change together with them.
const QString kViewDrive = QStringLiteral("d1");
const QString kViewItem = QStringLiteral("f1");

struct ViewsFixture : CollaborationFixture {
    // The window is sized and shown here because a child widget is visible only once its window
    // is, and several tests ask for visibility, focus or real clicks.
    ViewsFixture()
    {
        items.serve(service);
        history.serve(service);
        comments = std::make_unique<CommentsRemoteDatasource>(*client);
        tags = std::make_unique<TagRemoteDatasource>(*client);
        locks = std::make_unique<LockRemoteDatasource>(*client);
        versions = std::make_unique<VersionRemoteDatasource>(*client, clock);
        window.resize(900, 700);
        window.show();
    }
    FakeItemCollaboration items { kViewDrive, QStringLiteral("me") };
    FakeVersionHistory history { kViewDrive };
    std::unique_ptr<CommentsRemoteDatasource> comments;
    std::unique_ptr<TagRemoteDatasource> tags;
    std::unique_ptr<LockRemoteDatasource> locks;
    std::unique_ptr<VersionRemoteDatasource> versions;
    // Declared last and so destroyed first: views still parented to the window go before the
    // datasources they use. A view made as a local after the fixture is gone earlier still and has
    // by then left its parent, so it is not deleted twice.
    QWidget window;
};

// Toasts belong to the window and not to the view that raised them, so any widget inside that
// window will do as the root.
QStringList viewToasts(const QWidget* root)
{
    QStringList texts;
    for (ToastView* toast : KorvaToast::of(root->window())->active())
        texts.append(toast->spec().message);
    return texts;
}

QStringList labelTexts(const QWidget& root, const QString& objectName)
{
    QStringList texts;
    for (QLabel* label : root.findChildren<QLabel*>(objectName)) {
        // isHidden() is true only for a label hidden itself, so one inside a hidden parent is
        // still listed. The texts come in the order of the child tree, which the callers compare
        // as well.
        if (!label->isHidden())
            texts.append(label->text());
    }
    return texts;
}

} // namespace

// The details panel's comments, tags, versions and lock, used through their widgets.
class ItemCollaborationViewsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Edit and delete only on one's own comments that still stand; none without a user.
    // A row is the message over its date: no author line, and nobody is looked up.
    void ownCommentButtons_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("editButtons");
        // Two comments are the user's but one of them is deleted, and the third is someone else's,
        // which leaves one row with buttons.
        QTest::newRow("signed in") << true << 1;
        QTest::newRow("no user") << false << 0;
    }
    void ownCommentButtons()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, editButtons);
        ViewsFixture f;
        QVERIFY(f.started);
        f.items.addComment(kViewItem, QStringLiteral("me"), QStringLiteral("le mien"));
        const QString gone = f.items.addComment(kViewItem, QStringLiteral("me"), QStringLiteral("efface"));
        f.items.addComment(kViewItem, QStringLiteral("other"), QStringLiteral("le sien"));
        f.items.markCommentDeleted(gone);
        ItemCommentsTab tab(*f.comments, kViewDrive, kViewItem, [signedIn]() -> std::optional<QString> {
            return signedIn ? std::optional<QString>(QStringLiteral("me")) : std::nullopt;
        }, &f.window);
        tab.show();
        QVERIFY(waitUntil([&] { return tab.cubit().is<ItemCommentsLoaded>(); }));
        // The cubit being loaded does not yet mean the rows are settled; events still queued are
        // handled before the labels are read.
        QCoreApplication::processEvents();
        // The deleted comment keeps its row and its place, with a fixed text in place of "efface".
        QCOMPARE(labelTexts(tab, QStringLiteral("commentMessage")),
            QStringList({ "le mien", "Commentaire supprime", "le sien" }));
        QCOMPARE(tab.findChildren<QAbstractButton*>(QStringLiteral("commentEdit")).size(), editButtons);
        QCOMPARE(tab.findChildren<QAbstractButton*>(QStringLiteral("commentDelete")).size(), editButtons);
        for (QWidget* row : tab.findChildren<QWidget*>(QStringLiteral("commentRow"))) {
            QStringList texts;
            for (QLabel* label : row->findChildren<QLabel*>()) {
                if (!label->text().isEmpty())
                    texts << label->text();
            }
            // Two texts for each row, the deleted one included: the message and the date. Empty
            // labels are left out of the count.
            QCOMPARE(texts.size(), 2);
        }
        QVERIFY(labelTexts(tab, QStringLiteral("commentAuthor")).isEmpty());
        for (const RecordedRequest& request : f.service.requests())
            QCOMPARE(request.path, QStringLiteral("/api/v1/drives/d1/items/f1/comments"));
    }

    // Publishing empties the composer before the service answers; a refused comment is
    // told and its text is not put back. Spaces alone publish nothing.
    void publishingClearsTheComposerAtOnce()
    {
        ViewsFixture f;
        QVERIFY(f.started);
        ItemCommentsTab tab(*f.comments, kViewDrive, kViewItem, [] { return std::optional<QString>(QStringLiteral("me")); },
            &f.window);
        tab.show();
        QVERIFY(waitUntil([&] { return tab.cubit().is<ItemCommentsLoaded>(); }));
        // The refused blank text stays in the composer, as only a text that is really sent empties
        // it.
        tab.composer()->setPlainText(QStringLiteral("   "));
        runTask(tab.publish());
        QCOMPARE(tab.composer()->toPlainText(), QStringLiteral("   "));
        QVERIFY(f.service.requestsTo("POST", "/api/v1/drives/d1/items/f1/comments").isEmpty());

        f.service.on("POST", "/api/v1/drives/d1/items/f1/comments", FakeResponse::error(500, QStringLiteral("panne")));
        tab.composer()->setPlainText(QStringLiteral("Important"));
        // The coroutine runs up to its first suspension before returning, so the next two lines
        // see the composer while the request is still open: already empty, and still writable for
        // the next comment.
        QCoro::Task<> sending = tab.publish();
        QVERIFY(tab.composer()->toPlainText().isEmpty());
        QVERIFY(!tab.composer()->isReadOnly());
        runTask(std::move(sending));
        QVERIFY(tab.composer()->toPlainText().isEmpty());
        // Only the start is compared; what follows the colon depends on the failure.
        QVERIFY(viewToasts(&tab).join('|').startsWith(QStringLiteral("Commentaire non publie : ")));

        // Registers the fake's routes again, which replaces the 500 above so that the next POST is
        // stored.
        f.items.serve(f.service);
        tab.composer()->setPlainText(QStringLiteral("Important"));
        // The Return key publishes, and the composer is empty as soon as the key has been handled,
        // without waiting for the answer.
        QTest::keyClick(tab.composer(), Qt::Key_Return);
        QVERIFY(tab.composer()->toPlainText().isEmpty());
        // Exactly one comment: the blank text and the refused one were never stored.
        QVERIFY(waitUntil([&] { return f.items.comments(kViewItem).size() == 1; }));
    }

    void tagEditorAddsAndClearsOnItemSwitch()
    {
        ViewsFixture f;
        QVERIFY(f.started);
        // Only the second item has a tag at first, so the switch at the end can be told by the
        // list's content.
        f.items.addTag(QStringLiteral("f2"), QStringLiteral("autre"));
        ItemTagsCubit cubit(*f.tags);
        // Laid out as in the details panel's tab, which gives the editor its size.
        QWidget tab(&f.window);
        // The layout belongs to the tab it is created on and needs no deletion. The editor is a
        // local declared after the tab, so it is destroyed first and leaves its parent in time.
        auto* column = new QVBoxLayout(&tab);
        TagChipsEditor editor(cubit, kViewDrive, kViewItem, &tab);
        column->addWidget(&editor);
        tab.resize(320, 400);
        tab.show();
        QVERIFY(waitUntil([&] { return cubit.is<ItemTagsLoaded>(); }));
        QTest::keyClicks(editor.input(), QStringLiteral("  urgent "));
        QTest::keyClick(editor.input(), Qt::Key_Return);
        // Waits for both effects, the trimmed tag stored by the service and the input emptied,
        // since either may come first.
        QVERIFY(waitUntil([&] { return f.items.tags(kViewItem) == QStringList { "urgent" } && editor.input()->text().isEmpty(); }));
        // The new tag shows at once, inside the chips' area, beside the one already there.
        const auto shownChips = [&editor] {
            QStringList names;
            auto* wrap = editor.findChild<QWidget*>(QStringLiteral("tagChips"));
            // geometry() is in the parent's coordinates, so it can be compared with the chip
            // area's rectangle only for direct children.
            for (QWidget* chip : wrap->findChildren<QWidget*>(QStringLiteral("tagChip"), Qt::FindDirectChildrenOnly)) {
                // A chip that exists but lies outside the area, or has not been laid out into it,
                // is not counted: the check is on what can be seen and not on what was created.
                if (chip->isVisible() && wrap->rect().contains(chip->geometry()))
                    names.append(chip->accessibleName());
            }
            return names;
        };
        QVERIFY(waitUntil([&] { return shownChips() == QStringList { "urgent" }; }));
        QTest::keyClicks(editor.input(), QStringLiteral("client"));
        QTest::keyClick(editor.input(), Qt::Key_Return);
        // The second tag goes after the first, and the first must still be inside the area once
        // there are two.
        QVERIFY(waitUntil([&] { return shownChips() == QStringList({ "urgent", "client" }); }));
        // Left without Return on purpose of the switch: text begun for one item must not be
        // carried over to another, where Return would add it.
        QTest::keyClicks(editor.input(), QStringLiteral("a moitie"));
        editor.setItem(kViewDrive, QStringLiteral("f2"));
        QVERIFY(editor.input()->text().isEmpty());
        // The list of f1 is a loaded state as well but has two tags, so the size tells the new
        // item's list from the old one.
        QVERIFY(waitUntil([&] { return cubit.is<ItemTagsLoaded>() && cubit.as<ItemTagsLoaded>()->tags.size() == 1; }));
        QCOMPARE(cubit.as<ItemTagsLoaded>()->tags.first().name, QStringLiteral("autre"));
    }

    void lockSectionStates_data()
    {
        QTest::addColumn<QString>("owner"); // empty: no lock
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("none") << QString() << "Non verrouille" << QStringList { "lockButton" };
        // The order counts: the buttons are compared as they come in the child tree, unlock before
        // extend.
        QTest::newRow("mine") << "me" << "Verrouille par vous" << QStringList { "unlockButton", "extendLockButton" };
        // Another user's lock offers no button at all, not even one to lock, as the item is
        // already taken.
        QTest::newRow("another's") << "other" << "Verrouille par un autre utilisateur" << QStringList {};
    }
    void lockSectionStates()
    {
        QFETCH(QString, owner);
        QFETCH(QString, status);
        QFETCH(QStringList, buttons);
        ViewsFixture f;
        QVERIFY(f.started);
        if (!owner.isEmpty())
            f.items.setLock(kViewItem, QJsonObject { { "ownerUserId", owner }, { "expiresAt", "2024-03-07T09:05:00Z" } });
        auto cubit = std::make_unique<ItemLockCubit>(*f.locks, [] { return std::optional<QString>(QStringLiteral("me")); });
        // The section takes ownership of the cubit on the next line, so the plain pointer is
        // fetched before the move. It stays usable as long as the section lives.
        ItemLockCubit* holder = cubit.get();
        LockSection section(std::move(cubit), kViewDrive, kViewItem, &f.window);
        section.show();
        QVERIFY(waitUntil([&] { return holder->is<ItemLockLoaded>(); }));
        QCoreApplication::processEvents();
        QCOMPARE(labelTexts(section, QStringLiteral("lockStatus")), QStringList { status });
        // The expiry line exists only with a lock; the seeded one carries a date for it.
        QCOMPARE(labelTexts(section, QStringLiteral("lockExpiry")).size(), owner.isEmpty() ? 0 : 1);
        QStringList shown;
        // Hidden buttons count here, so the buttons of the other states must not exist at all, not
        // merely be out of sight. Those without an object name are passed over.
        for (QAbstractButton* button : section.findChildren<QAbstractButton*>()) {
            if (!button->objectName().isEmpty())
                shown << button->objectName();
        }
        QCOMPARE(shown, buttons);
    }

    // Locking replaces the whole content: nothing of the unlocked state stays on screen.
    void lockingShowsOnlyTheNewState()
    {
        ViewsFixture f;
        QVERIFY(f.started);
        auto cubit = std::make_unique<ItemLockCubit>(*f.locks, [] { return std::optional<QString>(QStringLiteral("me")); });
        ItemLockCubit* holder = cubit.get();
        LockSection section(std::move(cubit), kViewDrive, kViewItem, &f.window);
        section.show();
        QVERIFY(waitUntil([&] { return holder->is<ItemLockLoaded>(); }));
        QCoreApplication::processEvents();
        // Used only up to the click: locking replaces the section's content, and this button may
        // go with it.
        QAbstractButton* lock = section.findChild<QAbstractButton*>(QStringLiteral("lockButton"));
        QVERIFY(lock);
        QTest::mouseClick(lock, Qt::LeftButton);
        // The unlocked state was a loaded one too, so waiting for "loaded" alone would end at
        // once; isMine marks the state after the click.
        QVERIFY(waitUntil([&] { return holder->is<ItemLockLoaded>() && holder->as<ItemLockLoaded>()->isMine; }));
        QCoreApplication::processEvents();
        QCOMPARE(labelTexts(section, QStringLiteral("lockStatus")), QStringList { "Verrouille par vous" });
        QStringList visible;
        for (QAbstractButton* button : section.findChildren<QAbstractButton*>()) {
            // Asks whether the button would show if the section did, which leaves out anything
            // from the old content that is hidden but still a child.
            if (button->isVisibleTo(&section) && !button->objectName().isEmpty())
                visible << button->objectName();
        }
        QCOMPARE(visible, QStringList({ "unlockButton", "extendLockButton" }));
    }

    // The versions tab lists the first five versions as received; "Voir tout" comes only
    // when there are more. A pinned version reads like any other here.
    void versionsTabShowsFiveAndSeeAllBeyond_data()
    {
        QTest::addColumn<int>("count"); // -1: the service fails
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("seeAll");
        // Written in local time, as the view shows it. The service sends the same instant
        // converted to UTC, so the test holds in whatever zone it runs.
        const QString at = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Counts downwards and includes both ends: rows(7, 3) gives v7, v6, v5, v4 and v3, the
        // five newest of seven. Sizes go through the application's own formatter, so the expected
        // text follows it.
        const auto rows = [at](int from, int to) {
            QStringList texts;
            for (int n = from; n >= to; --n)
                texts << QStringLiteral("v%1  ·  %2  ·  %3").arg(n).arg(at, formatBytes(1024 * n));
            return texts;
        };
        QTest::newRow("seven") << 7 << rows(7, 3) << true;
        QTest::newRow("six") << 6 << rows(6, 2) << true;
        // The boundary: five versions fill the list and leave nothing more to see, while a sixth
        // brings the button.
        QTest::newRow("exactly five") << 5 << rows(5, 1) << false;
        QTest::newRow("one") << 1 << rows(1, 1) << false;
        QTest::newRow("none") << 0 << QStringList { "Aucune version disponible." } << false;
        QTest::newRow("error") << -1 << QStringList { "Erreur chargement versions" } << false;
    }
    void versionsTabShowsFiveAndSeeAllBeyond()
    {
        QFETCH(int, count);
        QFETCH(QStringList, shown);
        QFETCH(bool, seeAll);
        ViewsFixture f;
        QVERIFY(f.started);
        QJsonArray versions;
        // Newest first, the order the tab has to keep, since it does not sort. With 0 or -1 the
        // loop does not run and the array stays empty.
        for (int n = count; n >= 1; --n) {
            // The size is given as "size" here and as "sizeBytes" in the cubit tests; the
            // datasource takes both. The newest version is the pinned one, yet its expected row is
            // built like the others.
            versions.append(QJsonObject { { "versionNumber", n }, { "size", 1024 * n },
                { "createdAt", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toUTC().toString(Qt::ISODate) },
                { "pinned", n == count } });
        }
        f.service.on("GET", "/api/v1/drives/d1/items/f1/versions",
            count < 0 ? FakeResponse::error(500, QStringLiteral("panne")) : FakeResponse::data(versions));
        QTemporaryDir root;
        FakePlatformPaths paths(root.path());
        ItemVersionsTab tab(*f.versions, paths, kViewDrive, kViewItem, QStringLiteral("plan.txt"), &f.window);
        tab.resize(320, 400);
        tab.show();
        const auto texts = [&tab] {
            QStringList visible;
            for (QLabel* label : tab.findChildren<QLabel*>()) {
                if (label->isVisibleTo(&tab) && !label->text().isEmpty())
                    visible << label->text();
            }
            return visible;
        };
        // The request has to have gone out and some text be shown; the comparison that follows
        // then repeats until the final texts are there, or times out.
        QVERIFY(waitUntil([&] { return !texts().isEmpty() && !f.service.requests().isEmpty(); }));
        QTRY_COMPARE(texts(), shown);
        auto* all = tab.findChild<QAbstractButton*>(QStringLiteral("versionsSeeAll"));
        // The button exists in every case, even with no version or after an error, and is merely
        // hidden when not needed.
        QVERIFY(all);
        QCOMPARE(all->isVisibleTo(&tab), seeAll);
    }

    // The drawer opened by "Voir tout" keeps a holder of its own: a version restored there
    // leaves the tab as it was loaded.
    void aRestoreInTheDrawerLeavesTheTabAlone()
    {
        ViewsFixture f;
        QVERIFY(f.started);
        f.history.start(kViewItem, "1");
        // Six versions in all, one more than the tab lists, so that "Voir tout" appears.
        for (int n = 2; n <= 6; ++n)
            f.history.replace(kViewItem, QByteArray::number(n));
        // Succeeds without touching the stored history, so the test depends on the listings
        // requested and not on a new version appearing.
        f.service.on("POST", "/api/v1/drives/d1/items/f1/versions/:n/restore", FakeResponse::noContent());
        QTemporaryDir root;
        FakePlatformPaths paths(root.path());
        ItemVersionsTab tab(*f.versions, paths, kViewDrive, kViewItem, QStringLiteral("plan.txt"), &f.window);
        tab.resize(320, 400);
        tab.show();
        auto* all = tab.findChild<QAbstractButton*>(QStringLiteral("versionsSeeAll"));
        QVERIFY(waitUntil([&] { return all->isVisibleTo(&tab); }));
        QTest::mouseClick(all, Qt::LeftButton);
        // The drawer is there as soon as the click returns. QPointer turns null by itself should
        // the drawer be deleted.
        QPointer<VersionHistoryDrawer> drawer = f.window.findChild<VersionHistoryDrawer*>();
        QVERIFY(drawer);
        QVERIFY(waitUntil([&] { return drawer->cubit().is<VersionsLoaded>(); }));
        const QString listing = QStringLiteral("/api/v1/drives/d1/items/f1/versions");
        // One listing for the tab and one for the drawer, which loads for itself and does not
        // reuse the tab's list.
        QCOMPARE(f.service.requestsTo("GET", listing).size(), 2);
        // Starts the question and stops where it waits for an answer. Running the task to its end
        // here would wait for a button nobody has pressed yet.
        QCoro::Task<> asking = drawer->confirmRestore(2);
        QAbstractButton* restore = nullptr;
        QVERIFY(waitUntil([&] {
            restore = f.window.findChild<QAbstractButton*>(QStringLiteral("confirmRestore"));
            return restore && restore->isVisible();
        }));
        QTest::mouseClick(restore, Qt::LeftButton);
        runTask(std::move(asking));
        // The restore is followed by a reload of the drawer, which must be over before the
        // listings are counted, or the last one could be missed.
        QVERIFY(waitUntil([&] { return drawer->cubit().is<VersionsLoaded>(); }));
        QCoreApplication::processEvents();
        // The drawer's own reload, and nothing for the tab.
        QCOMPARE(f.service.requestsTo("GET", listing).size(), 3);
        drawer->close();
    }

    // Cancelling the restore confirmation sends nothing; "Restaurer" sends it.
    void restoreOnlyAfterConfirmation()
    {
        ViewsFixture f;
        QVERIFY(f.started);
        // Two versions, so that version 1 is an older one to go back to.
        f.history.start(kViewItem, "un");
        f.history.replace(kViewItem, "deux");
        QTemporaryDir root;
        FakePlatformPaths paths(root.path());
        VersionHistoryDrawer* drawer = VersionHistoryDrawer::open(
            &f.window, *f.versions, paths, kViewDrive, kViewItem, QStringLiteral("plan.txt"));
        QVERIFY(waitUntil([&] { return drawer->cubit().is<VersionsLoaded>(); }));
        // The named widget is the panel inside the drawer object and takes three quarters of the
        // window's height: 525 for a window 700 high, by integer division.
        QCOMPARE(drawer->findChild<QWidget*>(QStringLiteral("versionHistoryDrawer"))->height(), f.window.height() * 3 / 4);
        // Cancelling comes first: the request count runs over both rounds, so it must still be 0
        // after "Annuler" and reach 1 only after "Restaurer".
        for (bool confirm : { false, true }) {
            QCoro::Task<> asking = drawer->confirmRestore(1);
            QWidget* button = nullptr;
            QVERIFY(waitUntil([&] {
                for (QAbstractButton* b : f.window.findChildren<QAbstractButton*>()) {
                    // The button is found by its text and must be visible, which skips one from
                    // the first round that is closed but not yet deleted.
                    if (b->isVisible() && b->text() == (confirm ? QStringLiteral("Restaurer") : QStringLiteral("Annuler")))
                        button = b;
                }
                return button != nullptr;
            }));
            QTest::mouseClick(button, Qt::LeftButton);
            // Ends the question that the click has answered, so that the request, if there is one,
            // has been made before the count.
            runTask(std::move(asking));
            QCOMPARE(f.service.requestsTo("POST", "/api/v1/drives/d1/items/f1/versions/:n/restore").size(), confirm ? 1 : 0);
        }
        drawer->close();
    }

    // The history closed by Escape or a press on the dimmed window hands the keyboard back
    // to the control it was opened from, its focus ring on when the keys had brought it.
    void theHistoryGivesTheFocusBackAsItCloses_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("press on the window") << "press";
    }
    void theHistoryGivesTheFocusBackAsItCloses()
    {
        QFETCH(QString, way);
        ViewsFixture f;
        QVERIFY(f.started);
        f.history.start(kViewItem, "un");
        QTemporaryDir root;
        FakePlatformPaths paths(root.path());
        // A second control that can take the focus: if the focus merely went to the first
        // candidate in the window instead of back to the opener, the test would see it.
        auto* before = new AppButton(QStringLiteral("Avant"), AppButtonVariant::Text, &f.window);
        auto* opener = new AppButton(QStringLiteral("Versions"), AppButtonVariant::Text, &f.window);
        opener->move(0, 60);
        before->show();
        opener->show();
        f.window.activateWindow();
        // Focus is given only in the active window, so nothing about it can be checked before the
        // window has become active.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        // The reason matters: arriving by Tab is what makes the focus count as brought by the
        // keyboard, which the last check relies on.
        opener->setFocus(Qt::TabFocusReason);
        // Opened from the button and not from the window as elsewhere, since the button is where
        // the focus has to return.
        QPointer<VersionHistoryDrawer> drawer = VersionHistoryDrawer::open(
            opener, *f.versions, paths, kViewDrive, kViewItem, QStringLiteral("plan.txt"));
        QVERIFY(waitUntil([&] { return drawer->cubit().is<VersionsLoaded>(); }));
        // The drawer itself holds the focus while open, which is how it receives Escape.
        QVERIFY(drawer->hasFocus());
        // For the press, the point 4, 4 is the drawer's top left corner, above the panel that
        // fills the lower part, so it falls on the dimmed area.
        if (way == QLatin1String("Escape"))
            QTest::keyClick(drawer, Qt::Key_Escape);
        else
            QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(4, 4));
        // The drawer is deleted some time after the key or press; the QPointer turning null shows
        // that this is done, and only then is the focus looked at.
        QTRY_VERIFY(!drawer);
        QCOMPARE(QApplication::focusWidget(), opener);
        // The focus coming back is set by the program, yet the ring must still show as it did when
        // Tab had reached the button.
        QVERIFY(KeyboardFocusRing::wasReachedByKeyboard(opener));
    }
};

// As the test class with Q_OBJECT is defined in this .cpp, its moc output has to be included after
// it, in the line below.
KORVANE_TEST(ItemCollaborationViewsTest)
#include "item_collaboration_views_test.moc"
