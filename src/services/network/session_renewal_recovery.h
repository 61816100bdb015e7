#pragma once

#include "core/common/lifetime_guard.h"
#include "services/network/token_refresh.h"

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace korvane {

// Stands between the HTTP client and the session's renewal. A renewal that fails for
// want of the service (no route, time-out, an error of the service) leaves the session
// as it is: this object tries again by itself, 2 s then doubling up to 15 s, for as long
// as somebody is signed in, and announces the first token had after such failures, so
// that work held back by the outage goes out at once. A renewal the service refuses
// (no token) is left to the client's session-expiry handling.
class SessionRenewalRecovery : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds firstRetry { 2000 };
    static constexpr std::chrono::milliseconds lastRetry { 15000 };

    SessionRenewalRecovery(TokenRefreshFunction refresh, std::function<bool()> signedIn, QObject* parent = nullptr);

    // The renewal to hand to the client's interceptors.
    TokenRefreshFunction function();
    // Renewals have failed and no token was had since.
    bool recovering() const { return m_failing; }
    bool retryScheduled() const { return m_retry.isActive(); }

Q_SIGNALS:
    // A token was had after one or more failed renewals.
    void renewedAfterFailure();

private:
    static QCoro::Task<std::optional<QString>> renew(LifetimeGuard::Watch alive, SessionRenewalRecovery* self);
    static QCoro::Task<> retryNow(LifetimeGuard::Watch alive, SessionRenewalRecovery* self);
    void failed();
    void obtained();

    TokenRefreshFunction m_refresh;
    std::function<bool()> m_signedIn;
    QTimer m_retry;
    std::chrono::milliseconds m_nextDelay = firstRetry;
    bool m_failing = false;
    LifetimeGuard m_guard;
};

} // namespace korvane
