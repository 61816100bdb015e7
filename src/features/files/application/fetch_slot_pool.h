#pragma once

#include <QCoroTask>
#include <QObject>
#include <deque>
#include <memory>

namespace korvane {

class FetchSlotWaiter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void woken();
};

// At most `capacity` fetches at once. A caller awaits acquire() and calls release()
// when its fetch ends, failed or not; waiters get the freed slots in the order they
// arrived, one per slot.
class FetchSlotPool {
public:
    explicit FetchSlotPool(int capacity);

    QCoro::Task<> acquire();
    void release();

    int running() const { return m_running; }
    int waiting() const { return int(m_waiters.size()); }
    // The most fetches that ever ran at once (for measurements).
    int peak() const { return m_peak; }

private:
    int m_capacity;
    int m_running = 0;
    int m_peak = 0;
    std::deque<std::shared_ptr<FetchSlotWaiter>> m_waiters;
};

} // namespace korvane
