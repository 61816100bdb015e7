/*
 * Checks what the sync banners say and when they show, from hand-made status values instead of a
 * running engine. The table-driven tests build a SyncStatusState and call the static textFor() of
 * a banner, where no value means silence. The two widget tests put real banners on a page, publish
 * states through ScriptedSyncStatus and look at visibility, layout, button labels and signals.
 * Expected texts are written out in full, so a change of wording, plural or order shows up as a
 * failure.
 */
#include "core/common/state_holder.h"
#include "features/sync/application/sync_status_state.h"
#include "design_system/controls/app_button.h"
#include "features/sync/presentation/mirror_pause_banner.h"
#include "features/sync/presentation/offline_banner.h"
#include "features/sync/presentation/push_blocked_banner.h"
#include "features/sync/presentation/unmaterializable_banner.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/QTest>

using namespace korvane;

// Lets a whole state travel as a column of test data. The macro has to stand outside any
// namespace, hence the qualified name.
Q_DECLARE_METATYPE(korvane::SyncStatusState)

namespace {

// A status source the test steers by hand: set() passes a state on to whoever watches the holder,
// as the engine's own source would.
class ScriptedSyncStatus final : public StateHolder<SyncStatusState> {
public:
    ScriptedSyncStatus()
        : StateHolder(SyncStatusState {})
    {
    }
    void set(SyncStatusState next) { publish(std::move(next)); }
};

} // namespace

class SyncBannersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The column names are the keys by which QFETCH finds the values in the test function below,
    // so both must change together.
    void unmaterializableText_data()
    {
        QTest::addColumn<int>("illegal");
        QTest::addColumn<int>("collisions");
        QTest::addColumn<int>("tooLong");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("text");
        // The empty text stands for no banner: the test maps a missing value to an empty string
        // before comparing.
        QTest::newRow("none") << 0 << 0 << 0 << 0 << QString();
        QTest::newRow("one name") << 1 << 0 << 0 << 0 << "1 fichier non synchronisé localement : 1 nom non autorisé";
        QTest::newRow("one collision") << 0 << 1 << 0 << 0
                                       << "1 fichier non synchronisé localement : 1 conflit de casse";
        // The leading number is the sum over the reasons, 3 + 1 = 4, while each reason keeps its
        // own number.
        QTest::newRow("both") << 3 << 1 << 0 << 0
                              << "4 fichiers non synchronisés localement : 3 noms non autorisés, 1 conflit de casse";
        // Plurals are chosen for each part alone: the total of 3 and the 2 collisions are plural,
        // the 1 name beside them stays singular.
        QTest::newRow("plural collisions") << 1 << 2 << 0 << 0
                                           << "3 fichiers non synchronisés localement : 1 nom non autorisé, "
                                              "2 conflits de casse";
        QTest::newRow("one name too long")
            << 0 << 0 << 1 << 0 << "1 fichier non synchronisé localement : 1 nom trop long";
        QTest::newRow("links") << 0 << 0 << 0 << 2
                               << "2 fichiers non synchronisés localement : 2 liens symboliques ignorés";
        // Fixes the order of the reasons as well: names, case collisions, long names, links. The
        // total is 1 + 1 + 2 + 1 = 5.
        QTest::newRow("all four") << 1 << 1 << 2 << 1
                                  << "5 fichiers non synchronisés localement : 1 nom non autorisé, 1 conflit de casse, "
                                     "2 noms trop longs, 1 lien symbolique ignoré";
    }
    void unmaterializableText()
    {
        QFETCH(int, illegal);
        QFETCH(int, collisions);
        QFETCH(int, tooLong);
        QFETCH(int, links);
        QFETCH(QString, text);
        // Counts not set here keep their defaults, so the text can come from these four alone.
        SyncStatusState state;
        state.illegalNameCount = illegal;
        state.caseCollisionCount = collisions;
        state.nameTooLongCount = tooLong;
        state.symbolicLinkCount = links;
        QCOMPARE(UnmaterializableBanner::textFor(state).value_or(QString()), text);
    }

    // What the banner's own reasons do not cover (the service's verdicts, what cannot be
    // read on either side, a move that cannot follow, refused changes) leaves it silent,
    // and is counted for the status bar, each with its reason.
    void otherReasonsAreTheStatusBarsOnly_data()
    {
        QTest::addColumn<SyncStatusState>("state");
        QTest::addColumn<QString>("reason");
        // Takes a pointer to a member so that each row can name the one counter it sets. The value
        // 2 asks for the plural and differs from the 1 added later in the test.
        const auto with = [](int SyncStatusState::*count) {
            SyncStatusState state;
            state.*count = 2;
            return state;
        };
        QTest::newRow("infected") << with(&SyncStatusState::securityBlockedCount)
                                  << "2 infectés ou bloqués par l'analyse de sécurité";
        QTest::newRow("unreadable on the service") << with(&SyncStatusState::unreadableCount)
                                                   << "2 illisibles ou inaccessibles sur le service";
        QTest::newRow("unreadable here") << with(&SyncStatusState::unreadableHereCount)
                                         << "2 illisibles dans le dossier local";
        QTest::newRow("move blocked") << with(&SyncStatusState::blockedMoveCount)
                                      << "2 déplacements impossibles dans le dossier local";
        QTest::newRow("refused upload") << with(&SyncStatusState::refusedUploadCount) << "2 refusés par le service";
        QTest::newRow("given up") << with(&SyncStatusState::failedPushCount) << "2 modifications non envoyées";
    }
    void otherReasonsAreTheStatusBarsOnly()
    {
        QFETCH(SyncStatusState, state);
        QFETCH(QString, reason);
        // Compared with nullopt itself, which is stricter than the value_or() of the text tests:
        // an empty string would fail here.
        QCOMPARE(UnmaterializableBanner::textFor(state), std::nullopt);
        QCOMPARE(PushBlockedBanner::textFor(state), std::nullopt);
        // Silent in the banners but not dropped: the counter still adds to the total and yields
        // exactly one reason.
        QCOMPARE(state.unsyncedCount(), 2);
        QCOMPARE(state.unsyncedReasons(), QStringList { reason });
        // Beside a reason of its own, the banner counts only its own.
        state.illegalNameCount = 1;
        // The state now holds 3 unsynced items, yet the text says 1, because the 2 of the row's
        // counter are not the banner's to report.
        QCOMPARE(UnmaterializableBanner::textFor(state).value_or(QString()),
            QStringLiteral("1 fichier non synchronisé localement : 1 nom non autorisé"));
        // The banner's reason comes first, the row's own after it, whatever row is running.
        QCOMPARE(state.unsyncedReasons(), (QStringList { QStringLiteral("1 nom non autorisé"), reason }));
    }

    void pushBlockedText_data()
    {
        QTest::addColumn<int>("quota");
        QTest::addColumn<int>("permission");
        QTest::addColumn<int>("givenUp");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << 0 << QString();
        QTest::newRow("quota") << 1 << 0 << 0 << "1 modification non téléversée : stockage plein";
        QTest::newRow("permission") << 0 << 2 << 0 << "2 modifications non téléversées : accès refusé";
        // The counts are added up, 2 + 3 = 5, and the reasons follow without numbers of their own,
        // unlike in the unmaterializable banner.
        QTest::newRow("both") << 2 << 3 << 0 << "5 modifications non téléversées : stockage plein, accès refusé";
        // Changes given up after their attempts are not the banner's: the status bar says them.
        QTest::newRow("given up only") << 0 << 0 << 1 << QString();
        // 1 + 1 = 2: the two changes given up are left out of the sum, which would otherwise be 4.
        QTest::newRow("given up beside") << 1 << 1 << 2 << "2 modifications non téléversées : stockage plein, accès refusé";
    }
    void pushBlockedText()
    {
        QFETCH(int, quota);
        QFETCH(int, permission);
        QFETCH(int, givenUp);
        QFETCH(QString, text);
        SyncStatusState state;
        state.quotaBlockedCount = quota;
        state.permissionBlockedCount = permission;
        state.failedPushCount = givenUp;
        // A missing value becomes the empty text of the silent rows.
        QCOMPARE(PushBlockedBanner::textFor(state).value_or(QString()), text);
    }

    // Stacked as on the browser page: nothing takes space until there is something to
    // say; offline and push-blocked show together, in that order; a cycle started while
    // offline takes the offline banner away.
    void bannersFollowTheStatus()
    {
        // Declared before the page, so it outlives the banners that the page owns and that refer
        // to it.
        ScriptedSyncStatus status;
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        // Margins and spacing are set to zero so that any height found in the column comes from a
        // banner.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* offline = new OfflineBanner(status, &page);
        auto* unmaterializable = new UnmaterializableBanner(status, &page);
        auto* blocked = new PushBlockedBanner(status, &page);
        column->addWidget(offline);
        column->addWidget(unmaterializable);
        column->addWidget(blocked);
        column->addStretch(1);
        page.resize(600, 300);
        page.show();
        // Positions are checked next, and they hold good once the window is on screen and laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Item 3 is the stretch after the three banners, items 0 to 2. Its top at 0 shows that the
        // hidden banners above it take no height.
        QCOMPARE(page.layout()->itemAt(3)->geometry().top(), 0);

        SyncStatusState state;
        state.mode = SyncMode::offline;
        // One state with two troubles, so that two banners have to show at once while the one
        // between them stays hidden.
        state.permissionBlockedCount = 1;
        status.set(state);
        // Checked straight after set() without waiting, so a banner has to change its visibility
        // within that call.
        QVERIFY(offline->isVisible());
        QVERIFY(!unmaterializable->isVisible());
        QVERIFY(blocked->isVisible());
        // The banners inform; none offers an action.
        QVERIFY(blocked->findChildren<AppButton*>().isEmpty());
        QCOMPARE(offline->text(), QStringLiteral("Hors-ligne — vous voyez la dernière version connue"));
        // Retried, unlike the visibility: a layout moves its widgets when the event loop runs, not
        // at the moment they are shown. The strict comparison rules out any overlap.
        QTRY_VERIFY(offline->geometry().bottom() < blocked->geometry().top());
        QVERIFY(offline->height() > 18);

        // A copy of the state with another mode. The refused change is still in it, so the
        // push-blocked banner must stay while the offline one goes.
        status.set(state.withMode(SyncMode::syncing));
        QVERIFY(!offline->isVisible());
        QVERIFY(blocked->isVisible());
    }

    // The mirror's questions in French and English: the folder's banner names the folder
    // and says why; the held deletions' banner gives the count; a lost folder's banner
    // stands alone; a user's pause alone asks nothing.
    void mirrorPauseText_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<int>("trouble"); // -1: none
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("folderText");
        QTest::addColumn<QString>("heldText");
        // The path in these texts is the one the test function puts into the state; they have to
        // match.
        const QString missingFr = QStringLiteral("Le dossier de synchronisation est introuvable : /home/a/Korvane. La "
                                                 "synchronisation est en pause et rien n'est supprimé sur le service.");
        const QString emptiedEn = QStringLiteral("The sync folder was emptied: /home/a/Korvane. Sync is paused and "
                                                 "nothing is deleted on the service.");
        // No trouble and nothing held: the test function reads this pair as a pause by the user.
        QTest::newRow("user pause") << true << -1 << 0 << QString() << QString();
        QTest::newRow("missing") << true << int(SyncFolderTrouble::missing) << 0 << missingFr << QString();
        QTest::newRow("emptied, english") << false << int(SyncFolderTrouble::emptied) << 0 << emptiedEn << QString();
        // Both questions are open, but only the folder's is asked: the held text stays empty
        // despite the 30 deletions.
        QTest::newRow("missing with held") << true << int(SyncFolderTrouble::missing) << 30 << missingFr << QString();
        QTest::newRow("held")
            << true << -1 << 21 << QString()
            << "21 éléments ont été supprimés du dossier local. Rien n'a encore été supprimé sur le service.";
        QTest::newRow("held, english")
            << false << -1 << 21 << QString()
            << "21 items were deleted from the local folder. Nothing was deleted on the service yet.";
    }
    void mirrorPauseText()
    {
        QFETCH(bool, french);
        QFETCH(int, trouble);
        QFETCH(int, held);
        QFETCH(QString, folderText);
        QFETCH(QString, heldText);
        SyncStatusState state;
        // Derived and not a column: true in the first row alone, as every other row has a trouble
        // or held deletions.
        state.mirrorPause.userPaused = trouble < 0 && held == 0;
        // With -1 the field is left unset, since the number stands for no value of the enum.
        if (trouble >= 0)
            state.mirrorPause.folderTrouble = SyncFolderTrouble(trouble);
        state.mirrorPause.heldDeletionCount = held;
        state.mirrorPause.syncFolder = QStringLiteral("/home/a/Korvane");
        using Kind = MirrorPauseBanner::Kind;
        // Both kinds are asked about the same state, so each row also checks that the other banner
        // keeps silent.
        QCOMPARE(MirrorPauseBanner::textFor(state, Kind::folder, french).value_or(QString()), folderText);
        QCOMPARE(MirrorPauseBanner::textFor(state, Kind::heldDeletions, french).value_or(QString()), heldText);
        // The status bar and the tray say the mirror does not follow in every case.
        QVERIFY(state.pauseText().has_value());
    }

    // The answers reach whoever wires them; the banner leaves when the engine's state
    // no longer asks.
    void mirrorPauseBannerAnswers()
    {
        ScriptedSyncStatus status;
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        // The page owns both banners and deletes them; the references are for shorter access. Each
        // one shows a single kind of question from the shared status.
        auto& folder = *new MirrorPauseBanner(status, MirrorPauseBanner::Kind::folder, &page);
        auto& held = *new MirrorPauseBanner(status, MirrorPauseBanner::Kind::heldDeletions, &page);
        column->addWidget(&folder);
        column->addWidget(&held);
        page.show();
        // The page is already shown, so a hidden banner here is the banner's own doing:
        // isVisible() would be false anyway below a hidden page.
        QVERIFY(!folder.isVisible());
        QVERIFY(!held.isVisible());
        SyncStatusState state;
        state.mirrorPause.heldDeletionCount = 25;
        status.set(state);
        QVERIFY(held.isVisible());
        QVERIFY(!folder.isVisible());
        // The spies are set up before the clicks, as a spy records just what is emitted after it
        // was made.
        QSignalSpy confirmed(&held, &MirrorPauseBanner::deleteOnServiceRequested);
        QSignalSpy restored(&held, &MirrorPauseBanner::restoreRequested);
        auto* deleteButton = held.findChild<AppButton*>(QStringLiteral("deleteOnServiceButton"));
        auto* restoreButton = held.findChild<AppButton*>(QStringLiteral("restoreButton"));
        // Checked before use: findChild() gives null when no button bears that object name.
        QVERIFY(deleteButton && restoreButton);
        QCOMPARE(deleteButton->text(), QStringLiteral("Supprimer aussi sur le service"));
        QCOMPARE(restoreButton->text(), QStringLiteral("Restaurer les fichiers"));
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        QTest::mouseClick(restoreButton, Qt::LeftButton);
        // One signal for each click, so a press neither goes unheard nor is reported twice.
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(restored.size(), 1);

        // The 25 held deletions are still in the state. The folder's trouble takes precedence, so
        // the held banner leaves although its own question is not answered.
        state.mirrorPause.folderTrouble = SyncFolderTrouble::missing;
        status.set(state);
        QVERIFY(folder.isVisible());
        QVERIFY(!held.isVisible());
        // Only the two ways out of the pause: the folder is back, or the drive comes again.
        QSignalSpy looked(&folder, &MirrorPauseBanner::lookAgainRequested);
        QSignalSpy downloaded(&folder, &MirrorPauseBanner::downloadAgainRequested);
        QStringList labels;
        for (AppButton* button : folder.findChildren<AppButton*>())
            labels << button->text();
        // Compares the whole list, so a third button, a missing one or another order fails.
        QCOMPARE(labels, (QStringList { QStringLiteral("Rechercher à nouveau"), QStringLiteral("Télécharger à nouveau") }));
        QTest::mouseClick(folder.findChild<AppButton*>(QStringLiteral("lookAgainButton")), Qt::LeftButton);
        QTest::mouseClick(folder.findChild<AppButton*>(QStringLiteral("downloadAgainButton")), Qt::LeftButton);
        QCOMPARE(looked.size(), 1);
        QCOMPARE(downloaded.size(), 1);

        // A default state has neither trouble nor held deletions. The clicks alone changed nothing
        // in the status; the banner goes because the state does.
        status.set(SyncStatusState {});
        QVERIFY(!folder.isVisible());
    }
};

KORVANE_TEST(SyncBannersTest)
#include "sync_banners_test.moc"
