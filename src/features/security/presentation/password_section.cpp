/*
 * Builds a three-field password form once, then keeps it in step with the state held by
 * PasswordChangeCubit. The button and a submission from the last field both lead through submit to
 * the cubit, and each stateChanged comes back through render, which derives errors, enabled state
 * and the loading mark from that state. Typing goes the other way, through onUserEdit, which asks
 * the cubit to clear its errors. From submit until the request ends, m_keysFollow remembers that
 * the keyboard focus has to be put back.
 */
#include "features/security/presentation/password_section.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "features/security/application/password_change_cubit.h"
#include "features/security/presentation/account_glyph.h"
#include "features/security/presentation/security_section_card.h"
#include "features/security/presentation/security_table_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korvane {

PasswordSection::PasswordSection(PasswordChangeCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    setObjectName(QStringLiteral("passwordSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new SecuritySectionCard(AppIconGlyph::Password, QStringLiteral("Mot de passe"),
        QStringLiteral("Modifier le mot de passe de votre compte"), this);
    layout->addWidget(card);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_current = passwordField(
        body, QStringLiteral("currentPasswordField"), QStringLiteral("Mot de passe actuel"), AppIconGlyph::Lock);
    m_new = passwordField(
        body, QStringLiteral("newPasswordField"), QStringLiteral("Nouveau mot de passe"), AppIconGlyph::LockReset);
    m_new->setHelpText(
        QStringLiteral("Au moins 8 caractères, dont une majuscule, un chiffre et un caractère spécial."));
    m_confirmation = passwordField(body, QStringLiteral("confirmPasswordField"),
        QStringLiteral("Confirmer le nouveau mot de passe"), AppIconGlyph::LockReset);
    connect(m_confirmation, &AppTextField::submitted, this, &PasswordSection::submit);
    column->addWidget(m_current);
    column->addWidget(m_new);
    column->addWidget(m_confirmation);

    m_generalLine = new QWidget(body);
    m_generalLine->setObjectName(QStringLiteral("passwordGeneralError"));
    auto* generalRow = new QHBoxLayout(m_generalLine);
    generalRow->setContentsMargins(0, 0, 0, 0);
    generalRow->setSpacing(8);
    generalRow->addWidget(
        new AccountGlyph(
            AppIconGlyph::ErrorOutline, 16, [](const ColorScheme& c) { return c.error; }, m_generalLine),
        0, Qt::AlignTop);
    m_generalText = TextLabel::paragraph(QString(), m_generalLine);
    m_generalText->setObjectName(QStringLiteral("passwordGeneralErrorText"));
    TextStyleBinding::bind(
        m_generalText, [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().error); });
    generalRow->addWidget(m_generalText, 1);
    column->addWidget(m_generalLine);

    m_submit = new AppButton(QStringLiteral("Changer le mot de passe"), AppButtonVariant::Primary, body);
    m_submit->setObjectName(QStringLiteral("changePasswordButton"));
    connect(m_submit, &AppButton::clicked, this, &PasswordSection::submit);
    column->addWidget(m_submit, 0, Qt::AlignRight);
    card->setBody(new SecurityTableRow(body));

    // The direct call matches the new widgets to the state the cubit already holds, for instance
    // hiding the general error line when there is none; later changes arrive through the signal.
    connect(&m_cubit, &StateHolderBase::stateChanged, this, &PasswordSection::render);
    render();
}

AppTextField* PasswordSection::passwordField(
    QWidget* parent, const QString& objectName, const QString& label, AppIconGlyph icon)
{
    auto* field = new AppTextField(AppTextFieldVariant::Password, parent);
    field->setObjectName(objectName);
    field->setLabel(label);
    field->setPrefixIcon(icon);
    if (QLineEdit* line = field->lineEdit())
        line->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(field, &AppTextField::textChanged, this, &PasswordSection::onUserEdit);
    return field;
}

// Runs for a change in any of the three fields. The m_clearing check keeps the emptying done in
// render from calling back into the cubit while its state change is still being handled.
void PasswordSection::onUserEdit()
{
    if (!m_clearing)
        m_cubit.clearErrors();
}

void PasswordSection::render()
{
    const PasswordChangeState& state = m_cubit.state();
    for (AppTextField* field : { m_current, m_new, m_confirmation })
        field->setEnabled(!state.submitting);
    // A missing error is passed on as an empty text, so a message from an earlier state does not
    // stay under its field.
    m_current->setErrorText(state.currentError.value_or(QString()));
    m_new->setErrorText(state.newError.value_or(QString()));
    m_confirmation->setErrorText(state.confirmError.value_or(QString()));
    m_generalLine->setVisible(state.generalError.has_value());
    m_generalText->setText(state.generalError.value_or(QString()));
    m_submit->setEnabled(!state.submitting);
    m_submit->setLoading(state.submitting);

    // Acts only on the step from false to true: states with success false, true, true empty the
    // fields and show the message once. A second success is announced only if a state without it
    // came in between.
    const bool succeeded = state.success && !m_wasSuccess;
    m_wasSuccess = state.success;
    if (succeeded) {
        m_clearing = true;
        for (AppTextField* field : { m_current, m_new, m_confirmation })
            field->setText(QString());
        m_clearing = false;
        AppSnackbar::success(this, QStringLiteral("Mot de passe modifié."));
    }
    // Waits through renders with submitting true and acts on the first one without it. This must
    // follow the setEnabled calls above, because Qt gives no focus to a disabled widget.
    if (m_keysFollow && !state.submitting) {
        m_keysFollow = false;
        returnKeys(state);
    }
}

void PasswordSection::returnKeys(const PasswordChangeState& state)
{
    // The fields were disabled while the change was sent, and the keys went on to the
    // next section of the page meanwhile.
    QWidget* target = m_submit;
    // The first field with an error wins, from top to bottom: errors on both the new password and
    // the confirmation lead to the new password. With a general error alone, or after a success,
    // the button takes the focus.
    if (state.currentError)
        target = m_current->editor();
    else if (state.newError)
        target = m_new->editor();
    else if (state.confirmError)
        target = m_confirmation->editor();
    target->setFocus(Qt::OtherFocusReason);
}

void PasswordSection::submit()
{
    // Two controls lead here, so a request made while another is running is dropped.
    if (m_cubit.state().submitting)
        return;
    m_keysFollow = true;
    // The texts go out exactly as typed, since trimming would change a password that starts or
    // ends with a space.
    fireAndForget(m_cubit.submit(m_current->text(), m_new->text(), m_confirmation->text()),
        QStringLiteral("changement du mot de passe"));
}

} // namespace korvane

#include "moc_password_section.cpp"
