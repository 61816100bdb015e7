#pragma once

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace korvane::test {

// Single-shot timers that fire only when the test moves their clock, for delays that
// a test must check without waiting them out.
class ManualTimers {
public:
    // The pipeline's status timer and the like.
    std::function<void(std::chrono::milliseconds, QObject*, std::function<void()>)> source()
    {
        return [this](std::chrono::milliseconds delay, QObject* context, std::function<void()> fire) {
            m_pending.push_back(Pending { m_now + delay, m_sequence++, context, std::move(fire) });
        };
    }

    // Fires, in due order, every timer due by now + by.
    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        std::stable_sort(
            m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
        const auto split = std::partition_point(
            m_pending.begin(), m_pending.end(), [this](const Pending& p) { return p.due <= m_now; });
        std::vector<Pending> due(std::make_move_iterator(m_pending.begin()), std::make_move_iterator(split));
        m_pending.erase(m_pending.begin(), split);
        for (Pending& timer : due) {
            if (timer.context)
                timer.fire();
        }
    }

    std::size_t pendingCount() const { return m_pending.size(); }

private:
    struct Pending {
        std::chrono::milliseconds due;
        int sequence;
        QPointer<QObject> context;
        std::function<void()> fire;
    };
    std::chrono::milliseconds m_now { 0 };
    int m_sequence = 0;
    std::vector<Pending> m_pending;
};

} // namespace korvane::test
