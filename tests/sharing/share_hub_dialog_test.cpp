/*
 * Drives the share dialog through its widgets, against a fake service held by the fixture. A test
 * opens the window, seeds the shares the first list must show, then starts showDialog(), whose
 * task stays pending while the dialog is open. Clicks and keys go to widgets looked up by name,
 * and waitUntil covers what arrives later, such as list answers, suggestions and toasts. Closing
 * the dialog ends the task, and runTask then gives its answer: true once a change was started,
 * false otherwise. That is why the task is held in a variable and run last.
 */
#include "core/common/file_name_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/support/keyboard_focus.h"
#include "features/sharing/presentation/access_list_components.h"
#include "features/sharing/presentation/share_overlay.h"
#include "share_dialog_fixture.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QtTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// All three entries contain "an" ("Ana", "Nantes", "Analyse"), "ana" is in the first and the last,
// and "bea" is in one only. The searches below count on these overlaps, so renaming an entry
// changes what they offer.
void seedDirectory(FakeShares& shares)
{
    shares.addRecipient({ { "id", "u-ana" }, { "type", "USER" }, { "displayName", "Ana Lima" }, { "email", "ana@k.fr" } });
    shares.addRecipient({ { "id", "u-bea" }, { "type", "USER" }, { "displayName", "Bea Nantes" }, { "email", "bea@k.fr" } });
    shares.addRecipient({ { "id", "g-an" }, { "type", "GROUP" }, { "displayName", "Equipe Analyse" }, { "memberCount", 4 } });
}

// Finds the row by its exact accessible name and sends it a real mouse click. It returns straight
// after the click, so the loop does not go on over rows that the click may have removed. False
// means that no such row is on offer.
bool clickRow(ShareDialogFixture& f, const QString& name)
{
    for (QWidget* row : f.named("suggestionRow")) {
        if (row->accessibleName() == name) {
            QTest::mouseClick(row, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

void search(ShareDialogFixture& f, const QString& text)
{
    f.find<AppTextField>("recipientSearchField")->setText(text);
    // Firing the debounce by hand spares the test its delay. The answer still comes later, so
    // callers wait for the rows or the message they expect.
    if (f.debounce && f.debounce->pending())
        f.debounce->fire();
}

} // namespace

class ShareHubDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The item's name under the title reads as it is (no direction controls, one line),
    // cut with "…" when the header is too narrow for it; its tooltip holds it whole, and
    // the close button stays in sight.
    void theHeaderShowsTheItemNameAsItReads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        // With no blank there is nowhere to wrap the line, so the label has to cut it.
        QTest::newRow("long, no blank") << QString(300, QLatin1Char('x')) + QStringLiteral(".pdf") << true;
        // U+202E turns the reading direction round: left in the text, it would make this name look
        // like "photoexe.jpg".
        QTest::newRow("override") << QStringLiteral("photo\u202Egpj.exe") << false;
        QTest::newRow("line break") << QStringLiteral("Rapport\nfinal.pdf") << false;
    }
    void theHeaderShowsTheItemNameAsItReads()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        ShareDialogFixture f;
        f.itemName = name;
        QVERIFY(f.open());
        QCoro::Task<bool> showing = f.showDialog();
        QLabel* label = nullptr;
        QVERIFY(waitUntil([&] { return (label = f.find<QLabel>("shareHubItemName")) && label->isVisible(); }));
        // What fits depends on the width the layout gives the label, so the text is measured
        // against the label's own contents until the cut has been made.
        QVERIFY(waitUntil(
            [&] { return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(); }));
        QCOMPARE(label->text().endsWith(QChar(0x2026)), cut);
        if (!cut)
            QCOMPARE(label->text(), displayName(name));
        QVERIFY(!label->text().contains(QChar(0x202E)) && !label->text().contains(QLatin1Char('\n')));
        // The tooltip may carry zero-width spaces (U+200B), which are taken out before comparing.
        // toolTip() returns a copy, so the label keeps its own.
        QCOMPARE(label->toolTip().remove(QChar(0x200B)), displayName(name));
        auto* close = f.find<AppIconButton>("shareHubClose");
        QVERIFY(close->isVisible());
        // The point is the button's right edge in window coordinates. A label that asked for the
        // full width of a 300-letter name would push it past the window.
        QVERIFY(close->mapTo(f.window.get(), QPoint(close->width(), 0)).x() <= f.window->width());
        close->click();
        QVERIFY(!runTask(std::move(showing)));
    }

    // Five shares go in and three tiles come out: s4 is revoked and s5 has a principal type that
    // is not known, so neither is shown.
    void theAccessListShowsActiveResolvableShares()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        f.shares.addShare("item-1", userShare("s1", "u-ana", "Ana Lima", "WRITE"));
        f.shares.addShare("item-1", userShare("s2", "g1", "Equipe", "READ", "GROUP"));
        // The address serves as both id and name here. The tile shortens it to "jo", the part
        // before the @, and the whole address moves to the subtitle.
        QJsonObject external = userShare("s3", "jo@part.fr", "jo@part.fr", "COMMENT", "EXTERNAL_EMAIL");
        // Ten o'clock UTC falls on 5 July from UTC-10 to UTC+13, so the date expected below does
        // not hang on the machine's time zone.
        external.insert("expiresAt", "2026-07-05T10:00:00Z");
        f.shares.addShare("item-1", external);
        QJsonObject revoked = userShare("s4", "u-old", "Ancien");
        revoked.insert("revokedAt", "2026-01-01T00:00:00Z");
        f.shares.addShare("item-1", revoked);
        f.shares.addShare("item-1", userShare("s5", "u-x", "Inconnu", "READ", "ROBOT"));
        QCoro::Task<bool> showing = f.showDialog();
        QVERIFY(waitUntil([&] { return f.named("accessMemberTile").size() == 3; }));
        QStringList names;
        for (QWidget* tile : f.named("accessMemberTile"))
            names.append(tile->accessibleName());
        // The comparison covers the order of the tiles as well as their names, and the last
        // subtitle read next belongs to "jo" for that reason.
        QCOMPARE(names, (QStringList { "Ana Lima", "Equipe", "jo" }));
        QCOMPARE(f.named("accessSubtitle").last()->toolTip(), QStringLiteral("jo@part.fr • Expire le 05/07/2026"));
        f.find<AppButton>("shareHubDone")->click();
        QVERIFY(!runTask(std::move(showing)));
    }

    // The failure is shown, the list stays as it was, and the dialog still answers that
    // a change was started.
    void aRefusedRemovalIsShownAndTheDialogAnswersChanged()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        f.shares.addShare("item-1", userShare("s1", "u-ana", "Ana Lima", "WRITE"));
        // Only changes are refused: the list is still read, so the row and its menu button appear.
        f.shares.refuseChanges(FakeResponse::error(403, "interdit", "FORBIDDEN"));
        QCoro::Task<bool> showing = f.showDialog();
        QVERIFY(waitUntil([&] { return f.named("shareMoreButton").size() == 1; }));
        static_cast<QAbstractButton*>(f.named("shareMoreButton").first())->click();
        // The click has returned and the menu is there, so the test can trigger its actions
        // directly.
        auto* menu = f.window->findChild<QMenu*>("shareMoreMenu");
        QVERIFY(menu);
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Bloquer cette personne"));
        // The first action is the removal. It sends nothing by itself: a confirmation opens, and
        // its last button is the one that goes ahead.
        menu->actions().first()->trigger();
        AppDialog* confirm = nullptr;
        QVERIFY(waitUntil([&] { return (confirm = f.window->findChild<AppDialog*>()) != nullptr; }));
        QVERIFY(confirm->findChild<QLabel*>() != nullptr);
        static_cast<QAbstractButton*>(confirm->actions().last())->click();
        QVERIFY(waitUntil([&] { return !f.toastTexts().isEmpty(); }));
        // Exactly one DELETE: a refusal is not tried again.
        QCOMPARE(f.requests("DELETE", kSharesRoute + "/:shareId"), 1);
        // The row must come back with its button enabled, or the user could not try again after
        // the refusal.
        QVERIFY(waitUntil([&] { return f.named("shareMoreButton").size() == 1; }));
        QVERIFY(f.named("shareMoreButton").first()->isEnabled());
        f.find<AppIconButton>("shareHubClose")->click();
        QVERIFY(runTask(std::move(showing)));
    }

    // One dialog goes from typed text to a batch that is refused in part. Each block starts from
    // what the one before left staged, so the counts (one recipient, then three, then one) hold
    // only in this order.
    void stagingTypedAddressesAndSuggestions()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        seedDirectory(f.shares);
        // Ana already has access, which keeps her out of the suggestions for "an" and leads to the
        // message awaited for "ana".
        f.shares.addShare("item-1", userShare("s1", "u-ana", "Ana Lima"));
        QCoro::Task<bool> showing = f.showDialog();
        QVERIFY(waitUntil([&] { return f.named("accessMemberTile").size() == 1; }));
        auto* field = f.find<AppTextField>("recipientSearchField");
        QVERIFY(f.named("stagedBlock").isEmpty());

        // Text that is not an address stages nothing on Enter and stays in the field to be
        // corrected.
        field->setText("pas une adresse");
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("pas une adresse"));
        QVERIFY(f.named("stagedBlock").isEmpty());

        // The blanks around the address are ignored, so the second round finds the same recipient.
        // The singular notice below shows that only one was staged.
        for (int i = 0; i < 2; ++i) {
            field->setText(" marc@part.fr ");
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        }
        QCOMPARE(f.find<QLabel>("emailNotice")->text(), QStringLiteral("Un e-mail d'invitation sera envoyé à ce destinataire."));
        QCOMPARE(f.named("externalSecurityCallout").size(), 1);
        // The second time the address stayed in the field: it is staged already.
        QCOMPARE(field->text(), QStringLiteral(" marc@part.fr "));

        // Three entries match "an", but Ana has access already, so two are offered.
        search(f, "an");
        QVERIFY(waitUntil([&] { return !f.named("suggestionRow").isEmpty(); }));
        QStringList offered;
        for (QWidget* row : f.named("suggestionRow"))
            offered.append(row->accessibleName());
        QCOMPARE(offered, (QStringList { "Bea Nantes", "Equipe Analyse" }));
        QVERIFY(clickRow(f, "Equipe Analyse"));
        QCOMPARE(field->text(), QString());
        search(f, "bea");
        QVERIFY(waitUntil([&] { return !f.named("suggestionRow").isEmpty(); }));
        QVERIFY(clickRow(f, "Bea Nantes"));
        QCOMPARE(f.find<QLabel>("emailNotice")->text(),
            QStringLiteral("Un e-mail d'invitation sera envoyé à ces 3 destinataires (chaque membre des groupes compris)."));
        QCOMPARE(f.find<AppButton>("shareButton")->label(), QStringLiteral("Partager (3)"));

        // "ana" matches Ana Lima, who has access, and "Equipe Analyse", which is staged. Nobody is
        // left to offer, so the message takes the place of the rows.
        search(f, "ana");
        QVERIFY(waitUntil([&] { return !f.named("allHaveAccess").isEmpty(); }));

        // The refusal is set before the click, so that the batch meets it: Bea is turned down
        // while the other two are added.
        f.shares.rejectInBatch("u-bea", "Politique de partage");
        f.find<QCheckBox>("downloadBanCheck")->setChecked(true);
        f.find<AppButton>("shareButton")->click();
        const QString partial = QStringLiteral("1 destinataire n'a pas pu être ajouté :\nBea Nantes — Politique de partage");
        QVERIFY(waitUntil([&] { return f.toastTexts().contains(partial); }));
        // Back to the singular: the two recipients added have left the staged block and Bea alone
        // remains.
        QCOMPARE(f.find<QLabel>("emailNotice")->text(), QStringLiteral("Un e-mail d'invitation sera envoyé à ce destinataire."));
        // Ana's seeded share plus the two that were accepted.
        QCOMPARE(f.shares.shares("item-1").size(), 3);
        const QJsonObject body = f.service.requestsTo("POST", kSharesRoute + "/batch").first().jsonObject();
        QCOMPARE(body.value("disableDownload").toBool(), true);
        // Nothing in the test picks a permission, so READ is the dialog's default.
        QCOMPARE(body.value("permission").toString(), QStringLiteral("READ"));
        QVERIFY(waitUntil([&] { return f.named("accessMemberTile").size() == 3; }));

        // Bea Nantes, refused, is still staged: "Terminé" closes all the same and answers
        // that something changed.
        f.find<AppButton>("shareHubDone")->click();
        QVERIFY(!shownDialog(f));
        QVERIFY(runTask(std::move(showing)));
    }

    // In a window of 1000 x 700, a recipient picked from the suggestions (a click, or the
    // address typed and Enter) leaves the search field in view with the keys in it, for
    // the next name.
    void theSearchStaysInViewOnceARecipientIsPicked_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("a suggestion clicked") << false;
        QTest::newRow("an address typed") << true;
    }
    void theSearchStaysInViewOnceARecipientIsPicked()
    {
        QFETCH(bool, typed);
        ShareDialogFixture f;
        QVERIFY(f.open(1000, 700));
        f.window->activateWindow();
        // Qt reports no focus widget while the application has no active window, so the focus
        // check further down needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        seedDirectory(f.shares);
        // Six members lengthen the scrolled content, which gives the search field something to be
        // pushed out of view by.
        for (int i = 0; i < 6; ++i)
            f.shares.addShare("item-1", userShare(QStringLiteral("s%1").arg(i), QStringLiteral("u-%1").arg(i), QStringLiteral("Membre %1").arg(i)));
        QCoro::Task<bool> showing = f.showDialog();
        QVERIFY(waitUntil([&] { return f.named("accessMemberTile").size() == 6; }));
        auto* field = f.find<AppTextField>("recipientSearchField");
        // Real clicks and keys, rather than setText, bring the focus where a user's would be. The
        // last check depends on that.
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
        if (typed) {
            QTest::keyClicks(field->lineEdit(), QStringLiteral("claire@exemple.fr"));
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        } else {
            QTest::keyClicks(field->lineEdit(), QStringLiteral("bea"));
            if (f.debounce && f.debounce->pending())
                f.debounce->fire();
            QVERIFY(waitUntil([&] { return !f.named("suggestionRow").isEmpty(); }));
            QVERIFY(clickRow(f, "Bea Nantes"));
        }
        QVERIFY(waitUntil([&] { return !f.named("stagedBlock").isEmpty(); }));
        // Lets the event loop settle the layout and any scrolling that staging set off, before
        // positions are measured.
        QTest::qWait(50);
        auto* scroll = f.find<QScrollArea>("shareHubScroll");
        // The field's rectangle in viewport coordinates. It must lie wholly inside: a top of -8,
        // for example, means that its upper edge is scrolled away.
        const QRect shown(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown),
            qPrintable(QStringLiteral("field at %1, viewport %2 high").arg(shown.top()).arg(scroll->viewport()->height())));
        const QWidget* focused = QApplication::focusWidget();
        // The message is built even when the check holds, hence the test for null.
        QVERIFY2(focused == field->lineEdit(), focused ? focused->metaObject()->className() : "nothing");
        f.find<AppIconButton>("shareHubClose")->click();
        QVERIFY(!runTask(std::move(showing)));
    }

    // Every way out of the dialog ("Fermer", "Terminé", Escape, a click outside) closes it
    // at once, with no question in between, also with recipients staged: they go with it,
    // unsent.
    void everyWayOutClosesAtOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("staged");
        // Four ways, each with and without a staged recipient, make eight rows. The names go
        // through fromUtf8 because of the accent in "Terminé".
        for (const char* way : { "Fermer", "Terminé", "Escape", "outside" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1, nothing staged").arg(QString::fromUtf8(way))))
                << QString::fromUtf8(way) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, a recipient staged").arg(QString::fromUtf8(way))))
                << QString::fromUtf8(way) << true;
        }
    }
    void everyWayOutClosesAtOnce()
    {
        QFETCH(QString, way);
        QFETCH(bool, staged);
        ShareDialogFixture f;
        QVERIFY(f.open());
        QCoro::Task<bool> showing = f.showDialog();
        auto* hub = f.find<ShareOverlay>("shareHubDialog");
        auto* field = f.find<AppTextField>("recipientSearchField");
        QVERIFY(hub && field);
        if (staged) {
            field->setText("marc@part.fr");
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
            QVERIFY(!f.named("stagedBlock").isEmpty());
        }
        // The overlay also covers the area around the card, so a click at its point (2, 2) is a
        // click outside.
        if (way == QLatin1String("Fermer"))
            f.find<AppIconButton>("shareHubClose")->click();
        else if (way == QStringLiteral("Terminé"))
            f.find<AppButton>("shareHubDone")->click();
        else if (way == QLatin1String("Escape"))
            QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
        else
            QTest::mouseClick(hub, Qt::LeftButton, {}, QPoint(2, 2));
        // Nothing is waited for here: the overlay must be finished when the click or key returns.
        // It is read before runTask ends the task, while the pointer can still be used.
        QVERIFY(hub->isFinished());
        QVERIFY(!shownDialog(f));
        QVERIFY(!runTask(std::move(showing)));
        // Only reads reached the service, which proves that the staged recipient was dropped and
        // not sent.
        for (const RecordedRequest& request : f.service.requests())
            QCOMPARE(request.method, QByteArray("GET"));
    }

    // However it closes, the dialog hands the keyboard back to the control it was opened
    // from, with its focus ring when the keyboard had brought the focus there.
    void theFocusGoesBackToWhereTheDialogWasOpenedFrom_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<bool>("openerHidden");
        for (const char* way : { "Escape", "Terminé", "Fermer", "scrim" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1, reached by Tab").arg(QString::fromUtf8(way))))
                << QString::fromUtf8(way) << true << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, clicked").arg(QString::fromUtf8(way))))
                << QString::fromUtf8(way) << false << false;
        }
        // A hidden widget cannot take the focus back, so the list marked as main view is expected
        // to get it.
        QTest::newRow("Escape, the opener hidden meanwhile: the main view") << "Escape" << true << true;
    }
    void theFocusGoesBackToWhereTheDialogWasOpenedFrom()
    {
        QFETCH(QString, way);
        QFETCH(bool, byKeyboard);
        QFETCH(bool, openerHidden);
        ShareDialogFixture f;
        QVERIFY(f.open());
        // First in the window's chain, where the focus would fall if left to the toolkit.
        auto* before = new AppButton(QStringLiteral("Avant"), AppButtonVariant::Text, f.window.get());
        auto* opener = new AppButton(QStringLiteral("Partager"), AppButtonVariant::Text, f.window.get());
        opener->move(0, 60);
        auto* list = new QListView(f.window.get());
        list->setGeometry(0, 120, 300, 200);
        markMainView(list);
        before->show();
        opener->show();
        list->show();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // The reason given to setFocus is what tells the focus ring a Tab from a click. The next
        // line checks this starting state, so that the same comparison at the end means something.
        opener->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::MouseFocusReason);
        QCOMPARE(KeyboardFocusRing::wasReachedByKeyboard(opener), byKeyboard);
        QCoro::Task<bool> showing = f.showDialog();
        auto* dialog = f.find<QWidget>("shareHubDialog");
        QVERIFY(dialog && dialog->isVisible());
        // Escape is sent to the focused widget, so the focus must be inside the dialog first.
        // isAncestorOf answers false for null, which keeps the wait going while nothing has the
        // focus.
        QVERIFY(waitUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));
        // Hidden only now that the dialog holds the focus: hiding a focused widget makes Qt pass
        // the focus on by itself, which would blur what is being tested.
        opener->setVisible(!openerHidden);
        if (way == QLatin1String("Escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (way == QStringLiteral("Terminé"))
            f.find<AppButton>("shareHubDone")->click();
        else if (way == QLatin1String("Fermer"))
            f.find<AppIconButton>("shareHubClose")->click();
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
        // The task is run to its end first, as the focus is handed back by the time the dialog has
        // answered.
        QVERIFY(!runTask(std::move(showing)));
        if (openerHidden) {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
            return;
        }
        QCOMPARE(QApplication::focusWidget(), opener);
        QCOMPARE(KeyboardFocusRing::wasReachedByKeyboard(opener), byKeyboard);
    }

private:
    // A dialog of the window still on screen once the share dialog was left.
    static bool shownDialog(ShareDialogFixture& f)
    {
        // A closed dialog can remain a child of the window until it is deleted, so being visible
        // counts, not merely existing.
        for (const AppDialog* d : f.window->findChildren<AppDialog*>()) {
            if (d->isVisible())
                return true;
        }
        return false;
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included here, after the class it
// describes.
KORVANE_TEST(ShareHubDialogTest)

#include "share_hub_dialog_test.moc"
