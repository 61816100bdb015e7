#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"

#include <QCoroTask>
#include <QTimer>
#include <chrono>

namespace korvane {

class ActivityRemoteDatasource;

// The unread activity count of the signed-in user, polled every 30 s and on each return
// to the foreground, between start() and stop(). It shows no desktop notification.
class UnreadBadgeCubit : public StateHolder<int> {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval { 30 };

    explicit UnreadBadgeCubit(ActivityRemoteDatasource& remote, QObject* parent = nullptr);

    void start();
    // A refresh still in flight publishes nothing of the previous account.
    void stop();
    void resumed();
    // Counts again at once while running (after the user marked entries read).
    void refreshNow();
    void close() override;

    bool isRunning() const { return m_timer.isActive(); }
    QTimer& pollTimer() { return m_timer; }
    QCoro::Task<> refresh();

private:
    void refreshInBackground();

    ActivityRemoteDatasource& m_remote;
    QTimer m_timer;
    LifetimeGuard m_session;
};

} // namespace korvane
