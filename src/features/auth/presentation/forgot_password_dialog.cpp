/*
 * Shows the forgot-password form in a dialog and sends the reset request. The opener builds the
 * form and the three buttons, then attaches the buttons to the form. Enter in the field and the
 * send button both lead to submit(), which checks the address, awaits the service and records the
 * outcome. The sending and sent flags, with the error text, are the shared state; render() derives
 * what is visible and enabled from them, so it must follow each change.
 */
#include "features/auth/presentation/forgot_password_dialog.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "features/auth/domain/password_reset_requester.h"
#include "features/auth/presentation/login_validators.h"
#include "shared_models/failure.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Also stands in for a failure without a message: submit() takes an empty error text as success.
const QString kSendFailed = QStringLiteral("Impossible d'envoyer la demande pour le moment.");

} // namespace

ForgotPasswordForm::ForgotPasswordForm(PasswordResetRequester& passwordReset, const QString& email, QWidget* parent)
    : QWidget(parent)
    , m_passwordReset(passwordReset)
{
    // The input widgets share one parent, so render() can swap them for the confirmation with a
    // single visibility change.
    m_formView = new QWidget(this);
    auto* formLayout = new QVBoxLayout(m_formView);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(12);
    auto* intro = new TextLabel(
        QStringLiteral("Saisissez l'adresse e-mail de votre compte : un lien de réinitialisation lui sera envoyé."),
        TextLevel::bodyMedium, TextTone::variant, m_formView);
    intro->setWordWrap(true);
    formLayout->addWidget(intro);
    m_email = new AppTextField(AppTextFieldVariant::Email, m_formView);
    m_email->setLabel(QStringLiteral("Email"));
    m_email->setPrefixIcon(AppIconGlyph::Mail);
    m_email->setAutofocus(true);
    m_email->setText(email);
    connect(m_email, &AppTextField::submitted, this,
        [this] { fireAndForget(submit(), QStringLiteral("mot de passe oublie")); });
    formLayout->addWidget(m_email);
    m_error = new QLabel(m_formView);
    m_error->setObjectName(QStringLiteral("forgotPasswordError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    const AppTheme theme = AppTheme::of(this);
    theme.text().bodySmall.withColor(theme.colors().error).applyTo(m_error);
    // Hidden here by hand, since render() first runs when the buttons are attached.
    m_error->setVisible(false);
    formLayout->addWidget(m_error);

    m_sentView = new TextLabel(QStringLiteral("Si un compte est associé à cette adresse, un e-mail de réinitialisation "
                                              "vient de lui être envoyé. Pensez à vérifier votre dossier de courrier "
                                              "indésirable."),
        TextLevel::bodyMedium, TextTone::variant, this);
    m_sentView->setWordWrap(true);
    m_sentView->setObjectName(QStringLiteral("forgotPasswordSent"));
    m_sentView->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_formView);
    layout->addWidget(m_sentView);
    setMinimumWidth(360);
}

// The form does not create the buttons; it keeps pointers to them so that render() can drive them
// along with its own widgets.
void ForgotPasswordForm::attach(AppButton* cancel, AppButton* send, AppButton* close)
{
    m_cancel = cancel;
    m_send = send;
    m_close = close;
    render();
}

QCoro::Task<void> ForgotPasswordForm::submit()
{
    // Enter and the send button can both arrive while a request is under way or after it
    // succeeded; neither starts a second one.
    if (m_sending || m_sent)
        co_return;
    const std::optional<QString> check = login_checks::email(m_email->text());
    // A valid address passes an empty text, which clears the message of an earlier attempt.
    m_email->setErrorText(check.value_or(QString()));
    if (check)
        co_return;

    m_sending = true;
    // Cleared before rendering, because the label shows whenever its text is not empty.
    m_error->clear();
    render();
    // Taken before the wait and held in the coroutine's frame, as are the address and error text,
    // so these stay usable if the form is destroyed meanwhile.
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    QString errorText;
    const QString email = m_email->text().trimmed();
    try {
        co_await m_passwordReset.requestPasswordReset(email);
    } catch (const Failure& failure) {
        errorText = failure.message().isEmpty() ? kSendFailed : failure.message();
    } catch (...) {
        errorText = kSendFailed;
    }
    // Must come before any member is touched: the form may no longer exist.
    if (!alive)
        co_return; // the dialog was closed meanwhile
    m_sending = false;
    m_sent = errorText.isEmpty();
    m_error->setText(errorText);
    render();
    // The field lost the focus while it was disabled; the user corrects or sends again
    // from it, rather than from a dialog that takes no key.
    if (!m_sent)
        m_email->editor()->setFocus();
}

void ForgotPasswordForm::render()
{
    m_formView->setVisible(!m_sent);
    m_sentView->setVisible(m_sent);
    m_email->setEnabled(!m_sending);
    m_error->setVisible(!m_error->text().isEmpty());
    // The buttons are set together, so testing one is enough. Until attach() has run, only the
    // form's own widgets are updated.
    if (!m_cancel)
        return;
    m_cancel->setVisible(!m_sent);
    m_send->setVisible(!m_sent);
    m_close->setVisible(m_sent);
    m_cancel->setEnabled(!m_sending);
    m_send->setEnabled(!m_sending);
    m_send->setLoading(m_sending);
    // The confirmation hides the other two buttons, one of which may have held the focus.
    if (m_sent)
        m_close->setFocus();
}

AppDialog* openForgotPasswordDialog(QWidget* context, PasswordResetRequester& passwordReset, const QString& email)
{
    auto* form = new ForgotPasswordForm(passwordReset, email);
    // The builder fills these through references, so it has to run before open() returns; attach()
    // then reads them.
    AppButton* cancel = nullptr;
    AppButton* send = nullptr;
    AppButton* close = nullptr;
    AppDialog* dialog = AppDialog::open(
        context, QStringLiteral("Mot de passe oublié"), form, [form, &cancel, &send, &close](AppDialog* owner) {
            cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
            QObject::connect(cancel, &AppButton::clicked, owner, &AppDialog::dismiss);
            send = new AppButton(QStringLiteral("Envoyer le lien"), AppButtonVariant::Primary);
            // With the form as context object, the connection ends with it and the lambda cannot
            // run on a destroyed form.
            QObject::connect(send, &AppButton::clicked, form,
                [form] { fireAndForget(form->submit(), QStringLiteral("mot de passe oublie")); });
            close = new AppButton(QStringLiteral("Fermer"), AppButtonVariant::Primary);
            QObject::connect(close, &AppButton::clicked, owner, &AppDialog::dismiss);
            return QList<QWidget*>{cancel, send, close};
        });
    form->attach(cancel, send, close);
    form->emailField()->editor()->setFocus(Qt::OtherFocusReason);
    return dialog;
}

QCoro::Task<void> showForgotPasswordDialog(QWidget* context, PasswordResetRequester& passwordReset, QString email)
{
    // The form keeps a reference to the requester, which must therefore outlive the dialog.
    AppDialog* dialog = openForgotPasswordDialog(context, passwordReset, email);
    co_await qCoro(dialog, &AppDialog::finished);
}

} // namespace korvane

#include "moc_forgot_password_dialog.cpp"
