/*
 * Suspends a coroutine until a one-shot timer fires a signal on a ticket in its frame; destroying
 * the frame cancels the timer's callback.
 */
#include "features/download/application/backoff_delay.h"

#include <QCoroSignal>
#include <QTimer>

namespace korvane {

QCoro::Task<> TimerBackoffDelay::wait(std::chrono::milliseconds delay)
{
    detail::BackoffTicket ticket;
    detail::BackoffTicket* signaller = &ticket;
    QTimer::singleShot(delay, &ticket, [signaller] { Q_EMIT signaller->elapsed(); });
    co_await qCoro(&ticket, &detail::BackoffTicket::elapsed);
}

} // namespace korvane

#include "moc_backoff_delay.cpp"
