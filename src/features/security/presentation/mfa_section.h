#pragma once

#include "features/security/application/mfa_state.h"

#include <QPointer>
#include <QWidget>

namespace korvane {

class AppButton;
class EnrollmentPanel;
class MfaCubit;
class SecuritySectionCard;
class TimerSource;

// The second-factor section of the security page: status, enrolment, recovery codes shown
// once, and disabling.
class MfaSection : public QWidget {
    Q_OBJECT
public:
    MfaSection(MfaCubit& cubit, TimerSource* clipboardTimers, QWidget* parent = nullptr);

private:
    // What the body shows; the body is built anew only when this changes.
    enum class View { Progress, Error, Enrollment, RecoveryCodes, Enabled, Disabled };

    void render();
    View viewFor(const MfaState& state) const;
    QWidget* buildBody(View view);
    QWidget* buildDisabledView();
    QWidget* buildEnabledView();
    void updateReadyView(const MfaReady& ready);
    void updateChip();
    // After an action of the user here, the keys go where the new view starts, not to the
    // next field of the page that took them while the button was busy.
    void keysFollow();
    void focusView();

    void begin();
    void confirm(const QString& code);
    void askDisable();
    void askRegenerate();

    MfaCubit& m_cubit;
    TimerSource* m_clipboardTimers;
    SecuritySectionCard* m_card;
    std::optional<View> m_view;
    std::optional<bool> m_chipEnabled;
    bool m_keysFollow = false;
    // Widgets of the body in force; null when another view is shown.
    QPointer<EnrollmentPanel> m_enrollment;
    QPointer<AppButton> m_activate;
    QPointer<AppButton> m_disable;
    QPointer<AppButton> m_regenerate;
    QPointer<QWidget> m_recoveryLine;
};

} // namespace korvane
