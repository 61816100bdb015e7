#pragma once

#include "auth_session/auth_state.h"
#include "core/common/state_holder.h"

#include <QCoroTask>

#include <optional>

namespace korvane {

class AuthRepository;

// The one session state holder: the root view starts it, the router follows it, the
// sign-in screen drives it and the HTTP client's session-expired callback ends it.
class AuthCubit : public StateHolder<AuthState> {
    Q_OBJECT
public:
    explicit AuthCubit(AuthRepository& repository, QObject* parent = nullptr);

    // Restores the stored session: AuthChecking, then Authenticated, Unauthenticated
    // or AuthError.
    QCoro::Task<void> bootstrap();
    // Authenticating, then Authenticated or AuthError. The password is only passed on.
    QCoro::Task<void> login(QString email, QString password, std::optional<QString> mfaCode = std::nullopt);
    // Signs out on the service (best effort) and always ends in Unauthenticated.
    QCoro::Task<void> logout();
    // The HTTP client found the session unusable: Authenticated becomes
    // Unauthenticated; any other state stays. Neither the service nor the stored
    // tokens are touched.
    void sessionExpired();

    // The holder in force where an object (a widget) stands: the one provided on it or
    // on its nearest ancestor (the root view provides it), or nullptr.
    static AuthCubit* of(const QObject* object);
    static void provide(QObject* object, AuthCubit* cubit);

private:
    void publishFailure(std::exception_ptr error);

    AuthRepository& m_repository;
};

} // namespace korvane
