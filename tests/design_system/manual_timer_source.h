/*
 * Queues callbacks with their due times and runs them from advanceMsecs(), so time passes only
 * when a test says so. Timers run in order of due time, and those due at the same moment in the
 * order they were set.
 */
#pragma once

#include "core/common/clock.h"
#include "design_system/support/timer_source.h"

#include <QPointer>
#include <algorithm>
#include <vector>

namespace korvane::test {

// Timers that fire only when the test moves its clock.
class ManualTimerSource final : public TimerSource {
public:
    void singleShot(int ms, QObject* context, std::function<void()> fn) override
    {
        m_pending.push_back(Pending { m_clock.nowMsecs() + ms, m_sequence++, context, std::move(fn) });
    }

    void advanceMsecs(qint64 ms)
    {
        m_clock.advanceMsecs(ms);
        const qint64 now = m_clock.nowMsecs();
        std::stable_sort(
            m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
        // Due timers are moved out before the first one runs, because a callback may call
        // singleShot() and grow m_pending. A timer set that way, even one of 0 ms, waits for the
        // next advance.
        std::vector<Pending> due;
        auto split = std::partition_point(
            m_pending.begin(), m_pending.end(), [now](const Pending& p) { return p.due <= now; });
        std::move(m_pending.begin(), split, std::back_inserter(due));
        m_pending.erase(m_pending.begin(), split);
        for (Pending& timer : due) {
            // A context that has been destroyed, or was null, silences its callback.
            if (timer.context)
                timer.fn();
        }
    }

    size_t pendingCount() const { return m_pending.size(); }

private:
    struct Pending {
        qint64 due;
        int sequence;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    ManualClock m_clock;
    int m_sequence = 0;
    std::vector<Pending> m_pending;
};

} // namespace korvane::test
