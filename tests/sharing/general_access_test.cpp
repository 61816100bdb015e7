/*
 * Plays an owner's steps in the share dialog and checks both what the dialog shows and which
 * requests reach the public link's path. A test builds a ShareDialogFixture, may put a link on the
 * service, then starts showDialog and keeps its task while it clicks named widgets. The helpers
 * poll the widget tree and the service's request log, because answers arrive through the event
 * loop. Each test clicks "shareHubDone" and runs the kept task to its bool result: true after a
 * save or a card's change was tried, even a refused one, false when the owner only copied or
 * generated.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "features/sharing/application/item_public_link_cubit.h"
#include "features/sharing/presentation/general_access_cards.h"
#include "features/sharing/presentation/link_access_section.h"
#include "features/sharing/presentation/share_edit_sheet.h"
#include "share_dialog_fixture.h"
#include "support/test_registry.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// The helpers match this path exactly, so requests to other addresses are not counted. Its
// "item-1" has to stay the same id that the tests pass to itemLinks.
const QString kLinkPath = QStringLiteral("/api/v1/drives/d1/items/item-1/public-link");

// Carries no expiresAt, and the PATCH expected after a plain save of this link has no expiry key
// either.
QJsonObject protectedLink()
{
    return { { "token", "tok-1" }, { "requiresPassword", true }, { "permission", "READ" } };
}

// The copy tests move the clock to 2 September 2026, past this expiry, to make a link already on
// screen run out.
QJsonObject openLink()
{
    return { { "token", "tok-1" }, { "requiresPassword", false }, { "permission", "READ" },
        { "expiresAt", "2026-09-01T00:00:00Z" } };
}

// Searches the whole window, nested widgets included. Callers click the result without a null
// check, so the mode asked for must have a card in the dialog.
GeneralAccessCard* accessCard(ShareDialogFixture& f, GeneralAccessMode mode)
{
    for (auto* card : f.window->findChildren<GeneralAccessCard*>()) {
        if (card->mode() == mode)
            return card;
    }
    return nullptr;
}

// Gives the first selected card's mode, or nothing when no card is selected, which lets a wait
// keep polling until a selection appears. It would not notice two cards selected at once.
std::optional<GeneralAccessMode> selectedMode(ShareDialogFixture& f)
{
    for (auto* card : f.window->findChildren<GeneralAccessCard*>()) {
        if (card->isSelected())
            return card->mode();
    }
    return std::nullopt;
}

// The changing requests sent to the link, as "METHOD body".
QStringList linkChanges(const ShareDialogFixture& f)
{
    QStringList sent;
    for (const auto& request : f.service.requests()) {
        // QJsonObject keeps its keys sorted and the compact form has no spaces, so whole strings
        // can be compared whatever order the sender used. A request without a body reads as
        // "DELETE {}".
        if (request.path == kLinkPath && request.method != "GET")
            sent << QString::fromLatin1(request.method) + u' '
                    + QString::fromUtf8(QJsonDocument(request.jsonObject()).toJson(QJsonDocument::Compact));
    }
    return sent;
}

// Tests compare this with a count taken just before a click, so they do not depend on how many
// reads opening the dialog took.
int linkReads(const ShareDialogFixture& f)
{
    return int(f.service.requestsTo("GET", kLinkPath).size());
}

// isHidden() is true only for a label that was itself hidden, so the text can be read even if a
// parent is not on screen. A hidden label counts as no text.
QString supportingText(AppTextField* field)
{
    QLabel* label = field->findChild<QLabel*>(QStringLiteral("supportingText"));
    return label->isHidden() ? QString() : label->text();
}

// Focus goes to the field before the placeholder is read, and stays there afterwards.
QString hintOf(AppTextField* field)
{
    field->lineEdit()->setFocus(Qt::OtherFocusReason);
    return field->lineEdit()->placeholderText();
}

// The search is repeated inside the wait and its last result is kept, so a timeout gives null and
// callers must check it. It takes the first AppDialog found: an earlier one must be gone before
// another is awaited.
AppDialog* waitForConfirm(ShareDialogFixture& f)
{
    AppDialog* confirm = nullptr;
    waitUntil([&] { return (confirm = f.window->findChild<AppDialog*>()) != nullptr; });
    return confirm;
}

// False while the cards do not exist yet, so it can be polled from the start. It does not tell
// whether a change has begun, so waits after a click pair it with another condition, such as a
// non-empty linkChanges.
bool linkSettled(ShareDialogFixture& f)
{
    const auto* cards = f.find<GeneralAccessCards>("generalAccessCards");
    return cards && !cards->isBusy();
}

} // namespace

// "Accès général" in the share dialog against the loopback service: the ways the dialog
// opens on the link, the cards that change it at once, the settings saved by
// "Enregistrer", the copy of the address and the error box.
class GeneralAccessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "--password-link" opens the password settings once the link is known: an empty
    // field keeps the password of a protected link, and a new link needs one.
    void passwordFocusOpensThePasswordSettings_data()
    {
        QTest::addColumn<bool>("hasLink");
        QTest::addColumn<QString>("hint");
        QTest::newRow("protected link") << true << "Laisser vide pour conserver";
        QTest::newRow("no link") << false << "Mot de passe (8 caractères min.)";
    }
    void passwordFocusOpensThePasswordSettings()
    {
        QFETCH(bool, hasLink);
        QFETCH(QString, hint);
        ShareDialogFixture f;
        QVERIFY(f.open());
        if (hasLink)
            f.itemLinks.setLink("item-1", protectedLink());
        // A QCoro task starts running when it is called, so the widgets can be looked up on the
        // next line. The task is kept because its result is read only after the dialog is closed.
        QCoro::Task<bool> showing = f.showDialog(ShareHubFocus::linkPassword);
        auto* field = f.find<AppTextField>("linkPasswordField");
        // The field can be found before it is shown, so the wait covers both the link's answer and
        // the opening of the settings.
        QVERIFY(waitUntil([&] { return linkSettled(f) && field->isVisibleTo(f.window.get()); }));
        QCOMPARE(selectedMode(f), GeneralAccessMode::passwordLink);
        // The field is empty for a protected link too; the hint is what tells the owner that a
        // password is already set.
        QCOMPARE(field->text(), QString());
        QCOMPARE(hintOf(field), hint);
        auto* save = f.find<AppButton>("linkSaveButton");
        save->click();
        if (hasLink) {
            QVERIFY(waitUntil([&] { return !linkChanges(f).isEmpty() && linkSettled(f); }));
            // No password goes out: the link keeps its own.
            QCOMPARE(linkChanges(f), QStringList { "PATCH {\"allowComment\":false,\"allowWatermark\":false,"
                                                   "\"disableDownload\":false,\"permission\":\"READ\","
                                                   "\"requireAuthentication\":false}" });
        } else {
            // The refusal is read straight after the click, with no wait: the form itself decides,
            // before any request. "1234567" is then one character short of the minimum of 8.
            QCOMPARE(supportingText(field), QStringLiteral("Mot de passe requis"));
            field->setText(QStringLiteral("1234567"));
            save->click();
            QCOMPARE(supportingText(field), QStringLiteral("Minimum 8 caractères"));
            QVERIFY(linkChanges(f).isEmpty());
            // Eleven characters are typed and the service ends up with the eight letters: the
            // spaces around a password are dropped before it is stored.
            field->setText(QStringLiteral("  abcdefgh "));
            save->click();
            QVERIFY(waitUntil([&] { return f.itemLinks.link("item-1").has_value() && linkSettled(f); }));
            QCOMPARE(f.itemLinks.password("item-1"), QStringLiteral("abcdefgh"));
            QCOMPARE(selectedMode(f), GeneralAccessMode::passwordLink);
        }
        f.find<AppButton>("shareHubDone")->click();
        QVERIFY(runTask(std::move(showing)));
    }

    // "--expiry-link" opens the date picker by itself; the day shows in the tile and
    // goes out only with "Enregistrer", as its last second: the link opens all that day.
    void expiryFocusOpensThePickerAndSavesOnlyOnDemand()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        f.itemLinks.setLink("item-1", openLink());
        QCoro::Task<bool> showing = f.showDialog(ShareHubFocus::linkExpiry);
        ShareDatePicker* picker = nullptr;
        // Nothing is clicked here: the focus passed to showDialog is enough to bring up the
        // picker, which is created later and so has to be polled for.
        QVERIFY(waitUntil([&] { return (picker = f.window->findChild<ShareDatePicker*>()) != nullptr; }));
        auto* calendar = picker->findChild<QCalendarWidget*>("expiryCalendar");
        // Opened on the link's own expiry.
        QCOMPARE(calendar->selectedDate(), QDate(2026, 9, 1));
        // setSelectedDate only moves the selection. QCalendarWidget emits activated when the user
        // presses Enter or double-clicks a day, so the test emits it by hand to accept the date.
        calendar->setSelectedDate(QDate(2026, 10, 15));
        Q_EMIT calendar->activated(calendar->selectedDate());
        auto* text = f.find<QLabel>("linkExpiryText");
        QVERIFY(waitUntil([&] { return text->text() == QStringLiteral("15/10/2026"); }));
        QVERIFY(linkChanges(f).isEmpty());
        f.find<AppButton>("linkSaveButton")->click();
        QVERIFY(waitUntil([&] { return !linkChanges(f).isEmpty() && linkSettled(f); }));
        const QJsonObject sent = f.service.requestsTo("PATCH", kLinkPath).first().jsonObject();
        // The expected value is in local time, and QDateTime compares instants, so the request may
        // carry another offset: at UTC+2, 23:59:59 on the 15th equals 21:59:59Z.
        QCOMPARE(QDateTime::fromString(sent.value("expiresAt").toString(), Qt::ISODate),
            QDateTime(QDate(2026, 10, 15), QTime(23, 59, 59)));
        // Setting a day and removing the expiry use separate keys; a save that sets one must not
        // also ask for the removal.
        QVERIFY(!sent.contains("removeExpiresAt"));
        f.find<AppButton>("shareHubDone")->click();
        QVERIFY(runTask(std::move(showing)));
    }

    // The cards that act at once: an open link takes the password off a protected one
    // there and then; "restricted" asks first, and "Annuler" sends nothing.
    void cardsThatActAtOnce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("asks");
        // Written in the form linkChanges gives and compared with its whole list, so a second
        // request would fail the row as surely as a wrong one.
        QTest::addColumn<QString>("sent");
        QTest::newRow("public on a protected link")
            << int(GeneralAccessMode::publicLink) << false << "PATCH {\"removePassword\":true}";
        QTest::newRow("restricted") << int(GeneralAccessMode::restricted) << true << "DELETE {}";
    }
    void cardsThatActAtOnce()
    {
        QFETCH(int, mode);
        QFETCH(bool, asks);
        QFETCH(QString, sent);
        ShareDialogFixture f;
        QVERIFY(f.open());
        f.itemLinks.setLink("item-1", protectedLink());
        QCoro::Task<bool> showing = f.showDialog(ShareHubFocus::link);
        QVERIFY(waitUntil([&] { return linkSettled(f) && selectedMode(f) == GeneralAccessMode::passwordLink; }));
        // A card that asks is played twice: this first round cancels and must leave the selection
        // and the link as they were, the second one confirms.
        if (asks) {
            accessCard(f, GeneralAccessMode(mode))->click();
            AppDialog* confirm = waitForConfirm(f);
            QVERIFY(confirm);
            // The dialog's first action cancels and its last one confirms.
            static_cast<QAbstractButton*>(confirm->actions().first())->click();
            // The cancelled dialog must have left the window before the card is clicked again, or
            // waitForConfirm could return the old one.
            QVERIFY(waitUntil([&] { return f.window->findChild<AppDialog*>() == nullptr; }));
            QCOMPARE(selectedMode(f), GeneralAccessMode::passwordLink);
            QVERIFY(linkChanges(f).isEmpty());
        }
        accessCard(f, GeneralAccessMode(mode))->click();
        if (asks) {
            AppDialog* confirm = waitForConfirm(f);
            QVERIFY(confirm);
            static_cast<QAbstractButton*>(confirm->actions().last())->click();
        }
        QVERIFY(waitUntil([&] { return !linkChanges(f).isEmpty() && linkSettled(f); }));
        // For the public card this also checks that no confirmation was opened, since nothing here
        // would have answered it.
        QVERIFY(!f.window->findChild<AppDialog*>());
        QCOMPARE(linkChanges(f), QStringList { sent });
        QCOMPARE(selectedMode(f), GeneralAccessMode(mode));
        // The settings panel belongs to the modes that have a link: visible after "public", hidden
        // after "restricted".
        QCOMPARE(f.find<QWidget>("linkSettingsPanel")->isVisibleTo(f.window.get()),
            mode != int(GeneralAccessMode::restricted));
        f.find<AppButton>("shareHubDone")->click();
        QVERIFY(runTask(std::move(showing)));
    }

    // The active link's address is copied and the button says so for a while; a shown
    // link that has expired meanwhile is never replaced by a new open one.
    void copyGivesTheActiveAddressAndNeverReplacesAnExpiredLink()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        f.itemLinks.setLink("item-1", openLink());
        QCoro::Task<bool> showing = f.showDialog(ShareHubFocus::link);
        auto* copy = f.find<AppButton>("linkCopyButton");
        QVERIFY(waitUntil([&] { return linkSettled(f) && copy->isEnabled(); }));
        copy->click();
        QVERIFY(waitUntil([&] { return !f.clipboard.isEmpty(); }));
        // The fixture's clipboard is a list of the copies made, so its size, still 1 further down,
        // shows that the expired link was not copied.
        QCOMPARE(f.clipboard, QStringList { "https://partage.korvane.test/share/tok-1" });
        QCOMPARE(copy->label(), QStringLiteral("Lien copié"));
        // The flag is already up and its timer running, so the spy waits only for the time left, 5
        // seconds at most.
        QSignalSpy flagDropped(f.window->findChild<QTimer*>("linkCopiedTimer"), &QTimer::timeout);
        QVERIFY(flagDropped.wait(5000));
        QCOMPARE(copy->label(), QStringLiteral("Copier le lien"));

        // The link ran out on 1 September at 00:00 UTC, 32 hours before this time. The dialog
        // still shows it as active, and the next click on copy is what finds out.
        f.clock.set(QDateTime(QDate(2026, 9, 2), QTime(8, 0), Qt::UTC));
        const int readsBefore = linkReads(f);
        copy->click();
        QVERIFY(waitUntil([&] { return !f.toastTexts().isEmpty(); }));
        QVERIFY(f.toastTexts().first().startsWith(QStringLiteral("Ce lien n'est plus actif")));
        QVERIFY(linkReads(f) >= readsBefore + 2); // looked at anew, then reloaded
        QVERIFY(linkChanges(f).isEmpty());
        QCOMPARE(f.clipboard.size(), 1);
        QVERIFY(waitUntil([&] { return linkSettled(f) && selectedMode(f) == GeneralAccessMode::restricted; }));
        f.find<AppButton>("shareHubDone")->click();
        // False: the link was copied and reloaded, but the owner changed nothing.
        QVERIFY(!runTask(std::move(showing)));
    }

    // The dialog closed while the copy still waits for the service, and while the
    // "Lien copié" flag runs: the answer and the timer find nothing to touch.
    void lateAnswersAndTimersTouchNothingOnceClosed()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        f.itemLinks.setLink("item-1", openLink());
        QCoro::Task<bool> showing = f.showDialog(ShareHubFocus::link);
        auto* copy = f.find<AppButton>("linkCopyButton");
        QVERIFY(waitUntil([&] { return linkSettled(f) && copy->isEnabled(); }));
        copy->click();
        // The label is checked with no wait after the click, so the flag is still up when the
        // dialog closes below.
        QCOMPARE(copy->label(), QStringLiteral("Lien copié"));
        f.clock.set(QDateTime(QDate(2026, 9, 2), QTime(8, 0), Qt::UTC));
        const int readsBefore = linkReads(f);
        // With the clock past the expiry, this click has to ask the service again. Closing follows
        // before the event loop runs, so the answer can only arrive after that.
        copy->click();
        f.find<AppButton>("shareHubDone")->click();
        QVERIFY(!runTask(std::move(showing)));
        // Exactly one more read, the check begun by the click. In an open dialog a reload would
        // follow, as the test above shows; here it must not.
        QVERIFY(waitUntil([&] { return linkReads(f) == readsBefore + 1; }));
        // Waits 200 ms longer than the flag lasts, so a timer left running would have fired before
        // the last checks.
        QTest::qWait(LinkAccessSection::kCopiedFlagMs + 200);
        QVERIFY(f.toastTexts().isEmpty());
        QCOMPARE(linkReads(f), readsBefore + 1);
        QVERIFY(linkChanges(f).isEmpty());
    }

    // A generated password is offered for copy by a tap on the field, then forgotten
    // once edited.
    void generatedPasswordIsCopiedOnTapAndForgottenOnEdit()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        QCoro::Task<bool> showing = f.showDialog(ShareHubFocus::linkPassword);
        auto* field = f.find<AppTextField>("linkPasswordField");
        QVERIFY(waitUntil([&] { return linkSettled(f) && field->isVisibleTo(f.window.get()); }));
        // No link was set, so the field starts with the text for a new link, which needs a
        // password.
        QCOMPARE(supportingText(field), QStringLiteral("Requis pour ouvrir le lien."));
        f.find<AppButton>("linkGeneratePassword")->click();
        const QString generated = field->text();
        QCOMPARE(generated.size(), 16);
        QCOMPARE(supportingText(field), QStringLiteral("Touchez le champ pour copier le mot de passe."));
        // The tap is emitted directly instead of through a mouse event. This copy is read from the
        // system clipboard, not from the fixture's list used for link addresses.
        Q_EMIT field->tapped();
        QCOMPARE(QGuiApplication::clipboard()->text(), generated);
        QCOMPARE(supportingText(field), QStringLiteral("Mot de passe copié"));
        QSignalSpy flagDropped(f.window->findChild<QTimer*>("passwordCopiedTimer"), &QTimer::timeout);
        QVERIFY(flagDropped.wait(5000));
        // When the flag drops, the offer to copy comes back, because the field still holds the
        // generated password.
        QCOMPARE(supportingText(field), QStringLiteral("Touchez le champ pour copier le mot de passe."));
        // One character less leaves 15, still above the minimum of 8, so it is the edit itself,
        // not the length, that ends the offer to copy.
        field->setText(generated.chopped(1));
        QCOMPARE(supportingText(field), QStringLiteral("Requis pour ouvrir le lien."));
        QVERIFY(linkChanges(f).isEmpty());
        f.find<AppButton>("shareHubDone")->click();
        QVERIFY(!runTask(std::move(showing)));
    }

    // A link made elsewhere while the owner saved: the link shown is the service's, the
    // owner's settings (the typed password among them) stay on screen, and it is said.
    void settingsNotAppliedKeepTheFormAsTyped()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        QCoro::Task<bool> showing = f.showDialog(ShareHubFocus::linkPassword);
        auto* field = f.find<AppTextField>("linkPasswordField");
        QVERIFY(waitUntil([&] { return linkSettled(f) && field->isVisibleTo(f.window.get()); }));
        // Set only after the dialog has loaded and found no link, so the save below starts from a
        // state the service no longer has.
        f.itemLinks.setLink("item-1", QJsonObject { { "token", "autre" }, { "requiresPassword", false } });
        field->setText(QStringLiteral("motdepasse-fort"));
        f.find<AppButton>("linkSaveButton")->click();
        QVERIFY(waitUntil([&] { return !f.toastTexts().isEmpty(); }));
        QCOMPARE(f.toastTexts().first(), ItemPublicLinkCubit::kNotAppliedMessage);
        QCOMPARE(field->text(), QStringLiteral("motdepasse-fort"));
        // The card keeps the owner's choice although the service's link is open, and the check
        // below shows that the typed password did not reach that link.
        QCOMPARE(selectedMode(f), GeneralAccessMode::passwordLink);
        QVERIFY(f.itemLinks.password("item-1").isEmpty());
        f.find<AppButton>("shareHubDone")->click();
        // True although the settings were not applied: a save was tried.
        QVERIFY(runTask(std::move(showing)));
    }

    // A refused change shows the scrubbed message above the cards; "Réessayer" reloads.
    void aFailedChangeShowsTheErrorBoxAndRetryReloads()
    {
        ShareDialogFixture f;
        QVERIFY(f.open());
        QCoro::Task<bool> showing = f.showDialog(ShareHubFocus::link);
        QVERIFY(waitUntil([&] { return linkSettled(f); }));
        auto* box = f.find<QWidget>("linkAccessError");
        QVERIFY(!box->isVisibleTo(f.window.get()));
        // Armed after the first load, so it meets the card's click. The refusal's text holds an
        // id, whose first group is looked for below to show that the owner never sees it.
        f.itemLinks.refuseNextChange(FakeResponse::error(
            403, QStringLiteral("Refus pour 0b9f1c2e-4c7a-4d8e-9a8b-1234567890ab"), QStringLiteral("FORBIDDEN")));
        accessCard(f, GeneralAccessMode::publicLink)->click();
        QVERIFY(waitUntil([&] { return box->isVisibleTo(f.window.get()); }));
        const QString message = f.find<QLabel>("linkAccessErrorMessage")->text();
        QVERIFY(!message.isEmpty());
        QVERIFY(!message.contains(QStringLiteral("0b9f1c2e")));
        // The cards stay usable while the error shows.
        QVERIFY(!f.find<GeneralAccessCards>("generalAccessCards")->isBusy());
        // Counted after the refusal has been shown, so the one extra read expected below is the
        // retry's own.
        const int readsBefore = linkReads(f);
        f.find<AppButton>("linkAccessRetry")->click();
        QVERIFY(waitUntil([&] { return !box->isVisibleTo(f.window.get()) && linkSettled(f); }));
        QCOMPARE(linkReads(f), readsBefore + 1);
        f.find<AppButton>("shareHubDone")->click();
        QVERIFY(runTask(std::move(showing)));
    }
};

// The class declares Q_OBJECT inside a .cpp file, so the moc output has to be included after its
// full definition; without it the meta-object code would be missing.
KORVANE_TEST(GeneralAccessTest)

#include "general_access_test.moc"
