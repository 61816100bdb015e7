/*
 * Drives the session list state through loading, loaded and error, and runs revocations against
 * the repository. A revocation marks the loaded list, waits for the service, then either clears
 * the mark on failure or reloads the list on success. The object may be destroyed while a request
 * is pending, so each coroutine takes a lifetime watch first and checks it before touching the
 * state again.
 */
#include "features/security/application/sessions_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/security/application/security_log.h"
#include "features/security/application/session_order.h"
#include "features/security/domain/security_repository.h"

namespace korvane {

SessionsCubit::SessionsCubit(SecurityRepository& repository, QObject* parent)
    : StateHolder<SessionsState>(SessionsInitial {}, parent)
    , m_repository(repository)
{
}

// Republishes the same sessions with a new marker. In any state other than SessionsLoaded it does
// nothing, so a list being loaded or an error is never overwritten.
void SessionsCubit::setRevoking(const std::optional<QString>& id)
{
    if (const SessionsLoaded* loaded = as<SessionsLoaded>())
        publish(SessionsLoaded { loaded->sessions, id });
}

QCoro::Task<> SessionsCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(SessionsLoading {});
    try {
        QList<ActiveSession> sessions = co_await m_repository.listSessions();
        if (alive)
            publish(SessionsLoaded { sortedSessions(std::move(sessions)), std::nullopt });
    } catch (const Failure& failure) {
        if (alive)
            publish(SessionsError { failure });
    } catch (const std::exception& error) {
        // Logged before the lifetime check, so the failure is recorded even when no holder is left
        // to show it.
        qCWarning(lcSecurity) << "listSessions failed" << error.what();
        if (alive)
            publish(SessionsError { UnknownFailure(QString::fromUtf8(error.what())) });
    }
}

// The id is taken by value so that the coroutine keeps its own copy while suspended.
QCoro::Task<std::optional<Failure>> SessionsCubit::revoke(QString id)
{
    const LifetimeGuard::Watch alive = watch();
    setRevoking(id);
    try {
        co_await m_repository.revokeSession(id);
    } catch (const Failure& failure) {
        // Clearing the marker keeps the list as it was before the attempt.
        if (alive)
            setRevoking(std::nullopt);
        co_return failure;
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "revokeSession failed" << error.what();
        if (alive)
            setRevoking(std::nullopt);
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
    if (!alive)
        co_return std::nullopt;
    // Reloading replaces the marked list, which also drops the marker. A failure of this read is
    // published as SessionsError and not returned, since the revocation itself succeeded.
    co_await load();
    co_return std::nullopt;
}

QCoro::Task<SessionsCubit::RevokeOthersResult> SessionsCubit::revokeOthers()
{
    const LifetimeGuard::Watch alive = watch();
    setRevoking(SessionsLoaded::revokingAll);
    int revoked = 0;
    try {
        revoked = co_await m_repository.revokeOtherSessions();
    } catch (const Failure& failure) {
        if (alive)
            setRevoking(std::nullopt);
        co_return RevokeOthersResult { failure, 0 };
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "revokeOtherSessions failed" << error.what();
        if (alive)
            setRevoking(std::nullopt);
        co_return RevokeOthersResult { UnknownFailure(QString::fromUtf8(error.what())), 0 };
    }
    // The count is still returned when the holder is gone; only the reload is skipped.
    if (!alive)
        co_return RevokeOthersResult { std::nullopt, revoked };
    co_await load();
    co_return RevokeOthersResult { std::nullopt, revoked };
}

} // namespace korvane

#include "moc_sessions_cubit.cpp"
