/*
 * Shows the second-factor settings as one card whose body follows the cubit's state. Each state
 * change runs render: viewFor picks a view, buildBody makes a new body only when the view changes,
 * and updateReadyView pushes busy flags, errors and recovery counts into the controls in place.
 * User actions call the cubit, two of them after a dialog, and leave the choice of view to render.
 * They call keysFollow first, so that render can move the keyboard focus to the body that results.
 */
#include "features/security/presentation/mfa_section.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/security/application/mfa_cubit.h"
#include "features/security/presentation/account_glyph.h"
#include "features/security/presentation/enrollment_panel.h"
#include "features/security/presentation/recovery_codes_panel.h"
#include "features/security/presentation/security_section_card.h"
#include "features/security/presentation/security_status_chip.h"
#include "features/security/presentation/security_table_row.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

namespace {

QWidget* mfaProgress()
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 32, 0, 32);
    layout->addWidget(new ProgressRing(28, holder), 0, Qt::AlignCenter);
    return holder;
}

// An absent count gives the general text, whatever recoveryLow says. A count of 0 is present: with
// recoveryLow set it reads as 0 codes left and asks for a new set.
QString recoveryText(const MfaReady& ready)
{
    if (!ready.recoveryRemaining)
        return QStringLiteral(
            "Codes de secours : utilisables si vous perdez l'accès à votre application d'authentification.");
    if (ready.recoveryLow)
        return QStringLiteral("Plus que %1 code(s) de secours — régénérez un nouveau lot.")
            .arg(*ready.recoveryRemaining);
    return QStringLiteral("%1 code(s) de secours restant(s).").arg(*ready.recoveryRemaining);
}

} // namespace

MfaSection::MfaSection(MfaCubit& cubit, TimerSource* clipboardTimers, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_clipboardTimers(clipboardTimers)
{
    setObjectName(QStringLiteral("mfaSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new SecuritySectionCard(AppIconGlyph::PhoneLock, QStringLiteral("Double authentification"),
        QStringLiteral("Code temporaire généré par votre application d'authentification"), this);
    layout->addWidget(m_card);
    connect(&m_cubit, &StateHolderBase::stateChanged, this, &MfaSection::render);
    // The signal reports later changes only; the state the cubit already has is drawn here.
    render();
}

// The order decides when several fields are set: an enrolment hides recovery codes, and codes hide
// the plain enabled or disabled view. An empty list of codes counts as none, so with enabled true
// it gives Enabled. A state that is neither an error nor ready gives Progress.
MfaSection::View MfaSection::viewFor(const MfaState& state) const
{
    if (std::holds_alternative<MfaError>(state))
        return View::Error;
    const auto* ready = std::get_if<MfaReady>(&state);
    if (!ready)
        return View::Progress;
    if (ready->enrollment)
        return View::Enrollment;
    if (ready->recoveryCodes && !ready->recoveryCodes->isEmpty())
        return View::RecoveryCodes;
    return ready->enabled ? View::Enabled : View::Disabled;
}

void MfaSection::render()
{
    const MfaState& state = m_cubit.state();
    const View view = viewFor(state);
    // A body replaced under the keys takes its focus with it: the new one gets them.
    QWidget* focused = QApplication::focusWidget();
    // Worked out before the body is replaced, because afterwards the focused widget may no longer
    // be inside this section.
    const bool keysHere = m_keysFollow || (focused && isAncestorOf(focused));
    // m_view is an optional: while it is empty it differs from every view, so a body is built.
    const bool replaced = view != m_view;
    if (replaced) {
        m_view = view;
        m_card->setBody(buildBody(view));
    }
    updateChip();
    const auto* ready = std::get_if<MfaReady>(&state);
    // Comes after the body is built, so new controls get their busy state and texts in the same
    // pass.
    if (ready)
        updateReadyView(*ready);
    const bool busy = ready && ready->busy;
    // Focus moves once the work is over, in two cases: an action asked for it, even if the view
    // stayed the same, as after a failed activation, or the focused body was replaced. During an
    // activation a busy state leaves the flag up, and the next state that is not busy uses it.
    if (!busy && (m_keysFollow || (replaced && keysHere))) {
        m_keysFollow = false;
        // The new body is shown at the next turn of the event loop.
        QMetaObject::invokeMethod(this, &MfaSection::focusView, Qt::QueuedConnection);
    } else if (busy && replaced && keysHere) {
        // The new body is still busy and its controls are disabled, so the wish is kept for a
        // later render.
        m_keysFollow = true;
    }
}

// Asks the next render that is not busy to place the focus. The flag stays set over busy renders
// and is cleared when used.
void MfaSection::keysFollow()
{
    m_keysFollow = true;
}

// Runs from the event queue, so it goes by m_view as it is then, which may have changed since the
// call was queued. Progress and error bodies get no focus.
void MfaSection::focusView()
{
    QWidget* target = nullptr;
    switch (m_view.value_or(View::Progress)) {
    case View::Enrollment:
        if (m_enrollment)
            target = m_enrollment->codeEditor();
        break;
    case View::RecoveryCodes:
        target = findChild<AppButton*>(QStringLiteral("copyAllCodesButton"));
        break;
    case View::Enabled:
        target = m_disable;
        break;
    case View::Disabled:
        target = m_activate;
        break;
    case View::Progress:
    case View::Error:
        break;
    }
    if (target && target->isVisible() && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void MfaSection::updateChip()
{
    const auto* ready = m_cubit.as<MfaReady>();
    // Three cases: on, off, and unknown while the state is not MfaReady, in which case no chip is
    // shown.
    const std::optional<bool> enabled = ready ? std::optional<bool>(ready->enabled) : std::nullopt;
    if (enabled == m_chipEnabled)
        return;
    m_chipEnabled = enabled;
    if (!enabled) {
        m_card->setTrailing(nullptr);
        return;
    }
    auto* chip = *enabled
        ? new SecurityStatusChip(QStringLiteral("Activée"), SecurityStatusTone::positive, AppIconGlyph::VerifiedUser)
        : new SecurityStatusChip(
            QStringLiteral("Désactivée"), SecurityStatusTone::warning, AppIconGlyph::ShieldQuestion);
    chip->setObjectName(QStringLiteral("mfaStatusChip"));
    m_card->setTrailing(chip);
}

// Reads the state by std::get and dereferences its optionals, so the view must come from viewFor
// on the same state; another one would throw or read an empty optional.
QWidget* MfaSection::buildBody(View view)
{
    switch (view) {
    case View::Progress:
        return mfaProgress();
    case View::Error: {
        auto* errorView = new AppErrorStateView(std::get<MfaError>(m_cubit.state()).failure);
        errorView->setObjectName(QStringLiteral("mfaError"));
        errorView->setRetryOffered(true);
        connect(errorView, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_cubit.load(), QStringLiteral("double authentification")); });
        return errorView;
    }
    case View::Enrollment: {
        auto* panel = new EnrollmentPanel(*std::get<MfaReady>(m_cubit.state()).enrollment, m_clipboardTimers);
        connect(panel, &EnrollmentPanel::confirmRequested, this, &MfaSection::confirm);
        connect(panel, &EnrollmentPanel::cancelRequested, this, [this] {
            // Set first, as the cubit may report the change during the next call and render needs
            // the flag by then.
            keysFollow();
            m_cubit.cancelEnrollment();
        });
        // Kept so that updateReadyView can pass on busy and error changes without building the
        // panel again.
        m_enrollment = panel;
        return new SecurityTableRow(panel);
    }
    case View::RecoveryCodes: {
        auto* panel = new RecoveryCodesPanel(*std::get<MfaReady>(m_cubit.state()).recoveryCodes, m_clipboardTimers);
        connect(panel, &RecoveryCodesPanel::acknowledged, this, [this] {
            keysFollow();
            m_cubit.acknowledgeRecoveryCodes();
        });
        return new SecurityTableRow(panel);
    }
    case View::Enabled:
        return buildEnabledView();
    case View::Disabled:
        return buildDisabledView();
    }
    return mfaProgress();
}

QWidget* MfaSection::buildDisabledView()
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("mfaDisabledView"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(TextLabel::paragraph(QStringLiteral("Protégez votre compte même si votre mot de passe est "
                                                       "compromis, avec un code temporaire à six chiffres."),
                       TextLevel::bodyMedium, TextTone::standard, line),
        1);
    m_activate = new AppButton(QStringLiteral("Activer"), AppButtonVariant::Primary, line);
    m_activate->setObjectName(QStringLiteral("mfaActivateButton"));
    m_activate->setLeadingIcon(AppIconGlyph::Shield);
    connect(m_activate, &AppButton::clicked, this, &MfaSection::begin);
    row->addWidget(m_activate, 0, Qt::AlignVCenter);
    return new SecurityTableRow(line);
}

QWidget* MfaSection::buildEnabledView()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("mfaEnabledView"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* first = new QWidget(body);
    auto* firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(0, 0, 0, 0);
    firstRow->setSpacing(16);
    firstRow->addWidget(TextLabel::paragraph(QStringLiteral("Un code temporaire vous sera demandé à chaque "
                                                            "connexion, en plus de votre mot de passe."),
                            TextLevel::bodyMedium, TextTone::standard, first),
        1);
    m_disable = new AppButton(QStringLiteral("Désactiver"), AppButtonVariant::Destructive, first);
    m_disable->setObjectName(QStringLiteral("mfaDisableButton"));
    connect(m_disable, &AppButton::clicked, this, &MfaSection::askDisable);
    firstRow->addWidget(m_disable, 0, Qt::AlignVCenter);
    column->addWidget(new SecurityTableRow(first, true));

    auto* second = new QWidget(body);
    // Kept as the starting point for updateReadyView, which finds the icon and the text in it by
    // object name.
    m_recoveryLine = second;
    auto* secondRow = new QHBoxLayout(second);
    secondRow->setContentsMargins(0, 0, 0, 0);
    secondRow->setSpacing(12);
    auto* icon = new AccountGlyph(
        AppIconGlyph::Key, 20, [](const ColorScheme& c) { return c.onSurfaceVariant; }, second);
    icon->setObjectName(QStringLiteral("recoveryIcon"));
    secondRow->addWidget(icon, 0, Qt::AlignVCenter);
    // Empty for now: render calls updateReadyView right after the body is built.
    QLabel* text = TextLabel::paragraph(QString(), second);
    text->setObjectName(QStringLiteral("recoveryText"));
    secondRow->addWidget(text, 1);
    m_regenerate = new AppButton(QStringLiteral("Régénérer"), AppButtonVariant::Text, second);
    m_regenerate->setObjectName(QStringLiteral("mfaRegenerateButton"));
    connect(m_regenerate, &AppButton::clicked, this, &MfaSection::askRegenerate);
    secondRow->addWidget(m_regenerate, 0, Qt::AlignVCenter);
    column->addWidget(new SecurityTableRow(second));
    return body;
}

// The controls are tested one by one, since a view creates only its own.
void MfaSection::updateReadyView(const MfaReady& ready)
{
    if (m_enrollment) {
        m_enrollment->setBusy(ready.busy);
        m_enrollment->setCodeError(ready.codeError);
    }
    if (m_activate) {
        m_activate->setEnabled(!ready.busy);
        m_activate->setLoading(ready.busy);
    }
    if (m_disable) {
        m_disable->setEnabled(!ready.busy);
        m_disable->setLoading(ready.busy);
    }
    if (m_regenerate)
        m_regenerate->setEnabled(!ready.busy);
    if (m_recoveryLine) {
        // The names must stay the same as in buildEnabledView, as the results are used directly.
        auto* icon = m_recoveryLine->findChild<AccountGlyph*>(QStringLiteral("recoveryIcon"));
        auto* text = m_recoveryLine->findChild<QLabel*>(QStringLiteral("recoveryText"));
        // The warning look needs a known count, in step with recoveryText. The optional is tested
        // for presence, not value, so 0 still counts as known.
        const bool low = ready.recoveryLow && ready.recoveryRemaining;
        icon->setGlyph(low ? AppIconGlyph::WarningAmber : AppIconGlyph::Key,
            low ? AccountGlyph::ColorRole([](const ColorScheme& c) { return c.error; })
                : AccountGlyph::ColorRole([](const ColorScheme& c) { return c.onSurfaceVariant; }));
        text->setText(recoveryText(ready));
        // low is captured by value, because the style function can run again at a later theme
        // change, after this call has returned.
        TextStyleBinding::bind(text, [low](const AppTheme& theme) {
            return low ? theme.text().bodyMedium.withColor(theme.colors().error) : theme.text().bodyMedium;
        });
    }
}

void MfaSection::begin()
{
    keysFollow();
    // A code left in a panel must not be carried into the new enrolment.
    if (m_enrollment)
        m_enrollment->clearCode();
    fireAndForget(m_cubit.beginEnrollment(), QStringLiteral("activation de la double authentification"), this,
        [this](std::optional<Failure> failure) {
            if (failure)
                showErrorSnackbar(this, *failure);
        });
}

// A negative result shows no message here: the state's codeError reaches the field through
// updateReadyView.
void MfaSection::confirm(const QString& code)
{
    keysFollow();
    fireAndForget(
        m_cubit.confirm(code), QStringLiteral("confirmation de la double authentification"), this, [this](bool done) {
            if (!done)
                return;
            if (m_enrollment)
                m_enrollment->clearCode();
            AppSnackbar::success(this, QStringLiteral("Double authentification activée."));
        });
}

// Opens the dialog and returns; the work starts only in the finished handler.
void MfaSection::askDisable()
{
    // The dialog can outlive the cubit, so the handler holds a guarded pointer, null once the
    // cubit is destroyed. The connection itself ends with this section.
    QPointer<MfaCubit> cubit(&m_cubit);
    AppDialog* dialog
        = AppDialog::openDestructiveConfirm(this, QStringLiteral("Désactiver la double authentification ?"),
            QStringLiteral("Votre compte ne sera plus protégé que par votre mot de passe. Quiconque le connaît pourra "
                           "s'y connecter.\n\nLe secret actuel sera effacé : réactiver la double authentification "
                           "exigera un nouvel enrôlement de votre application."),
            QStringLiteral("Désactiver"));
    connect(dialog, &AppDialog::finished, this, [this, cubit](const std::optional<QVariant>& answer) {
        // Closing without an answer, a negative answer and a lost cubit all end here, before the
        // focus is asked for.
        if (!answer || !answer->toBool() || !cubit)
            return;
        keysFollow();
        fireAndForget(cubit->disable(), QStringLiteral("désactivation de la double authentification"), this,
            [this](std::optional<Failure> failure) {
                if (failure)
                    showErrorSnackbar(this, *failure);
                else
                    AppSnackbar::success(this, QStringLiteral("Double authentification désactivée."));
            });
    });
}

void MfaSection::askRegenerate()
{
    QPointer<MfaCubit> cubit(&m_cubit);
    AppDialog* dialog = AppDialog::openDestructiveConfirm(this, QStringLiteral("Régénérer les codes de secours ?"),
        QStringLiteral("Vos codes de secours actuels seront tous invalidés et remplacés par un nouveau lot, affiché "
                       "une seule fois."),
        QStringLiteral("Régénérer"));
    connect(dialog, &AppDialog::finished, this, [this, cubit](const std::optional<QVariant>& answer) {
        if (!answer || !answer->toBool() || !cubit)
            return;
        keysFollow();
        // Success needs no message: once the state holds the new codes, viewFor picks the panel
        // that lists them.
        fireAndForget(cubit->regenerateRecoveryCodes(), QStringLiteral("régénération des codes de secours"), this,
            [this](std::optional<Failure> failure) {
                if (failure)
                    showErrorSnackbar(this, *failure);
            });
    });
}

} // namespace korvane

#include "moc_mfa_section.cpp"
