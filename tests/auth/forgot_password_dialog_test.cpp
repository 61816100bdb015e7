/*
 * Opens the forgotten-password dialog over a shown window, types into its address field, then
 * leaves by key or button. Each data row runs the whole scenario on a fresh fixture and window.
 * The checks follow the closing in order: the result signal, what is still on screen, the dialog's
 * deletion, and last the requests the service recorded.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "features/auth/presentation/forgot_password_dialog.h"
#include "l10n/app_l10n.h"
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// Whether a dialog of the window is still on screen.
bool anyDialogShown(QWidget* window)
{
    // The search covers all descendants, so a second dialog opened on leaving, such as a
    // confirmation, counts too.
    for (const AppDialog* dialog : window->findChildren<AppDialog*>()) {
        if (dialog->isVisible())
            return true;
    }
    return false;
}

} // namespace

class ForgotPasswordDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Escape and "Annuler" close the dialog at once with no result and nothing sent,
    // whether the address came from the sign-in screen or was typed here.
    void leavesWithoutAskingAboutTheAddress_data()
    {
        QTest::addColumn<QString>("prefilled");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("typed, Escape") << QString() << QStringLiteral("jeanne@x.fr") << true;
        QTest::newRow("typed, Annuler") << QString() << QStringLiteral("jeanne@x.fr") << false;
        QTest::newRow("prefilled and changed, Escape") << QStringLiteral("jeanne@x.fr") << QStringLiteral("m") << true;
        QTest::newRow("prefilled, Escape") << QStringLiteral("jeanne@x.fr") << QString() << true;
    }

    void leavesWithoutAskingAboutTheAddress()
    {
        QFETCH(QString, prefilled);
        QFETCH(QString, typed);
        QFETCH(bool, byEscape);
        // Declared before the window so that it is destroyed after it: the dialog is given this
        // fixture's remote.
        SessionFixture session;
        QVERIFY(session.start());
        QWidget window;
        AppL10n::provide(&window, QStringLiteral("fr"));
        window.resize(1000, 700);
        window.show();
        window.activateWindow();
        // A widget has keyboard focus only in an active window; without this the focus wait below
        // could time out.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QPointer<AppDialog> dialog = openForgotPasswordDialog(&window, *session.remote, prefilled);
        QSignalSpy finished(dialog.data(), &AppDialog::finished);
        QLineEdit* editor = dialog->findChild<ForgotPasswordForm*>()->emailField()->lineEdit();
        QVERIFY(waitUntil([&] { return editor->hasFocus(); }));
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), prefilled + typed);

        if (byEscape) {
            QTest::keyClick(editor, Qt::Key_Escape);
        } else {
            AppButton* cancel = nullptr;
            for (QWidget* action : dialog->actions()) {
                auto* button = qobject_cast<AppButton*>(action);
                if (button && button->text() == QStringLiteral("Annuler"))
                    cancel = button;
            }
            QVERIFY(cancel);
            cancel->click();
        }
        // Read without waiting: the signal must already have come, and a confirmation step would
        // leave the count at 0.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!finished.first().first().value<std::optional<QVariant>>().has_value());
        QCoreApplication::processEvents();
        QVERIFY(!anyDialogShown(&window));
        // Hiding may come before deletion, so this waits until the QPointer turns null.
        QVERIFY(waitUntil([&] { return dialog.isNull(); }));
        QVERIFY(session.service.requests().isEmpty());
    }
};

KORVANE_TEST(ForgotPasswordDialogTest)

#include "forgot_password_dialog_test.moc"
