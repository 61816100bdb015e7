/*
 * Drives a text input dialog through its widgets, with simulated keys and clicks, and checks what
 * comes back from it. OpenNameDialog owns the window, opens the dialog in it and stores whatever
 * the finished signal carries, so a test sends its input and then reads the result there. Refused
 * input must leave the dialog open with an error shown. Confirming and cancelling both finish it,
 * and only the value inside tells them apart.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "features/files/presentation/text_input_dialog.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <optional>

namespace korvane::test {

namespace {

struct OpenNameDialog {
    QWidget window;
    AppDialog* dialog = nullptr;
    // The outer optional is empty until finished is emitted; the inner one is what the signal
    // carried. So nullopt means still open, a value holding nullopt means cancelled, and a value
    // holding a QVariant means confirmed.
    std::optional<std::optional<QVariant>> result;

    explicit OpenNameDialog(const std::optional<QString>& initialValue = std::nullopt)
    {
        window.resize(800, 600);
        window.show();
        dialog = TextInputDialog::open(&window, QStringLiteral("Créer"), QStringLiteral("Nom du dossier"),
            QStringLiteral("Nouveau dossier"), initialValue);
        // The slot writes through this, so the helper must stay where it was built; its QWidget
        // member already rules out copying or moving it.
        QObject::connect(
            dialog, &AppDialog::finished, &window, [this](std::optional<QVariant> value) { result = value; });
    }

    AppTextField* field() const { return window.findChild<AppTextField*>(QStringLiteral("textInputField")); }
    void type(const QString& text) { QTest::keyClicks(field()->lineEdit(), text); }
    void confirm()
    {
        QTest::mouseClick(window.findChild<AppButton*>(QStringLiteral("textInputConfirm")), Qt::LeftButton);
    }
    QString errorShown() const
    {
        auto* label = field()->findChild<QLabel*>(QStringLiteral("supportingText"));
        // A hidden label counts as no error, just like a missing one, so text left in an invisible
        // label cannot pass for a message.
        return label && label->isVisible() ? label->text() : QString();
    }
};

} // namespace

class TextInputDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the user types, and whether the confirm button gives a name back.
    void confirmGivesOnlyAcceptedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("showsError");
        QTest::newRow("plain name") << "Projets 2026" << true << false;
        QTest::newRow("only spaces") << "   " << false << true;
        QTest::newRow("path separator") << "a/b" << false << true;
        QTest::newRow("dot-dot") << ".." << false << true;
        QTest::newRow("nothing typed") << "" << false << true;
    }
    void confirmGivesOnlyAcceptedNames()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        QFETCH(bool, showsError);
        OpenNameDialog d;
        d.type(typed);
        d.confirm();
        if (closes) {
            // Nothing waits between the click and this check, so the dialog has to emit finished
            // while it handles the click.
            QVERIFY(d.result.has_value());
            QCOMPARE(d.result->value().toString(), typed.trimmed());
        } else {
            QVERIFY(!d.result.has_value());
            QVERIFY(d.dialog->isVisible());
        }
        QCOMPARE(!d.errorShown().isEmpty(), showsError);
    }

    void enterSubmitsLikeTheConfirmButton()
    {
        OpenNameDialog d;
        d.type(QStringLiteral("Factures"));
        QTest::keyClick(d.field()->lineEdit(), Qt::Key_Return);
        QVERIFY(d.result.has_value());
        QCOMPARE(d.result->value().toString(), QStringLiteral("Factures"));
    }

    void initialValueFillsTheFieldAndCancelGivesNothing()
    {
        OpenNameDialog empty;
        QCOMPARE(empty.field()->text(), QString());

        // The second dialog has its own window, so the lookups by object name cannot find the
        // widgets of the first.
        OpenNameDialog d(QStringLiteral("Document sans titre"));
        QCOMPARE(d.field()->text(), QStringLiteral("Document sans titre"));
        QTest::mouseClick(d.window.findChild<AppButton*>(QStringLiteral("textInputCancel")), Qt::LeftButton);
        QVERIFY(d.result.has_value());
        // Cancelling still emits finished, but with an empty inner value.
        QVERIFY(!d.result->has_value());
    }
};

KORVANE_TEST(TextInputDialogTest)
#include "text_input_dialog_test.moc"

} // namespace korvane::test
