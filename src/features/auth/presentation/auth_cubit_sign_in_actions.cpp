/*
 * Lets the sign-in page work against the session holder: it reads a snapshot of the holder's
 * state, starts a login and listens for changes.
 */
#include "features/auth/presentation/auth_cubit_sign_in_actions.h"

#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"

#include <QObject>
#include <utility>

namespace korvane {

AuthCubitSignInActions::AuthCubitSignInActions(AuthCubit& cubit, PasswordResetRequester& passwordReset)
    : m_cubit(cubit)
    , m_passwordReset(passwordReset)
{
}

SignInActions::State AuthCubitSignInActions::state() const
{
    State state;
    state.busy = m_cubit.is<Authenticating>();
    state.authenticated = m_cubit.is<Authenticated>();
    // The error is set only while the holder is in its error state, so it disappears from the next
    // snapshot once that state is left.
    if (const AuthError* error = m_cubit.as<AuthError>())
        state.error = error->failure;
    return state;
}

void AuthCubitSignInActions::signIn(QString email, QString password, std::optional<QString> secondFactorCode)
{
    // The task runs on its own; the holder publishes its outcome.
    fireAndForget(
        m_cubit.login(std::move(email), std::move(password), std::move(secondFactorCode)), QStringLiteral("connexion"));
}

QMetaObject::Connection AuthCubitSignInActions::watch(QObject* receiver, std::function<void()> changed)
{
    // Qt drops the connection when the receiver is destroyed; the returned handle allows ending it
    // sooner.
    return QObject::connect(&m_cubit, &StateHolderBase::stateChanged, receiver, std::move(changed));
}

} // namespace korvane
