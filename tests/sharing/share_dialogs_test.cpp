/*
 * Exercises the sharing widgets through ShareDialogFixture: the invite dialog, the edit sheet, the
 * expiry range and the details tab. Widgets are found by object name, filled in and clicked; the
 * outcome is read from toasts, labels, the dialog's result or the request that reached the fake
 * service. An invite dialog's task is started and kept first, then run to its result once a click
 * has ended the dialog.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "features/sharing/application/share_hub_controller.h"
#include "features/sharing/presentation/external_invite_dialog.h"
#include "features/sharing/presentation/item_shares_tab.h"
#include "features/sharing/presentation/share_edit_sheet.h"
#include "share_dialog_fixture.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QtTest>

using namespace korvane;
using namespace korvane::test;

class ShareDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inviteAddressesAreSplitAndFiltered()
    {
        // Semicolons, commas and spaces all separate, in runs too, and the empty pieces vanish.
        // "motseul" is dropped because it is not an address; the order typed is kept.
        QCOMPARE(ExternalInviteDialog::addressesOf("a@x.fr;b@y.fr  ,,c@z.fr motseul"),
            (QList<QString> { "a@x.fr", "b@y.fr", "c@z.fr" }));
        QVERIFY(ExternalInviteDialog::addressesOf("rien ici ; ,").isEmpty());
    }

    void inviteLayoutFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("brand");
        QTest::addColumn<int>("cardWidth");
        // 719 and 720 sit on the two sides of the breakpoint. At 720 the brand panel appears and
        // the card is 688 wide, 32 less than the window; at 1280 it is 760.
        QTest::newRow("719") << 719 << false << 520;
        QTest::newRow("720") << 720 << true << 688;
        QTest::newRow("1280") << 1280 << true << 760;
    }
    void inviteLayoutFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, brand);
        QFETCH(int, cardWidth);
        ShareDialogFixture f;
        QVERIFY(f.open(width, 900));
        // Declared before the hub, which takes it by reference, so that it is destroyed after it.
        auto shares = f.makeShares();
        ShareHubController hub("d1", "item-1", *shares);
        // The dialog is built before the task first suspends, which is why it can be looked up on
        // the next line.
        QCoro::Task<std::optional<bool>> inviting = ExternalInviteDialog::show(f.window.get(), hub);
        auto* dialog = f.find<ExternalInviteDialog>("externalInviteDialog");
        QVERIFY(dialog);
        QCOMPARE(f.find<QWidget>("inviteBrandPanel")->isVisibleTo(f.window.get()), brand);
        QCOMPARE(dialog->card()->width(), cardWidth);
        QCOMPARE(f.find<QComboBox>("inviteRole")->currentText(), QStringLiteral("Editeur"));
        f.find<AppButton>("inviteCancel")->click();
        // Cancelling gives false, which differs from an empty optional.
        QCOMPARE(runTask(std::move(inviting)), std::optional<bool>(false));
    }

    void invitingSendsOneBatchOrSaysWhatIsWrong()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        auto shares = f.makeShares();
        ShareHubController hub("d1", "item-1", *shares);
        QCoro::Task<std::optional<bool>> inviting = ExternalInviteDialog::show(f.window.get(), hub);
        auto* addresses = f.find<AppTextField>("inviteAddresses");
        addresses->setText("pas une adresse");
        f.find<AppButton>("inviteSend")->click();
        QVERIFY(f.toastTexts().contains(QStringLiteral("Saisissez au moins une adresse e-mail valide.")));
        // Input without a valid address is stopped in the dialog: a toast appears, nothing is sent
        // and the dialog stays open for another try.
        QCOMPARE(f.service.requests().size(), 0);

        // One address of the two will be refused, which makes the batch a partial failure. The
        // dialog then stays open with the whole text, including the address that was accepted.
        f.shares.rejectInBatch("b@y.fr");
        addresses->setText("a@x.fr, b@y.fr");
        // A message of spaces counts as none, so the request must carry no note key at all.
        f.find<AppTextField>("inviteMessage")->setText("   ");
        f.find<AppButton>("inviteSend")->click();
        QVERIFY(waitUntil([&] { return f.toastTexts().contains(QStringLiteral("1 invitation(s) en échec.")); }));
        QCOMPARE(addresses->text(), QStringLiteral("a@x.fr, b@y.fr"));
        const QJsonObject body = f.service.requestsTo("POST", kSharesRoute + "/batch").first().jsonObject();
        QVERIFY(!body.contains("note"));
        // No role was chosen, so this is the default one, "Editeur", sent as WRITE.
        QCOMPARE(body.value("permission").toString(), QStringLiteral("WRITE"));

        f.shares.clearBatchRejections();
        addresses->setText("c@z.fr");
        f.find<AppButton>("inviteSend")->click();
        // Once the whole batch is accepted the dialog closes by itself and its task gives true.
        QCOMPARE(runTask(std::move(inviting)), std::optional<bool>(true));
    }

    void theSheetReturnsWhatItShows_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("result");
        // An empty string and an empty optional mean different things: the first clears a note
        // that existed, the second leaves the share's note untouched.
        QTest::newRow("note emptied: cleared") << "Pour relecture" << "" << std::optional<QString>(QString(""));
        QTest::newRow("no note, nothing typed: left alone") << "" << "  " << std::optional<QString>();
        QTest::newRow("typed with spaces: trimmed") << "" << "  Merci  " << std::optional<QString>("Merci");
    }
    void theSheetReturnsWhatItShows()
    {
        QFETCH(QString, note);
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, result);
        ShareDialogFixture f;
        QVERIFY(f.open());
        QJsonObject json = userShare("s1", "u1", "Ana");
        // A share without a note has no such key, rather than an empty value.
        if (!note.isEmpty())
            json.insert("note", note);
        json.insert("disableDownload", true);
        // The window is the parent, so it owns the sheet and find() can reach the sheet's fields.
        auto* sheet = new ShareEditSheet(Share::fromJson(json), f.clock, f.window.get());
        sheet->open();
        f.find<AppTextField>("noteField")->setText(typed);
        // result() reads the fields as they stand, while the sheet is still open.
        const ShareEditResult edited = sheet->result();
        QCOMPARE(edited.note, result);
        QVERIFY(edited.disableDownload);
        QVERIFY(!edited.expiresAt);
        QCOMPARE(f.find<QLabel>("expiryText")->text(), QStringLiteral("Aucune expiration"));
        sheet->finish(std::nullopt);
    }

    void anExpiredShareOpensThePickerAWeekAhead()
    {
        const QDateTime now(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
        // The share ended three days ago, so its date cannot be proposed again. The picker starts
        // at tomorrow, 2 June, and proposes a week ahead: 1 June plus 7 days is 8 June.
        const ShareExpiryRange past = ShareExpiryRange::at(now, now.addDays(-3));
        QCOMPARE(past.first, QDate(2026, 6, 2));
        QCOMPARE(past.initial, QDate(2026, 6, 8));
        // The last day is counted in local time, so the expected value is converted the same way
        // to hold in the machine's own time zone.
        QCOMPARE(past.last, now.toLocalTime().addDays(3650).date());
        // An expiry still ahead is proposed as it is: 1 June plus 20 days is 21 June.
        QCOMPARE(ShareExpiryRange::at(now, now.addDays(20)).initial, QDate(2026, 6, 21));
    }

    void theDetailsTabListsActiveShares()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        // The empty name makes the row fall back on the id, hence "u1" in the names below.
        f.shares.addShare("item-1", userShare("s1", "u1", "", "ADMIN"));
        f.shares.addShare("item-1", userShare("s2", "g1", "Equipe", "COMMENT", "GROUP"));
        QJsonObject revoked = userShare("s3", "u3", "Parti");
        // The service still returns this share, so it is the tab that must leave it out: three are
        // added, two rows appear.
        revoked.insert("active", false);
        f.shares.addShare("item-1", revoked);
        auto* tab = new ItemSharesTab(*f.remote, f.permissions, f.clock, "d1", "item-1", f.window.get());
        tab->show();
        // The tab loads its shares asynchronously, so the rows must be there before their labels
        // are read.
        QVERIFY(waitUntil([&] { return tab->findChildren<QWidget*>("shareRow").size() == 2; }));
        QStringList names;
        for (QLabel* name : tab->findChildren<QLabel*>("shareRowName"))
            names.append(name->text());
        QCOMPARE(names, (QStringList { "u1", "Equipe" }));
        QStringList roles;
        for (QLabel* chip : tab->findChildren<QLabel*>("shareRoleChip"))
            roles.append(chip->text());
        QCOMPARE(roles, (QStringList { "Gestionnaire", "Commentateur" }));

        // "item-2" has no shares, so the tab must end on its empty message; the label is searched
        // by text among all the tab's labels.
        auto* empty = new ItemSharesTab(*f.remote, f.permissions, f.clock, "d1", "item-2", f.window.get());
        empty->show();
        QVERIFY(waitUntil([&] {
            for (QLabel* label : empty->findChildren<QLabel*>())
                if (label->text() == QStringLiteral("Aucun partage actif"))
                    return true;
            return false;
        }));
    }
};

KORVANE_TEST(ShareDialogsTest)

#include "share_dialogs_test.moc"
