/*
 * Wraps the token renewal so that its failures start a timer that tries again. Calls from
 * function() and from the timer both pass through renew(), which reports to failed() or
 * obtained(); these two share the failing flag, the delay and the timer. The coroutines are static
 * and take a lifetime watch, because the object may be destroyed while they are suspended.
 */
#include "services/network/session_renewal_recovery.h"

#include "core/common/fire_and_forget.h"
#include "services/network/network_log.h"

#include <algorithm>
#include <exception>

namespace korvane {

SessionRenewalRecovery::SessionRenewalRecovery(
    TokenRefreshFunction refresh, std::function<bool()> signedIn, QObject* parent)
    : QObject(parent)
    , m_refresh(std::move(refresh))
    , m_signedIn(std::move(signedIn))
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        fireAndForget(retryNow(m_guard.watch(), this), QStringLiteral("renouvellement du jeton apres panne"));
    });
}

TokenRefreshFunction SessionRenewalRecovery::function()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    return [alive, self = this] { return renew(alive, self); };
}

QCoro::Task<std::optional<QString>> SessionRenewalRecovery::renew(
    LifetimeGuard::Watch alive, SessionRenewalRecovery* self)
{
    if (!alive)
        co_return std::nullopt;
    // Copied into the coroutine frame, so the function outlives this object if it is destroyed
    // during the call.
    const TokenRefreshFunction refresh = self->m_refresh;
    std::optional<QString> token;
    try {
        QCoro::Task<std::optional<QString>> call = refresh();
        std::optional<QString> renewed = co_await std::move(call);
        token = std::move(renewed);
    } catch (...) {
        // Checked again after the suspension, before self is touched; the error still reaches the
        // caller.
        if (alive)
            self->failed();
        throw;
    }
    // No token, or an empty one, is neither failure nor success: the failing flag stays as it was
    // and no retry is started.
    if (alive && token && !token->isEmpty())
        self->obtained();
    co_return token;
}

QCoro::Task<> SessionRenewalRecovery::retryNow(LifetimeGuard::Watch alive, SessionRenewalRecovery* self)
{
    if (!alive || !self->m_failing)
        co_return;
    if (self->m_signedIn && !self->m_signedIn()) {
        // Signed out meanwhile: nothing to keep alive.
        self->m_failing = false;
        self->m_nextDelay = firstRetry;
        co_return;
    }
    try {
        QCoro::Task<std::optional<QString>> renewing = renew(alive, self);
        const std::optional<QString> token = co_await std::move(renewing);
        Q_UNUSED(token);
    } catch (const std::exception& error) {
        // renew() has already called failed(), which planned the next attempt, so logging is
        // enough.
        qCInfo(lcNetwork).noquote() << "renouvellement du jeton toujours impossible:" << error.what();
    }
}

void SessionRenewalRecovery::failed()
{
    const bool first = !m_failing;
    m_failing = true;
    if (first)
        m_nextDelay = firstRetry;
    // A pending retry keeps its time: failures of other calls neither postpone it nor lengthen the
    // delay.
    if (m_retry.isActive() || (m_signedIn && !m_signedIn()))
        return;
    if (first)
        qCWarning(lcNetwork) << "renouvellement du jeton en echec, session conservee; nouvel essai automatique";
    m_retry.start(m_nextDelay);
    // Successive waits are 2, 4, 8, then 15 s, as 16 is capped.
    m_nextDelay = std::min(m_nextDelay * 2, lastRetry);
}

void SessionRenewalRecovery::obtained()
{
    m_retry.stop();
    m_nextDelay = firstRetry;
    if (!m_failing)
        return;
    // Cleared before the signal, so that slots see recovering() as false.
    m_failing = false;
    qCInfo(lcNetwork) << "jeton obtenu de nouveau apres une panne";
    Q_EMIT renewedAfterFailure();
}

} // namespace korvane

#include "moc_session_renewal_recovery.cpp"
