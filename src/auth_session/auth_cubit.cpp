/*
 * Turns the outcome of repository calls into published session states. bootstrap() and login()
 * publish a progress state, await the repository, then publish the result or pass the exception to
 * publishFailure(); logout() publishes only at its end. of() and provide() share the holder down
 * an object tree through a dynamic property.
 */
#include "auth_session/auth_cubit.h"

#include "core/common/lifetime_guard.h"
#include "services/auth/auth_repository.h"

#include <QVariant>

namespace korvane {

namespace {
const char* const kCubitProperty = "korvaneAuthCubit";
}

AuthCubit::AuthCubit(AuthRepository& repository, QObject* parent)
    : StateHolder(AuthInitial{}, parent), m_repository(repository) {}

QCoro::Task<void> AuthCubit::bootstrap()
{
    // The watch lives in the coroutine frame, so it can still be read once the holder is
    // destroyed. Check it after each wait, before touching a member.
    const LifetimeGuard::Watch alive = watch();
    publish(AuthChecking{});
    try {
        std::optional<AuthUser> user = co_await m_repository.restoreSession();
        if (!alive)
            co_return;
        if (user)
            publish(Authenticated{*user});
        else
            publish(Unauthenticated{});
    } catch (...) {
        if (alive)
            publishFailure(std::current_exception());
    }
}

QCoro::Task<void> AuthCubit::login(QString email, QString password, std::optional<QString> mfaCode)
{
    const LifetimeGuard::Watch alive = watch();
    publish(Authenticating{});
    try {
        AuthUser user = co_await m_repository.login(std::move(email), std::move(password), std::move(mfaCode));
        if (alive)
            publish(Authenticated{user});
    } catch (...) {
        if (alive)
            publishFailure(std::current_exception());
    }
}

QCoro::Task<void> AuthCubit::logout()
{
    const LifetimeGuard::Watch alive = watch();
    try {
        co_await m_repository.logout();
    } catch (...) {
        // The stored session is already cleared; a failed sign-out must not stay visible.
    }
    if (alive)
        publish(Unauthenticated{});
}

void AuthCubit::sessionExpired()
{
    if (is<Authenticated>())
        publish(Unauthenticated{});
}

void AuthCubit::publishFailure(std::exception_ptr error)
{
    try {
        // Rethrowing is how an exception_ptr gives access to its type; anything not derived from
        // std::exception gets a fixed message.
        std::rethrow_exception(error);
    } catch (const std::exception& other) {
        publish(AuthError{failureFromError(other)});
    } catch (...) {
        publish(AuthError{UnknownFailure(QStringLiteral("Erreur inattendue"))});
    }
}

AuthCubit* AuthCubit::of(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QVariant value = o->property(kCubitProperty);
        // A valid value ends the search even if it holds a null pointer, so an object provided
        // with nullptr hides the holder of its ancestors.
        if (value.isValid())
            return qobject_cast<AuthCubit*>(value.value<QObject*>());
    }
    return nullptr;
}

void AuthCubit::provide(QObject* object, AuthCubit* cubit)
{
    // Stored as QObject*, the type of() reads back before its cast.
    object->setProperty(kCubitProperty, QVariant::fromValue<QObject*>(cubit));
}

} // namespace korvane

#include "moc_auth_cubit.cpp"
