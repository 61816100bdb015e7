/*
 * Drives the account security page through its widgets against a fake account service, and checks
 * both what the user sees and what the service received. A test builds a PageScreen, may change
 * the service's state between startService() and openPage(), then acts by clicks, keys or texts
 * and waits for the answer to show. Widgets are found by object name, so renaming one in the page
 * breaks the lookups here. Time comes from two sources: session ages from the fixture's clock, the
 * clipboard wipe from a timer source moved by hand. Both test classes are registered at the end.
 */
#include "account_fixture.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/elided_name_label.h"
#include "design_system/manual_timer_source.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_spec.h"
#include "design_system/toast/toast_view.h"
#include "error_views/error_snackbar.h"
#include "features/security/presentation/account_glyph.h"
#include "features/security/presentation/secret_clipboard.h"
#include "features/security/presentation/security_page.h"
#include "features/security/presentation/security_status_chip.h"
#include "features/security/presentation/session_row.h"
#include "features/security/presentation/sessions_section.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <utility>

using namespace korvane;
using korvane::test::AccountFixture;

namespace {

// Finds the label by object name as a QLabel, then narrows it to the eliding type. The result is
// null when the row has no such label or when it is of another class.
ElidedNameLabel* sessionLabel(QWidget* row)
{
    return dynamic_cast<ElidedNameLabel*>(row->findChild<QLabel*>(QStringLiteral("sessionLabel")));
}

} // namespace
using korvane::test::FakeAccountService;
using korvane::test::FakeResponse;
using korvane::test::ManualTimerSource;
using korvane::test::waitUntil;

namespace {

// Reads the line under the field. It is empty when there is nothing to say, but it also carries a
// hint: the new password field shows its strength rule there once its error is cleared.
QString fieldError(AppTextField* field)
{
    return field->findChild<QLabel*>(QStringLiteral("supportingText"))->text();
}

// Collects the messages of the toasts active at this moment, duplicates included, so a test can
// count repeated ones.
QStringList toastTexts(QWidget* window)
{
    QStringList texts;
    for (ToastView* toast : KorvaToast::of(window)->active())
        texts.append(toast->spec().message);
    return texts;
}

// The security page in a window over the account fixture, with the clipboard wipe on a
// timer the test moves.
struct PageScreen {
    // Members are destroyed in reverse order: the window goes first and takes the page with it,
    // while the timers and the fixture that the page was given are still alive. Keep the window
    // declared after both.
    AccountFixture f;
    ManualTimerSource clipboardTimers;
    QWidget window;
    SecurityPage* page = nullptr;
    int backs = 0;

    // The && matters: the page is not opened over a service that failed to start.
    bool start() { return startService() && openPage(); }

    // The service with a current session on this application and a phone browser.
    bool startService()
    {
        // The account is touched only after the fixture has started, so a test that presets
        // sessions or a second factor must do so after this call.
        if (!f.start())
            return false;
        // Replaces the whole list, so the tests can rely on exactly two rows, the current session
        // first. Its last activity, 11:58, is what the fixture's clock turns into "Vue il y a 2
        // min".
        f.account->sessions = QJsonArray {
            FakeAccountService::sessionJson(QStringLiteral("s-me"), {}, QStringLiteral("Korvane/0.1.0"),
                QStringLiteral("2025-03-14T11:58:00Z"), true),
            FakeAccountService::sessionJson(QStringLiteral("s-phone"), {},
                QStringLiteral("Mozilla/5.0 (Linux; Android 14) Chrome/121 Mobile Safari/537"),
                QStringLiteral("2025-03-13T09:00:00Z")),
        };
        return true;
    }

    bool openPage()
    {
        // Wider than the page's content column, so that the centring of the column can be checked.
        window.resize(1000, 900);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The page is a child of the window, which owns it; the pointer kept here is for lookups.
        // Going back only raises a counter, since there is no navigation in this window.
        page = new SecurityPage(SecurityPageDependencies { .repository = *f.repository,
                                    .clock = f.clock,
                                    .onBack = [this] { ++backs; },
                                    .clipboardTimers = &clipboardTimers },
            &window);
        layout->addWidget(page);
        window.show();
        // The sections load separately, so this waits for the sessions, the profile and the second
        // factor. Either view of the latter will do, because some tests turn it on before the page
        // opens.
        return waitUntil([this] {
            return page->findChild<QWidget*>(QStringLiteral("sessionsList"))
                && page->findChild<QWidget*>(QStringLiteral("profileForm"))
                && (page->findChild<QWidget*>(QStringLiteral("mfaDisabledView"))
                    || page->findChild<QWidget*>(QStringLiteral("mfaEnabledView")));
        });
    }

    // Searches the whole tree below the page and returns null when the name is absent or belongs
    // to another type. Several tests use that null to check that a view has gone.
    template <typename T = QWidget> T* child(const QString& name) const { return page->findChild<T*>(name); }

    AppTextField* field(const QString& name) const { return child<AppTextField>(name); }

    // Searched from the window rather than the page, and null while no dialog is there.
    AppDialog* dialog() const { return window.findChild<AppDialog*>(); }
    // The dialog's actions are in a fixed order: 0 declines and 1 confirms. A QVERIFY that fails
    // here marks the test as failed but returns from this helper only, so the calling test runs
    // on.
    void answerDialog(bool confirm)
    {
        AppDialog* open = dialog();
        QVERIFY(open);
        qobject_cast<QAbstractButton*>(open->actions().at(confirm ? 1 : 0))->click();
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each test has its own PageScreen, but the clipboard and the keyboard focus belong to
// the application and are shared.
class SecurityPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sectionsInOrderAndBack()
    {
        PageScreen screen;
        QVERIFY(screen.start());
        QList<QWidget*> sections;
        for (const char* name : { "sessionsSection", "mfaSection", "passwordSection", "profileSection" })
            sections << screen.child(QLatin1String(name));
        // Positions are mapped to the page before they are compared, since y() alone is relative
        // to each section's own parent.
        for (int i = 1; i < sections.size(); ++i)
            QVERIFY(sections[i - 1]->mapTo(screen.page, QPoint()).y() < sections[i]->mapTo(screen.page, QPoint()).y());
        // The window leaves more room than the column takes: it is as wide as allowed, centred.
        QCOMPARE(sections.first()->width(), SecurityPage::maxContentWidth);
        // QRect::right() is the last pixel inside the rectangle. A 760 px column centred in 1000
        // px has left 120 and right 879, so the two sides compare as 120 and 121; the tolerance of
        // 24 accepts a small shift.
        const QRect column(sections.first()->mapTo(&screen.window, QPoint()), sections.first()->size());
        QVERIFY(qAbs(column.left() - (screen.window.width() - column.right())) < 24);
        screen.child<AppIconButton>(QStringLiteral("securityBackButton"))->click();
        QCOMPARE(screen.backs, 1);
    }

    // The form is saved with trimmed texts; a service that gives back the same profile
    // refills nothing, so the form stays dirty until "Annuler".
    void profileEditAndSave()
    {
        PageScreen screen;
        QVERIFY(screen.start());
        auto* save = screen.child<AppButton>(QStringLiteral("profileSaveButton"));
        auto* cancel = screen.child<AppButton>(QStringLiteral("profileCancelButton"));
        AppTextField* phone = screen.field(QStringLiteral("phoneField"));
        AppTextField* locale = screen.field(QStringLiteral("localeField"));
        QCOMPARE(locale->text(), QStringLiteral("fr"));
        QVERIFY(!save->isEnabled());

        // An edit that is undone by hand leaves nothing to save: the form compares its texts with
        // the reference profile instead of remembering that a key was pressed.
        phone->setText(QStringLiteral("0612"));
        phone->setText(QString());
        QVERIFY(!save->isEnabled());

        // The outer spaces and the line break are there to be trimmed on saving.
        phone->setText(QStringLiteral("  +33 6 12 34 56 78 "));
        screen.field(QStringLiteral("bioField"))->setText(QStringLiteral(" Designer\n"));
        QVERIFY(save->isEnabled() && cancel->isEnabled());
        save->click();
        // Checked straight after the click, before the event loop has run, so the lock and the
        // loading state must be set by the click itself and not by the answer.
        QVERIFY(!phone->isEnabled());
        QVERIFY(save->isLoading());
        QVERIFY(waitUntil([&] { return toastTexts(&screen.window).contains(QStringLiteral("Profil enregistré.")); }));
        // The request carries the untouched fields too, here the language. For the avatar,
        // toString() gives an empty string whether the key is absent, null or empty, so this check
        // accepts all three.
        const QJsonObject sent
            = screen.f.service.requestsTo("PUT", QStringLiteral("/api/v1/profile/me")).last().jsonObject();
        QCOMPARE(sent.value("phone").toString(), QStringLiteral("+33 6 12 34 56 78"));
        QCOMPARE(sent.value("bio").toString(), QStringLiteral("Designer"));
        QCOMPARE(sent.value("locale").toString(), QStringLiteral("fr"));
        QCOMPARE(sent.value("avatarUrl").toString(), QString());
        // The service's values are the new reference.
        QCOMPARE(phone->text(), QStringLiteral("+33 6 12 34 56 78"));
        QVERIFY(!save->isEnabled());

        // The trailing space makes the text differ from the reference, so saving is allowed, but
        // trimmed it is the value the service already has. The same profile comes back, the field
        // is not refilled and keeps its space.
        phone->setText(QStringLiteral("+33 6 12 34 56 78 "));
        save->click();
        // Waits on the button and not on the toast, because the toast of the first save may still
        // be showing.
        QVERIFY(waitUntil([&] { return !save->isLoading(); }));
        QCOMPARE(phone->text(), QStringLiteral("+33 6 12 34 56 78 "));
        QVERIFY(save->isEnabled());
        // Cancelling goes back to the last profile the service gave, with the saved phone number,
        // not to the empty field the page opened with.
        cancel->click();
        QCOMPARE(phone->text(), QStringLiteral("+33 6 12 34 56 78"));
        QVERIFY(!save->isEnabled());
    }

    void profileAvatarMustBeHttps()
    {
        PageScreen screen;
        QVERIFY(screen.start());
        AppTextField* avatar = screen.field(QStringLiteral("avatarUrlField"));
        // The scheme is checked before anything is sent: the error appears at once and the service
        // counts no PUT.
        avatar->setText(QStringLiteral("http://cdn.exemple.fr/a.png"));
        screen.child<AppButton>(QStringLiteral("profileSaveButton"))->click();
        QCOMPARE(fieldError(avatar), QStringLiteral("L'URL de l'avatar doit être une adresse https://."));
        QCOMPARE(screen.f.requestsTo("PUT", QStringLiteral("/api/v1/profile/me")), 0);
        // Editing the field is enough to clear its error, without another save.
        avatar->setText(QStringLiteral("https://cdn.exemple.fr/a.png"));
        QCOMPARE(fieldError(avatar), QString());
    }

    void passwordSection()
    {
        PageScreen screen;
        QVERIFY(screen.start());
        AppTextField* current = screen.field(QStringLiteral("currentPasswordField"));
        AppTextField* fresh = screen.field(QStringLiteral("newPasswordField"));
        AppTextField* confirmation = screen.field(QStringLiteral("confirmPasswordField"));
        auto* submit = screen.child<AppButton>(QStringLiteral("changePasswordButton"));

        // With everything empty, the errors of both fields come at once instead of stopping at the
        // first.
        submit->click();
        QCOMPARE(fieldError(current), QStringLiteral("Le mot de passe actuel est obligatoire."));
        QCOMPARE(fieldError(fresh), QStringLiteral("Le nouveau mot de passe est obligatoire."));
        // Typing in one field clears the errors of the other as well: the new password's line goes
        // back from the error to its hint, although its text has not changed.
        current->setText(QStringLiteral("M"));
        QCOMPARE(fieldError(current), QString());
        QCOMPARE(fieldError(fresh),
            QStringLiteral("Au moins 8 caractères, dont une majuscule, un chiffre et un caractère spécial."));

        // This passes the form's own checks, so the refusal comes from the service and its message
        // is shown under the current password.
        current->setText(QStringLiteral("Faux#Secret0"));
        fresh->setText(QStringLiteral("Nouveau#Secret2"));
        confirmation->setText(QStringLiteral("Nouveau#Secret2"));
        submit->click();
        QVERIFY(waitUntil([&] { return !fieldError(current).isEmpty(); }));
        QCOMPARE(fieldError(current), screen.f.account->wrongPasswordMessage);
        // A refusal keeps the new password typed, so only the wrong field needs correcting.
        QCOMPARE(fresh->text(), QStringLiteral("Nouveau#Secret2"));
        // The refusal must be read as a wrong password, not as an expired session that would call
        // for a token refresh.
        QCOMPARE(screen.f.refreshCalls, 0);

        // Two rounds show that the form can be used again after a success. Round 0 sets
        // "Nouveau#Secret3"; round 1 then needs it as the current password and sets
        // "Nouveau#Secret4". The toasts add up, which gives one and then two.
        for (int round = 0; round < 2; ++round) {
            current->setText(screen.f.account->password);
            const QString next = QStringLiteral("Nouveau#Secret%1").arg(round + 3);
            fresh->setText(next);
            confirmation->setText(next);
            submit->click();
            // The current password is emptied only by a success, so this tells the end of the
            // request as well as its outcome.
            QVERIFY(waitUntil([&] { return current->text().isEmpty(); }));
            QCOMPARE(screen.f.account->password, next);
            QCOMPARE(fresh->text(), QString());
            QCOMPARE(toastTexts(&screen.window).count(QStringLiteral("Mot de passe modifié.")), round + 1);
        }
    }

    // Return in the confirmation sends the change; once it is refused the keys are in the
    // field to correct, once it is done on the button, never in the sections below.
    void passwordFromTheKeys_data()
    {
        // The test sets the account's password to "Ancien#Secret1", so only the first row has a
        // wrong current one. "faible" fails the strength rule: six characters, with no capital,
        // digit or special character.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("focused");
        QTest::newRow("wrong current password") << "Faux#Secret0" << "Nouveau#Secret2" << "currentPasswordField";
        QTest::newRow("new one too weak") << "Ancien#Secret1" << "faible" << "newPasswordField";
        QTest::newRow("changed") << "Ancien#Secret1" << "Nouveau#Secret2" << "changePasswordButton";
    }

    void passwordFromTheKeys()
    {
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, focused);
        PageScreen screen;
        QVERIFY(screen.start());
        screen.f.account->password = QStringLiteral("Ancien#Secret1");
        // Keyboard focus exists only in an active window; without this wait focusWidget() could be
        // null and the keys would prove nothing.
        screen.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen.window));
        screen.field(QStringLiteral("currentPasswordField"))->setText(current);
        screen.field(QStringLiteral("newPasswordField"))->setText(fresh);
        // Keys go to the inner editor, since that is the widget that takes the focus when the user
        // types.
        QWidget* confirmation = screen.field(QStringLiteral("confirmPasswordField"))->editor();
        confirmation->setFocus(Qt::TabFocusReason);
        // Typing the same text as the new password keeps a mismatch between the two from being the
        // reason for a refusal.
        QTest::keyClicks(confirmation, fresh);
        QTest::keyClick(confirmation, Qt::Key_Return);
        // Names the nearest named ancestor of the focused widget, skipping the generic name of the
        // bare inner field. With the cursor in the current password's editor it gives
        // "currentPasswordField". "none" means no focus, or no name on the way up.
        const auto focusedName = [] {
            for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
                if (!w->objectName().isEmpty() && w->objectName() != u"korvaneBareField")
                    return w->objectName();
            }
            return QStringLiteral("none");
        };
        // Retries, because the focus settles only after the answer has come back and the fields
        // are enabled again.
        QTRY_COMPARE(focusedName(), focused);
    }

    // The key and the link are shown on the panel only; copied, they carry the secret hint
    // and leave the clipboard 45 s later if they are still there.
    void enrolmentPanelAndClipboard()
    {
        PageScreen screen;
        QVERIFY(screen.start());
        QCOMPARE(
            screen.child<SecurityStatusChip>(QStringLiteral("mfaStatusChip"))->label(), QStringLiteral("Désactivée"));
        screen.child<AppButton>(QStringLiteral("mfaActivateButton"))->click();
        QVERIFY(waitUntil([&] { return screen.child(QStringLiteral("enrollmentPanel")) != nullptr; }));

        // On screen the key is split into groups of four to be read easily. The copy is compared
        // with the service's own secret instead, since that is the form an authenticator
        // application must receive.
        QWidget* key = screen.child(QStringLiteral("secretValue"));
        QCOMPARE(key->findChild<QLabel*>(QStringLiteral("copyableValueText"))->text(),
            QStringLiteral("JBSW Y3DP EHPK 3PXP JBSW Y3DP"));
        QClipboard* clipboard = QGuiApplication::clipboard();
        key->findChild<AppIconButton*>(QStringLiteral("copyButton"))->click();
        QCOMPARE(clipboard->text(), screen.f.account->enrollmentSecret);
        // This MIME type is the convention by which clipboard managers are asked not to keep an
        // entry in their history.
        QCOMPARE(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
        QVERIFY(toastTexts(&screen.window).contains(QStringLiteral("Clé copiée.")));
        // Tests both sides of the deadline: at 44,999 ms the secret is still there, and one
        // millisecond later it is gone.
        screen.clipboardTimers.advanceMsecs(SecretClipboard::clearAfterMs - 1);
        QCOMPARE(clipboard->text(), screen.f.account->enrollmentSecret);
        screen.clipboardTimers.advanceMsecs(1);
        QCOMPARE(clipboard->text(), QString());

        // Something else copied meanwhile stays.
        screen.child(QStringLiteral("otpauthValue"))->findChild<AppIconButton*>(QStringLiteral("copyButton"))->click();
        QCOMPARE(clipboard->text(), screen.f.account->otpauthUri());
        clipboard->setText(QStringLiteral("liste de courses"));
        // The deadline passes here as well, so the wipe has to compare the clipboard with what it
        // put there before clearing it.
        screen.clipboardTimers.advanceMsecs(SecretClipboard::clearAfterMs);
        QCOMPARE(clipboard->text(), QStringLiteral("liste de courses"));

        AppTextField* code = screen.field(QStringLiteral("mfaCodeField"));
        // Letters are dropped and the rest is cut at six digits: "12a34b56c7" holds 1 to 7, and
        // the 7 no longer fits.
        QTest::keyClicks(code->lineEdit(), QStringLiteral("12a34b56c7"));
        QCOMPARE(code->text(), QStringLiteral("123456"));
        // Six digits, so the form accepts it and the refusal comes from the service.
        code->setText(QStringLiteral("999999"));
        screen.child<AppButton>(QStringLiteral("enrollmentConfirmButton"))->click();
        QVERIFY(waitUntil([&] { return fieldError(code) == screen.f.account->refusedCodeMessage; }));
        code->setText(screen.f.account->acceptedCode);
        // Return in the field must confirm just as the button does.
        QTest::keyClick(code->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return screen.child(QStringLiteral("recoveryCodesPanel")) != nullptr; }));
        QVERIFY(toastTexts(&screen.window).contains(QStringLiteral("Double authentification activée.")));
        QCOMPARE(screen.child<SecurityStatusChip>(QStringLiteral("mfaStatusChip"))->label(), QStringLiteral("Activée"));

        // The comparison is on ordered lists, so the codes must be shown in the order the service
        // issued them.
        QStringList shown;
        for (QLabel* label : screen.page->findChildren<QLabel*>(QStringLiteral("recoveryCode")))
            shown << label->text();
        QCOMPARE(shown, screen.f.account->issuedCodes());
        screen.child<AppButton>(QStringLiteral("copyAllCodesButton"))->click();
        QCOMPARE(clipboard->text(), screen.f.account->issuedCodes().join(QLatin1Char('\n')));
        QCOMPARE(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));

        // The enabled view comes only after the codes have been acknowledged; until then their
        // panel stays.
        screen.child<AppButton>(QStringLiteral("acknowledgeCodesButton"))->click();
        QVERIFY(waitUntil([&] { return screen.child(QStringLiteral("mfaEnabledView")) != nullptr; }));
        QCOMPARE(screen.child<QLabel>(QStringLiteral("recoveryText"))->text(),
            QStringLiteral("8 code(s) de secours restant(s)."));
        // The panels are gone, and with them the secret and the codes.
        QVERIFY(waitUntil([&] {
            return !screen.child(QStringLiteral("enrollmentPanel"))
                && !screen.child(QStringLiteral("recoveryCodesPanel"));
        }));
        // The wipe does not depend on the panel that started it: the codes leave the clipboard
        // although their panel is already gone.
        screen.clipboardTimers.advanceMsecs(SecretClipboard::clearAfterMs);
        QCOMPARE(clipboard->text(), QString());
    }

    // The second factor from the keys alone: each step starts where the keys are needed,
    // never in the profile's fields further down, which took the keys while a button was busy.
    void secondFactorFromTheKeys()
    {
        PageScreen screen;
        QVERIFY(screen.start());
        screen.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen.window));
        // Gives the nearest named ancestor of the focused widget, so the focus in the code's inner
        // editor reads as "mfaCodeField".
        const auto focusedName = [] {
            QWidget* focused = QApplication::focusWidget();
            for (QWidget* w = focused; w; w = w->parentWidget()) {
                if (!w->objectName().isEmpty() && w->objectName() != u"korvaneBareField")
                    return w->objectName();
            }
            return QStringLiteral("none");
        };
        auto* activate = screen.child<AppButton>(QStringLiteral("mfaActivateButton"));
        activate->setFocus(Qt::TabFocusReason);
        QTest::keyClick(activate, Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("mfaCodeField"));

        // The keys go to whatever has the focus rather than to a chosen field, so a focus in the
        // wrong place makes the next steps fail.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("999999"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        AppTextField* code = screen.field(QStringLiteral("mfaCodeField"));
        QVERIFY(waitUntil([&] { return fieldError(code) == screen.f.account->refusedCodeMessage; }));
        QTRY_COMPARE(focusedName(), QStringLiteral("mfaCodeField"));

        // Selects what is left of the refused code so that the new one replaces it. The field
        // holds six digits at most, so typing after a full code would add nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), screen.f.account->acceptedCode);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("copyAllCodesButton"));
        // If the focus had slipped into the profile while a button was busy, some of the digits
        // would have landed in the language.
        QCOMPARE(screen.field(QStringLiteral("localeField"))->text(), screen.f.account->profile.value("locale").toString());

        screen.child<AppButton>(QStringLiteral("acknowledgeCodesButton"))->click();
        QTRY_COMPARE(focusedName(), QStringLiteral("mfaDisableButton"));
    }

    void regenerateAndDisableAfterConfirmation()
    {
        PageScreen screen;
        QVERIFY(screen.startService());
        // Set before the page opens, so that it loads straight into the enabled view. The low flag
        // comes with the count of 2 and is matched by the warning text, where eight codes gave the
        // plain one.
        screen.f.account->mfaEnabled = true;
        screen.f.account->recoveryRemaining = 2;
        screen.f.account->recoveryLow = true;
        QVERIFY(screen.openPage());
        QVERIFY(waitUntil([&] { return screen.child(QStringLiteral("mfaEnabledView")) != nullptr; }));
        QVERIFY(waitUntil([&] {
            return screen.child<QLabel>(QStringLiteral("recoveryText"))->text()
                == QStringLiteral("Plus que 2 code(s) de secours — régénérez un nouveau lot.");
        }));

        screen.child<AppButton>(QStringLiteral("mfaRegenerateButton"))->click();
        // Declining must send nothing. The wait for the dialog to go comes before the next click,
        // otherwise answerDialog() could find the old dialog again.
        screen.answerDialog(false);
        QVERIFY(waitUntil([&] { return !screen.dialog(); }));
        QCOMPARE(screen.f.requestsTo("POST", QStringLiteral("/api/v1/auth/mfa/recovery-codes")), 0);
        screen.child<AppButton>(QStringLiteral("mfaRegenerateButton"))->click();
        screen.answerDialog(true);
        QVERIFY(waitUntil([&] { return screen.child(QStringLiteral("recoveryCodesPanel")) != nullptr; }));
        screen.child<AppButton>(QStringLiteral("acknowledgeCodesButton"))->click();
        QVERIFY(waitUntil([&] { return screen.child(QStringLiteral("mfaEnabledView")) != nullptr; }));

        // The dialog must be open as soon as click() returns, since its text is read without
        // waiting.
        screen.child<AppButton>(QStringLiteral("mfaDisableButton"))->click();
        QCOMPARE(screen.dialog()->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
            QStringLiteral("Votre compte ne sera plus protégé que par votre mot de passe. Quiconque le connaît pourra "
                           "s'y connecter.\n\nLe secret actuel sera effacé : réactiver la double authentification "
                           "exigera un nouvel enrôlement de votre application."));
        screen.answerDialog(true);
        QVERIFY(waitUntil([&] { return screen.child(QStringLiteral("mfaDisabledView")) != nullptr; }));
        QVERIFY(toastTexts(&screen.window).contains(QStringLiteral("Double authentification désactivée.")));
        QVERIFY(!screen.f.account->mfaEnabled);
    }

    // Leaving the page while a request runs publishes nothing and shows nothing later.
    void leavingThePageDropsLateAnswers()
    {
        PageScreen screen;
        QVERIFY(screen.start());
        // The answer is held back by the service, which keeps the request running while the page
        // is deleted.
        screen.f.service.on("POST", QStringLiteral("/api/v1/auth/mfa/enroll"),
            FakeResponse::data(QJsonObject { { "secret", "S" } }).holdAfter(0));
        screen.child<AppButton>(QStringLiteral("mfaActivateButton"))->click();
        QVERIFY(waitUntil([&] { return screen.f.service.heldCount() == 1; }));
        // exchange() sets the member to null before the delete runs, so no stale pointer stays in
        // PageScreen. Qt takes the deleted page out of its window, which therefore does not delete
        // it again.
        delete std::exchange(screen.page, nullptr);
        screen.f.service.releaseHeld();
        QVERIFY(waitUntil([&] { return screen.f.service.heldCount() == 0; }));
        // Lets the released answer be delivered before checking that it had no effect; without
        // this turn the checks could pass too early.
        QCoreApplication::processEvents();
        QVERIFY(toastTexts(&screen.window).isEmpty());
        QVERIFY(!ErrorSnackbar::current(&screen.window));
    }
};

// The sessions section as the user sees it, on the fixture's clock.
class SessionsSectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsShowDeviceAndRelativeTimes()
    {
        PageScreen screen;
        QVERIFY(screen.start());
        // findChildren() follows the order of the widget tree, so index 0 is the current session
        // and index 1 the phone browser, as startService() listed them.
        const QList<SessionRow*> rows = screen.page->findChildren<SessionRow*>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(sessionLabel(rows[0])->name(),
            QStringLiteral("Application Korvane"));
        QVERIFY(rows[0]->findChild<SecurityStatusChip*>(QStringLiteral("currentSessionChip")));
        QCOMPARE(
            rows[0]->findChild<QLabel*>(QStringLiteral("sessionActivity"))->text(), QStringLiteral("Vue il y a 2 min"));
        QCOMPARE(
            sessionLabel(rows[1])->name(), QStringLiteral("Google Chrome"));
        // The phone is recognised from the user agent alone, since this session has no device
        // name.
        QCOMPARE(
            rows[1]->findChild<AccountGlyph*>(QStringLiteral("sessionDeviceIcon"))->glyph(), AppIconGlyph::Smartphone);
        // With room to spare, labels end whole in the font they are drawn with, once the
        // posted layout requests have run.
        for (SessionRow* row : rows) {
            // name() is the full device name and text() what is really drawn, which may be
            // shortened. They are equal only when nothing was cut.
            auto* label = sessionLabel(row);
            QVERIFY(waitUntil(
                [label] {
                    return label->text() == label->name()
                        && label->width() >= QFontMetrics(label->font()).horizontalAdvance(label->name());
                }));
        }

        // The line is built from the parts that are known: the address alone, then the address and
        // an opening 3 × 3600 s earlier, which reads "il y a 3 h". A session with neither gives an
        // empty line, with no stray separator.
        ActiveSession addressOnly { .id = QStringLiteral("x"), .ipAddress = QStringLiteral("192.0.2.4") };
        QCOMPARE(SessionRow::activityLine(addressOnly, screen.f.clock.nowUtc()), QStringLiteral("IP 192.0.2.4"));
        addressOnly.issuedAt = screen.f.clock.nowUtc().addSecs(-3 * 3600);
        QCOMPARE(SessionRow::activityLine(addressOnly, screen.f.clock.nowUtc()),
            QStringLiteral("IP 192.0.2.4  •  Ouverte il y a 3 h"));
        QCOMPARE(
            SessionRow::activityLine(ActiveSession { .id = QStringLiteral("y") }, screen.f.clock.nowUtc()), QString());
    }

    void glyphsFromDeviceAndAgent_data()
    {
        // The glyph travels as an int, which QFETCH handles without any declaration for the enum.
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("userAgent");
        QTest::addColumn<int>("glyph");
        QTest::newRow("mobile chrome") << QString()
                                       << QStringLiteral("Mozilla/5.0 (Linux; Android 14) Chrome/121 Mobile")
                                       << int(AppIconGlyph::Smartphone);
        QTest::newRow("ipad") << QStringLiteral("iPad de Jeanne") << QString() << int(AppIconGlyph::Tablet);
        QTest::newRow("desktop browser") << QString() << QStringLiteral("Mozilla/5.0 Firefox/121")
                                         << int(AppIconGlyph::Globe);
        QTest::newRow("this application")
            << QString() << QStringLiteral("Korvane/0.1.0") << int(AppIconGlyph::Computer);
    }

    void glyphsFromDeviceAndAgent()
    {
        QFETCH(QString, device);
        QFETCH(QString, userAgent);
        QFETCH(int, glyph);
        ActiveSession session { .id = QStringLiteral("x") };
        // An empty column leaves the member as it was built, like a session for which the service
        // gave no value.
        if (!device.isEmpty())
            session.device = device;
        if (!userAgent.isEmpty())
            session.userAgent = userAgent;
        QCOMPARE(int(SessionRow::deviceGlyph(session)), glyph);
    }

    void revokeOneThenTheOthers()
    {
        PageScreen screen;
        QVERIFY(screen.startService());
        // Added to the two sessions of startService(), which makes four rows. Revoking the phone
        // leaves three, and revoking the others removes the two added here, hence "2 session(s)"
        // and one row left, the current one.
        screen.f.account->sessions.append(FakeAccountService::sessionJson(
            QStringLiteral("s-old"), QStringLiteral("Vieux portable"), {}, QStringLiteral("2025-01-02T10:00:00Z")));
        screen.f.account->sessions.append(FakeAccountService::sessionJson(
            QStringLiteral("s-tab"), QStringLiteral("Tablette"), {}, QStringLiteral("2025-03-10T10:00:00Z")));
        QVERIFY(screen.openPage());
        QCOMPARE(screen.page->findChildren<SessionRow*>().size(), 4);

        SessionRow* phone = screen.page->findChildren<SessionRow*>().at(1);
        phone->findChild<AppIconButton*>(QStringLiteral("sessionRevokeButton"))->click();
        QVERIFY(
            screen.dialog()
                ->findChild<QLabel*>(QStringLiteral("dialogMessage"))
                ->text()
                .startsWith(QStringLiteral(
                    "L'appareil « Google Chrome » sera déconnecté et devra se réauthentifier.\n\nSi cette session")));
        screen.answerDialog(true);
        QVERIFY(waitUntil([&] { return toastTexts(&screen.window).contains(QStringLiteral("Session révoquée.")); }));
        QVERIFY(waitUntil([&] { return screen.page->findChildren<SessionRow*>().size() == 3; }));
        // Requests are looked up by route pattern, where ":id" stands for any session; the raw
        // path then shows which one was really revoked.
        QCOMPARE(screen.f.service.requestsTo("DELETE", QStringLiteral("/api/v1/sessions/:id")).first().rawPath,
            QByteArray("/api/v1/sessions/s-phone"));

        screen.child<AppButton>(QStringLiteral("revokeOthersButton"))->click();
        screen.answerDialog(true);
        QVERIFY(waitUntil(
            [&] { return toastTexts(&screen.window).contains(QStringLiteral("2 session(s) révoquée(s).")); }));
        QVERIFY(waitUntil([&] { return screen.page->findChildren<SessionRow*>().size() == 1; }));
        // With only the current session left there is nothing more to revoke, so the button goes
        // away.
        QVERIFY(!screen.child(QStringLiteral("revokeOthersButton")));
    }

    // "Tout déconnecter" leaves the focus in the sessions' card: the rebuilt list must
    // not hand it to the next field of the page, the preferred language, whose text a
    // keystroke would then replace.
    void focusStaysInTheSessionsAfterRevokingTheOthers()
    {
        PageScreen screen;
        QVERIFY(screen.startService());
        // With the phone this makes two other sessions, the number the toast must give.
        screen.f.account->sessions.append(FakeAccountService::sessionJson(
            QStringLiteral("s-tab"), QStringLiteral("Tablette"), {}, QStringLiteral("2025-03-10T10:00:00Z")));
        QVERIFY(screen.openPage());
        screen.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen.window));
        auto* scroll = screen.child<QScrollArea>(QStringLiteral("securityScroll"));
        // Kept for the end of the test: a focus that jumped to a field further down would scroll
        // the page to it.
        const int scrolled = scroll->verticalScrollBar()->value();
        auto* others = screen.child<AppButton>(QStringLiteral("revokeOthersButton"));
        others->setFocus(Qt::TabFocusReason);
        QTest::keyClick(others, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return screen.dialog() != nullptr; }));
        screen.answerDialog(true);
        QVERIFY(waitUntil(
            [&] { return toastTexts(&screen.window).contains(QStringLiteral("2 session(s) révoquée(s).")); }));
        QVERIFY(waitUntil([&] { return screen.page->findChildren<SessionRow*>().size() == 1; }));
        // The focus comes back once the dialog has gone and the rows are rebuilt, which a
        // loaded machine may spread over several turns of the event loop.
        QWidget* sessions = screen.child(QStringLiteral("sessionsSection"));
        // Accepts the card itself or anything inside it, because the button that had the focus
        // disappears with the other sessions.
        const auto inSessions = [&] {
            QWidget* focused = QApplication::focusWidget();
            return focused && (focused == sessions || sessions->isAncestorOf(focused));
        };
        QVERIFY(waitUntil(inSessions));
        QLineEdit* language = screen.field(QStringLiteral("localeField"))->lineEdit();
        QVERIFY(!language->hasFocus());
        QVERIFY(!language->hasSelectedText());
        QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);
    }

    // A session revoked from the keys takes its row away: the keyboard goes on to the
    // same button of the row now in its place, the one before when it was the last, the
    // section's refresh button when none is left, with its focus ring.
    void revokingASessionLeavesTheFocusOnTheRowInItsPlace_data()
    {
        // An empty "next" stands for the refresh button, as no row is left to name.
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("revoked");
        QTest::addColumn<QString>("next");
        // Without Bravo, Charlie moves up to position 1 and gets the focus. Without Charlie,
        // position 2 is empty and the focus falls back to Bravo at position 1.
        const QStringList three { "Alpha", "Bravo", "Charlie" };
        QTest::newRow("first: the next row") << three << "Alpha" << "Bravo";
        QTest::newRow("middle: the next row") << three << "Bravo" << "Charlie";
        QTest::newRow("last: the previous row") << three << "Charlie" << "Bravo";
        QTest::newRow("the only one: refresh") << QStringList { "Alpha" } << "Alpha" << QString();
    }
    void revokingASessionLeavesTheFocusOnTheRowInItsPlace()
    {
        QFETCH(QStringList, devices);
        QFETCH(QString, revoked);
        QFETCH(QString, next);
        PageScreen screen;
        // Starts the fixture directly instead of through startService(), whose two sessions would
        // join the list and shift the neighbours each row expects.
        QVERIFY(screen.f.start());
        for (const QString& device : devices) {
            screen.f.account->sessions.append(FakeAccountService::sessionJson(
                QStringLiteral("s-") + device, device, {}, QStringLiteral("2025-03-10T10:00:00Z")));
        }
        QVERIFY(screen.openPage());
        screen.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen.window));
        // Finds the button by device name, to be called again after the revocation, when rows have
        // changed places. The return type is spelled out because the two returns differ in type.
        const auto revokeButtonOf = [&](const QString& device) -> QWidget* {
            for (SessionRow* row : screen.page->findChildren<SessionRow*>()) {
                if (sessionLabel(row)->name() == device)
                    return row->findChild<AppIconButton*>(QStringLiteral("sessionRevokeButton"));
            }
            return nullptr;
        };
        QWidget* button = revokeButtonOf(revoked);
        QVERIFY(button);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return screen.dialog() != nullptr; }));
        screen.answerDialog(true);
        QVERIFY(waitUntil([&] { return screen.page->findChildren<SessionRow*>().size() == devices.size() - 1; }));
        // Looked up only once the row has gone, so that the button belongs to the list as it now
        // stands.
        QWidget* expected = next.isEmpty() ? screen.child(QStringLiteral("sessionsRefreshButton")) : revokeButtonOf(next);
        QVERIFY(expected);
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == expected; }));
        // Having the focus is not enough: it must count as reached by keyboard, or the user would
        // not see where it went.
        QVERIFY(KeyboardFocusRing::wasReachedByKeyboard(expected));
    }

    // The enrolment panel stays inside the page's column (at most 760 px) and the view:
    // the link wraps, the chip, the buttons and the copy buttons show whole. 700 px is
    // what the page gets of a 1000 px window beside the shell's sidebar.
    void enrolmentPanelFitsTheColumn_data()
    {
        QTest::addColumn<int>("pageWidth");
        // Only this width is above the column's maximum. At 700 and 560 the column has to shrink
        // with the view.
        QTest::newRow("1000") << 1000;
        QTest::newRow("700") << 700;
        QTest::newRow("560") << 560;
    }
    void enrolmentPanelFitsTheColumn()
    {
        QFETCH(int, pageWidth);
        PageScreen screen;
        QVERIFY(screen.start());
        // Resized before the panel opens, so the panel is laid out at the tested width from the
        // start.
        screen.window.resize(pageWidth, 900);
        screen.child<AppButton>(QStringLiteral("mfaActivateButton"))->click();
        QVERIFY(waitUntil([&] { return screen.child(QStringLiteral("enrollmentPanel")) != nullptr; }));
        QCoreApplication::processEvents();
        auto* scroll = screen.child<QScrollArea>(QStringLiteral("securityScroll"));
        QWidget* viewport = scroll->viewport();
        QWidget* panel = screen.child(QStringLiteral("enrollmentPanel"));
        QVERIFY(waitUntil([&] { return panel->isVisible() && panel->width() > 0; }));
        // Content no wider than the viewport means that nothing has to be scrolled sideways.
        QVERIFY(scroll->widget()->width() <= viewport->width());
        QVERIFY2(panel->width() <= SecurityPage::maxContentWidth, qPrintable(QString::number(panel->width())));
        // Checks the horizontal extent only, as the page may scroll vertically. right() is the
        // last pixel inside, so in a 560 px viewport it may be 559 at most.
        const auto insideView = [viewport](const QWidget* widget) {
            const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
            return shown.left() >= 0 && shown.right() < viewport->width();
        };
        for (QWidget* copy : panel->findChildren<QWidget*>(QStringLiteral("copyButton")))
            QVERIFY(insideView(copy));
        auto* confirm = screen.child<AppButton>(QStringLiteral("enrollmentConfirmButton"));
        QVERIFY(insideView(confirm));
        // A button narrower than its size hint would cut its text, even if it lies wholly inside
        // the view.
        QVERIFY(confirm->width() >= confirm->sizeHint().width());
        auto* chip = screen.child<SecurityStatusChip>(QStringLiteral("mfaStatusChip"));
        QVERIFY(chip->width() >= chip->sizeHint().width());
        QVERIFY(insideView(chip));
    }

    void failedRevocationShowsTheErrorAndKeepsTheList()
    {
        PageScreen screen;
        QVERIFY(screen.start());
        // Replaces the answer of the bulk route only; the route for a single session ends in ":id"
        // and is a different one.
        screen.f.service.on(
            "DELETE", QStringLiteral("/api/v1/sessions"), FakeResponse::error(503, QStringLiteral("indisponible")));
        screen.child<AppButton>(QStringLiteral("revokeOthersButton"))->click();
        screen.answerDialog(true);
        QVERIFY(waitUntil([&] { return ErrorSnackbar::current(&screen.window) != nullptr; }));
        // The button is looked up on every turn because the section may be rebuilt while waiting.
        // It must come back enabled, so that the user can try again.
        QVERIFY(waitUntil([&] {
            return screen.child<AppButton>(QStringLiteral("revokeOthersButton"))
                && screen.child<AppButton>(QStringLiteral("revokeOthersButton"))->isEnabled();
        }));
        QCOMPARE(screen.page->findChildren<SessionRow*>().size(), 2);
    }

    // A device name from the service is plain text in the row and in the confirmation.
    void deviceNamesAreNeverMarkup()
    {
        PageScreen screen;
        // By default a QLabel guesses the format and would render this text as a link and an
        // image.
        const QString hostile = QStringLiteral("<a href=\"https://evil.example\">Cliquez</a><img src=x>");
        QVERIFY(screen.startService());
        screen.f.account->sessions
            = QJsonArray { FakeAccountService::sessionJson(QStringLiteral("h1"), hostile, {}, {}),
                  FakeAccountService::sessionJson(QStringLiteral("h2"), QStringLiteral("PC"), {}, {}) };
        QVERIFY(screen.openPage());
        SessionRow* row = screen.page->findChildren<SessionRow*>().constFirst();
        QCOMPARE(sessionLabel(row)->name(), hostile);
        row->findChild<AppIconButton*>(QStringLiteral("sessionRevokeButton"))->click();
        AppDialog* dialog = screen.dialog();
        QVERIFY(dialog);
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"));
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QVERIFY(message->text().contains(hostile));
        // Covers the rest of the page too: a label may keep another format only as long as its
        // text has no "<" in it.
        for (QLabel* label : screen.page->findChildren<QLabel*>())
            QVERIFY(label->textFormat() == Qt::PlainText || !label->text().contains(QLatin1Char('<')));
        // Declining ends the test without a revocation, and the service must have counted no
        // DELETE.
        screen.answerDialog(false);
        QCOMPARE(screen.f.requestsTo("DELETE", QStringLiteral("/api/v1/sessions/:id")), 0);
    }
};

// The .moc file is included below because classes with Q_OBJECT defined in a .cpp need their
// generated code in the same translation unit.
KORVANE_TEST(SecurityPageTest)
KORVANE_TEST(SessionsSectionTest)

#include "account_security_page_test.moc"
