#pragma once

#include "features/security/domain/mfa_enrollment.h"

#include <QWidget>
#include <optional>

namespace korvane {

class AppButton;
class AppTextField;
class TimerSource;

// What the second-factor section shows while an enrolment awaits its code: the key and
// the otpauth link to copy, and the code field. The key and the link live in this panel
// only and go with it.
class EnrollmentPanel : public QWidget {
    Q_OBJECT
public:
    EnrollmentPanel(const MfaEnrollment& enrollment, TimerSource* clipboardTimers, QWidget* parent = nullptr);

    void setBusy(bool busy);
    void setCodeError(const std::optional<QString>& error);
    void clearCode();
    QWidget* codeEditor() const;

Q_SIGNALS:
    void confirmRequested(const QString& code);
    void cancelRequested();

private:
    void confirm();

    AppTextField* m_code;
    AppButton* m_cancel;
    AppButton* m_confirm;
    bool m_busy = false;
};

} // namespace korvane
