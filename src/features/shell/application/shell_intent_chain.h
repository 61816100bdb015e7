#pragma once

#include "core/common/lifetime_guard.h"
#include "core/intents/shell_launch_intent.h"

#include <QCoroTask>
#include <QObject>
#include <QQueue>
#include <functional>
#include <optional>

namespace korvane {

class ShellLaunchIntents;

// Runs launch intents strictly one after another, whatever the outcome of each: a
// failure is logged and the next intent still runs. Lives as long as the root layout
// that owns it; intents still queued when it goes are dropped.
class ShellIntentChain : public QObject {
    Q_OBJECT
public:
    using Process = std::function<QCoro::Task<>(ShellLaunchIntent intent)>;

    explicit ShellIntentChain(Process process, QObject* parent = nullptr);

    // Every intent published from now on is enqueued; the pending one is taken after
    // the next turn of the event loop (the root layout's first frame).
    void attach(ShellLaunchIntents& intents);

    // Appends an intent to the chain; none does nothing.
    void enqueue(const std::optional<ShellLaunchIntent>& intent);

    bool isBusy() const { return m_running; }

Q_SIGNALS:
    // Every queued intent has run.
    void drained();

private:
    QCoro::Task<> drain();

    Process m_process;
    QQueue<ShellLaunchIntent> m_queue;
    bool m_running = false;
    LifetimeGuard m_guard;
};

} // namespace korvane
