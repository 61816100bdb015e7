/*
 * Settles one backend call exactly once, by its outcome or by its time limit. runSecureStoreCall()
 * feeds finish() while the timer feeds expire(); whichever comes first emits settled().
 */
#include "platform_adapter/secure_store_call.h"

namespace korvane::detail {

SecureStoreCall::SecureStoreCall(std::shared_ptr<int> overrunning)
    : m_overrunning(std::move(overrunning))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SecureStoreCall::expire);
}

void SecureStoreCall::startTimer(std::chrono::milliseconds limit)
{
    if (limit.count() > 0 && !isSettled())
        m_timer.start(limit);
}

void SecureStoreCall::expire()
{
    if (isSettled())
        return;
    m_expired = true;
    // Paired with the decrement in finish(), which runs once for each call, so the shared count
    // returns to zero when the late calls have ended.
    ++*m_overrunning;
    Q_EMIT settled();
}

void SecureStoreCall::finish(std::optional<QString> value, std::exception_ptr error)
{
    m_timer.stop();
    m_finished = true;
    if (m_expired) {
        --*m_overrunning; // nobody waits for this outcome any more
        return;
    }
    m_value = std::move(value);
    m_error = std::move(error);
    Q_EMIT settled();
}

QCoro::Task<> runSecureStoreCall(std::shared_ptr<SecureStoreCall> call, QCoro::Task<std::optional<QString>> work)
{
    std::optional<QString> value;
    std::exception_ptr error;
    try {
        std::optional<QString> result = co_await std::move(work);
        value = std::move(result);
    } catch (...) {
        // Caught here so that finish() is reached on failure too; otherwise the waiter would only
        // see the limit pass.
        error = std::current_exception();
    }
    call->finish(std::move(value), error);
}

} // namespace korvane::detail

#include "moc_secure_store_call.cpp"
