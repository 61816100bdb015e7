#pragma once

#include "core/common/lifetime_guard.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;

namespace korvane {

class AppButton;
class AppDialog;
class AppTextField;
class PasswordResetRequester;

// The content of the forgot-password dialog: the e-mail form, then the sent view.
class ForgotPasswordForm : public QWidget {
    Q_OBJECT
public:
    ForgotPasswordForm(PasswordResetRequester& passwordReset, const QString& email, QWidget* parent = nullptr);

    // Takes the dialog's buttons, to show them by step; called once the dialog exists.
    void attach(AppButton* cancel, AppButton* send, AppButton* close);
    // Runs the check and sends the reset request.
    QCoro::Task<void> submit();

    AppTextField* emailField() const { return m_email; }

private:
    void render();

    PasswordResetRequester& m_passwordReset;
    AppButton* m_cancel = nullptr;
    AppButton* m_send = nullptr;
    AppButton* m_close = nullptr;
    QWidget* m_formView;
    QLabel* m_sentView;
    AppTextField* m_email;
    QLabel* m_error;
    bool m_sending = false;
    bool m_sent = false;
    LifetimeGuard m_lifetime;
};

// Opens the dialog over the window of `context`, the e-mail prefilled, and returns it.
AppDialog* openForgotPasswordDialog(QWidget* context, PasswordResetRequester& passwordReset, const QString& email);
// The same, completing when the dialog closes.
QCoro::Task<void> showForgotPasswordDialog(QWidget* context, PasswordResetRequester& passwordReset, QString email);

} // namespace korvane
