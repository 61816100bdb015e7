/*
 * Runs launch intents one at a time through the process callback. Published and pending intents go
 * through enqueue() into a queue, which a single drain() coroutine empties; m_running, shared by
 * the two, keeps a second drain from starting.
 */
#include "features/shell/application/shell_intent_chain.h"

#include "core/common/fire_and_forget.h"
#include "core/intents/shell_launch_intents.h"
#include "features/shell/application/shell_log.h"

#include <QPointer>
#include <QTimer>
#include <exception>

namespace korvane {

ShellIntentChain::ShellIntentChain(Process process, QObject* parent)
    : QObject(parent)
    , m_process(std::move(process))
{
}

void ShellIntentChain::attach(ShellLaunchIntents& intents)
{
    connect(&intents, &ShellLaunchIntents::intentPublished, this,
        [this](const ShellLaunchIntent& intent) { enqueue(intent); });
    // The source may be destroyed before the timer fires, so the lambda holds it by QPointer.
    QPointer<ShellLaunchIntents> source(&intents);
    QTimer::singleShot(0, this, [this, source] {
        if (source)
            enqueue(source->take());
    });
}

void ShellIntentChain::enqueue(const std::optional<ShellLaunchIntent>& intent)
{
    if (!intent)
        return;
    m_queue.enqueue(*intent);
    if (!m_running) {
        // Set before drain() is called, since a QCoro task runs at once up to its first
        // suspension.
        m_running = true;
        fireAndForget(drain(), QStringLiteral("intentions de lancement"));
    }
}

QCoro::Task<> ShellIntentChain::drain()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    while (!m_queue.isEmpty()) {
        const ShellLaunchIntent intent = m_queue.dequeue();
        try {
            QCoro::Task<> running = m_process(intent);
            co_await std::move(running);
        } catch (const std::exception& error) {
            qCDebug(lcShell) << "intention de lancement en echec:" << shellActionFlag(intent.action) << error.what();
        } catch (...) {
            qCDebug(lcShell) << "intention de lancement en echec:" << shellActionFlag(intent.action);
        }
        // The chain may have been destroyed during the await, so no member, not even the queue, is
        // touched before this test.
        if (!alive)
            co_return;
    }
    // Cleared before the signal, so that an enqueue from a slot starts a new drain.
    m_running = false;
    Q_EMIT drained();
}

} // namespace korvane

#include "moc_shell_intent_chain.cpp"
