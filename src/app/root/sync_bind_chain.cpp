/*
 * Runs coroutine steps strictly one after another. enqueue() appends to a queue and starts a drain
 * when none is running; the drain awaits steps until the queue is empty, then signals. Object and
 * drain share the queue.
 */
#include "app/root/sync_bind_chain.h"

#include "app/app_log.h"
#include "core/common/fire_and_forget.h"

#include <QPointer>

namespace korvane {

struct SyncBindChain::Queue {
    std::deque<Step> pending;
    bool running = false;
    // Null once the chain object is destroyed, so a drain still running then skips the signal.
    QPointer<SyncBindChain> owner;
};

namespace {

QCoro::Task<> runChainStep(SyncBindChain::Step step)
{
    try {
        co_await step();
    } catch (const std::exception& error) {
        qCWarning(lcAppRoot).noquote() << "bind/unbind sync en echec (best-effort): " + QString::fromUtf8(error.what());
    } catch (...) {
        qCWarning(lcAppRoot).noquote() << "bind/unbind sync en echec (best-effort): erreur inconnue";
    }
}

// Owns the queue through a shared pointer, so it outlives the chain object.
QCoro::Task<> drainChain(std::shared_ptr<SyncBindChain::Queue> queue)
{
    while (!queue->pending.empty()) {
        SyncBindChain::Step step = std::move(queue->pending.front());
        queue->pending.pop_front();
        co_await runChainStep(std::move(step));
    }
    // Cleared before the signal, so a slot that enqueues from drained() starts a new drain.
    queue->running = false;
    if (queue->owner)
        Q_EMIT queue->owner->drained();
}

} // namespace

SyncBindChain::SyncBindChain(QObject* parent) : QObject(parent), m_queue(std::make_shared<Queue>())
{
    m_queue->owner = this;
}

SyncBindChain::~SyncBindChain() = default;

void SyncBindChain::enqueue(Step step)
{
    m_queue->pending.push_back(std::move(step));
    if (m_queue->running)
        return;
    // Set before the call below: a QCoro task starts running at once, and a step that enqueues
    // another must find the flag set, or two drains would overlap.
    m_queue->running = true;
    fireAndForget(drainChain(m_queue), QStringLiteral("liaison de la synchronisation"));
}

bool SyncBindChain::isIdle() const
{
    return !m_queue->running;
}

} // namespace korvane

#include "moc_sync_bind_chain.cpp"
