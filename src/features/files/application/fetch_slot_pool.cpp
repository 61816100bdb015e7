/*
 * Counts running fetches against a capacity and parks later callers in a queue; a release wakes
 * the oldest waiter instead of lowering the count.
 */
#include "features/files/application/fetch_slot_pool.h"

#include <QCoroSignal>
#include <algorithm>

namespace korvane {

FetchSlotPool::FetchSlotPool(int capacity)
    : m_capacity(capacity)
{
}

QCoro::Task<> FetchSlotPool::acquire()
{
    if (m_running < m_capacity) {
        ++m_running;
        m_peak = std::max(m_peak, m_running);
        co_return;
    }
    auto waiter = std::make_shared<FetchSlotWaiter>();
    m_waiters.push_back(waiter);
    // The releasing caller hands its slot over: the running count does not change.
    co_await qCoro(waiter.get(), &FetchSlotWaiter::woken);
}

void FetchSlotPool::release()
{
    if (!m_waiters.empty()) {
        std::shared_ptr<FetchSlotWaiter> next = m_waiters.front();
        m_waiters.pop_front();
        Q_EMIT next->woken();
        return;
    }
    // Clamped at zero, so a release without a matching acquire() cannot push the count negative
    // and let extra fetches in.
    m_running = std::max(0, m_running - 1);
}

} // namespace korvane

#include "moc_fetch_slot_pool.cpp"
