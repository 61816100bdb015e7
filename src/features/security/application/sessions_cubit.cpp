#include "features/security/application/sessions_cubit.h"

#include "features/security/application/security_log.h"
#include "features/security/application/session_order.h"
#include "features/security/domain/security_repository.h"

#include <QPointer>

namespace korvane {

SessionsCubit::SessionsCubit(SecurityRepository& repository, QObject* parent)
    : StateHolder<SessionsState>(SessionsInitial {}, parent)
    , m_repository(repository)
{
}

void SessionsCubit::setRevoking(const std::optional<QString>& id)
{
    if (const SessionsLoaded* loaded = as<SessionsLoaded>())
        publish(SessionsLoaded { loaded->sessions, id });
}

QCoro::Task<> SessionsCubit::load()
{
    QPointer<SessionsCubit> self(this);
    publish(SessionsLoading {});
    try {
        QList<ActiveSession> sessions = co_await m_repository.listSessions();
        if (self)
            publish(SessionsLoaded { sortedSessions(std::move(sessions)), std::nullopt });
    } catch (const Failure& failure) {
        if (self)
            publish(SessionsError { failure });
    } catch (const std::exception& error) {
        if (self) {
            qCWarning(lcSecurity) << "listSessions failed" << error.what();
            publish(SessionsError { UnknownFailure(QString::fromUtf8(error.what())) });
        }
    }
}

QCoro::Task<std::optional<Failure>> SessionsCubit::revoke(QString id)
{
    QPointer<SessionsCubit> self(this);
    setRevoking(id);
    try {
        co_await m_repository.revokeSession(id);
    } catch (const Failure& failure) {
        if (self)
            setRevoking(std::nullopt);
        co_return failure;
    } catch (const std::exception& error) {
        if (self) {
            qCWarning(lcSecurity) << "revokeSession failed" << error.what();
            setRevoking(std::nullopt);
        }
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
    if (!self || isClosed())
        co_return std::nullopt;
    co_await load();
    co_return std::nullopt;
}

QCoro::Task<SessionsCubit::RevokeOthersResult> SessionsCubit::revokeOthers()
{
    QPointer<SessionsCubit> self(this);
    setRevoking(SessionsLoaded::revokingAll);
    int revoked = 0;
    try {
        revoked = co_await m_repository.revokeOtherSessions();
    } catch (const Failure& failure) {
        if (self)
            setRevoking(std::nullopt);
        co_return RevokeOthersResult { failure, 0 };
    } catch (const std::exception& error) {
        if (self) {
            qCWarning(lcSecurity) << "revokeOtherSessions failed" << error.what();
            setRevoking(std::nullopt);
        }
        co_return RevokeOthersResult { UnknownFailure(QString::fromUtf8(error.what())), 0 };
    }
    if (!self || isClosed())
        co_return RevokeOthersResult { std::nullopt, revoked };
    co_await load();
    co_return RevokeOthersResult { std::nullopt, revoked };
}

} // namespace korvane

#include "moc_sessions_cubit.cpp"
