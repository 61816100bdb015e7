#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

namespace korvane {

// When the mirror pulls without being asked: on every poll, and a moment after its own
// writes stop counting as its own (a few times in a row at most, should they keep being
// taken for its own).
class FollowUpPulls {
public:
    static constexpr std::chrono::seconds pollPeriod { 300 };
    static constexpr int maxLooksAgainInARow = 3;
    using Pull = std::function<void(const QString& why)>;
    // Whether the pull is still wanted when its time comes.
    using StillWanted = std::function<bool()>;

    // The timers fire within context, never after it.
    FollowUpPulls(QObject* context, StillWanted pollWanted, Pull pull);

    void startPolling() { m_pollTimer.start(); }
    void stopPolling() { m_pollTimer.stop(); }
    // After a pull, or the changes it led to: one more once the mirror's recent writes
    // count as anyone's, when a look passed over one of them.
    void afterOwnWrites(bool passedOverOwnWrite, StillWanted wanted);

private:
    void pullLater(std::chrono::milliseconds delay, StillWanted wanted, const QString& why);

    QObject* m_context;
    Pull m_pull;
    QTimer m_pollTimer;
    int m_lookAgainInARow = 0;
};

} // namespace korvane
