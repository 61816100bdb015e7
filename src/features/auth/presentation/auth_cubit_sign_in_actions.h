/*
 * Declares the adapter between the sign-in page and the session holder, which also hands out the
 * password reset service.
 */
#pragma once

#include "features/auth/presentation/sign_in_actions.h"

namespace korvane {

class AuthCubit;

// The sign-in page's actions on the session holder.
class AuthCubitSignInActions final : public SignInActions {
public:
    AuthCubitSignInActions(AuthCubit& cubit, PasswordResetRequester& passwordReset);

    State state() const override;
    void signIn(QString email, QString password, std::optional<QString> secondFactorCode) override;
    PasswordResetRequester& passwordReset() override { return m_passwordReset; }
    QMetaObject::Connection watch(QObject* receiver, std::function<void()> changed) override;

private:
    // Both references are borrowed: the holder and the requester must outlive this object.
    AuthCubit& m_cubit;
    PasswordResetRequester& m_passwordReset;
};

} // namespace korvane
