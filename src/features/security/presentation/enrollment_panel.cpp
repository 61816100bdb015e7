/*
 * Lays out the enrolment step: two copyable values, a field for the code and two buttons. The
 * panel calls no service; it emits the typed code or a cancel request, and its owner answers
 * through setBusy, setCodeError and clearCode. Submitting the field and pressing the confirm
 * button end in the same signal. While busy, m_busy holds back the submit and the disabled buttons
 * hold back clicks.
 */
#include "features/security/presentation/enrollment_panel.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "features/security/presentation/copyable_value.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace korvane {

EnrollmentPanel::EnrollmentPanel(const MfaEnrollment& enrollment, TimerSource* clipboardTimers, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("enrollmentPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(TextLabel::paragraph(
        QStringLiteral("Ajoutez ce compte dans votre application d'authentification (Google Authenticator, Authy, "
                       "FreeOTP...), puis saisissez le code affiché pour confirmer."),
        TextLevel::bodyMedium, TextTone::standard, this));

    // The grouped form is only for reading; the button copies the ungrouped secret.
    auto* key = new CopyableValue(QStringLiteral("Clé de configuration"), enrollment.groupedSecret(), enrollment.secret,
        QStringLiteral("Clé copiée."), clipboardTimers, this);
    key->setObjectName(QStringLiteral("secretValue"));
    key->setKeyStyle();
    column->addWidget(key);
    auto* link = new CopyableValue(QStringLiteral("Lien otpauth"), enrollment.otpauthUri, enrollment.otpauthUri,
        QStringLiteral("Lien copié."), clipboardTimers, this);
    link->setObjectName(QStringLiteral("otpauthValue"));
    column->addWidget(link);

    m_code = new AppTextField(AppTextFieldVariant::Text, this);
    m_code->setObjectName(QStringLiteral("mfaCodeField"));
    m_code->setLabel(QStringLiteral("Code à 6 chiffres"));
    m_code->setHint(QStringLiteral("123456"));
    m_code->setPrefixIcon(AppIconGlyph::Pin);
    m_code->setMaxLength(6);
    // Empty input matches too, so the field can be cleared; the length limit comes from
    // setMaxLength, not from the pattern.
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_code));
    if (QLineEdit* line = m_code->lineEdit())
        line->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_code, &AppTextField::submitted, this, [this] {
        // The buttons are disabled while busy, but a submit from the field does not pass through
        // them.
        if (!m_busy)
            confirm();
    });
    column->addWidget(m_code);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text, this);
    m_cancel->setObjectName(QStringLiteral("enrollmentCancelButton"));
    connect(m_cancel, &AppButton::clicked, this, [this] {
        // Cleared before the signal, since its receiver may replace this panel while handling it.
        clearCode();
        Q_EMIT cancelRequested();
    });
    m_confirm = new AppButton(QStringLiteral("Confirmer"), AppButtonVariant::Primary, this);
    m_confirm->setObjectName(QStringLiteral("enrollmentConfirmButton"));
    connect(m_confirm, &AppButton::clicked, this, &EnrollmentPanel::confirm);
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    column->addLayout(actions);
}

void EnrollmentPanel::setBusy(bool busy)
{
    m_busy = busy;
    m_code->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    m_confirm->setLoading(busy);
}

// No error becomes an empty text, which takes the place of an earlier message.
void EnrollmentPanel::setCodeError(const std::optional<QString>& error)
{
    m_code->setErrorText(error.value_or(QString()));
}

void EnrollmentPanel::clearCode()
{
    m_code->setText(QString());
}

QWidget* EnrollmentPanel::codeEditor() const
{
    return m_code->editor();
}

// Sends the text as it stands: 123 goes out as three digits, and the receiver decides on it.
void EnrollmentPanel::confirm()
{
    Q_EMIT confirmRequested(m_code->text());
}

} // namespace korvane

#include "moc_enrollment_panel.cpp"
