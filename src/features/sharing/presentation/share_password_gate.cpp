/*
 * Builds the password form of a protected link and sends what is typed to the cubit. The button
 * and the Enter key both lead to submit(), but only the button refuses an empty text. The answer
 * does not come back through submit(): an error is shown only when a gate is constructed with a
 * failure.
 */
#include "features/sharing/presentation/share_password_gate.h"

#include "core/common/fire_and_forget.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

QString sharePasswordErrorText(const Failure& failure, const QObject* context)
{
    // Both kinds mean the password was refused; any other failure keeps its own title, taken from
    // the presenter.
    if (failure.kind() == FailureKind::Auth || failure.kind() == FailureKind::Forbidden)
        return QStringLiteral("Mot de passe incorrect");
    return FailurePresenter(AppL10n::of(context)).title(failure);
}

SharePasswordGate::SharePasswordGate(PublicFolderCubit& cubit, const std::optional<Failure>& failure, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_field(new AppTextField(AppTextFieldVariant::Password, this))
    , m_button(new AppButton(QStringLiteral("Acceder"), AppButtonVariant::Primary, this))
{
    setObjectName(QStringLiteral("share-password-gate"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addStretch(1);
    auto* lock = new QLabel(this);
    // Rendered for the device pixel ratio at construction, so the 18-pixel icon stays sharp on
    // dense screens.
    lock->setPixmap(AppIcon::pixmap(
        AppIconGlyph::Lock, 18, AppTheme::of(parent).colors().onSurfaceVariant, devicePixelRatioF()));
    line->addWidget(lock);
    line->addWidget(new TextLabel(QStringLiteral("Lien protégé par mot de passe"), TextLevel::bodyMedium,
        TextTone::variant, this));
    line->addStretch(1);
    column->addLayout(line);
    m_field->setObjectName(QStringLiteral("share-password"));
    m_field->setLabel(QStringLiteral("Mot de passe"));
    m_field->setPrefixIcon(AppIconGlyph::Key);
    m_field->setAutofocus(true);
    // The failure of an earlier attempt goes under the new, empty field; without one, no error
    // text is set.
    if (failure)
        m_field->setErrorText(sharePasswordErrorText(*failure, this));
    column->addWidget(m_field);
    m_button->setObjectName(QStringLiteral("share-password-submit"));
    m_button->setLeadingIcon(AppIconGlyph::LockReset);
    m_button->setFullWidth(true);
    m_button->setSize(AppButtonSize::Large);
    // The field starts empty, and textChanged has not fired yet to set this state.
    m_button->setEnabled(false);
    column->addWidget(m_button);
    connect(m_field, &AppTextField::textChanged, this,
        [this](const QString& text) { m_button->setEnabled(!text.isEmpty()); });
    connect(m_button, &AppButton::clicked, this, [this] {
        if (!m_field->text().isEmpty())
            submit();
    });
    // Enter submits whatever is typed, the empty text too.
    connect(m_field, &AppTextField::submitted, this, [this](const QString&) { submit(); });
}

void SharePasswordGate::submit()
{
    // The text is read at the moment of the call, and the task is not awaited, so nothing here may
    // rely on the check being done on return.
    fireAndForget(m_cubit.submitPassword(m_field->text()), QStringLiteral("mot de passe du lien"));
}

} // namespace korvane

#include "moc_share_password_gate.cpp"
