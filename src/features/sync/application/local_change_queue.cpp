/*
 * Starts one coroutine to work through a queue of operations, each awaited to its end before the
 * next begins. A call to enqueue starts that loop only when none is running; otherwise the running
 * loop reaches the new operation in turn.
 */
#include "features/sync/application/local_change_queue.h"

#include "core/common/fire_and_forget.h"
#include "features/sync/domain/sync_log.h"

#include <exception>
#include <utility>

namespace korvane {

LocalChangeQueue::LocalChangeQueue(std::function<void()> drained)
    : m_drained(std::move(drained))
{
}

void LocalChangeQueue::clear()
{
    m_contents.renew();
    m_operations.clear();
    m_queuedChanges.clear();
}

void LocalChangeQueue::enqueueFor(const QString& path, Operation operation)
{
    ++m_queuedChanges[path];
    enqueue([this, path, counted = m_contents.watch(), operation = std::move(operation)] {
        // Cleared meanwhile: the count went with the queue.
        if (counted)
            leave(path);
        return operation();
    });
}

void LocalChangeQueue::leave(const QString& path)
{
    const auto queued = m_queuedChanges.find(path);
    // Two changes queued for one path count 2; the first to start leaves 1, so holds stays true
    // until the second starts too.
    if (queued != m_queuedChanges.end() && --queued.value() <= 0)
        m_queuedChanges.erase(queued);
}

void LocalChangeQueue::enqueue(Operation operation)
{
    m_operations.push_back(std::move(operation));
    if (!m_draining)
        fireAndForget(drain(m_lifetime.watch(), this), QStringLiteral("changements locaux"));
}

QCoro::Task<> LocalChangeQueue::drain(LifetimeGuard::Watch alive, LocalChangeQueue* queue)
{
    queue->m_draining = true;
    while (alive && !queue->m_operations.empty()) {
        // Moved into the coroutine's own frame, so the callable and its captures outlive the
        // awaited task even if clear empties the deque.
        Operation next = std::move(queue->m_operations.front());
        queue->m_operations.pop_front();
        try {
            co_await next();
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "changement local en echec:" << error.what();
        }
    }
    if (!alive)
        co_return;
    // Reset before the callback, so that an operation enqueued from m_drained starts a new loop.
    queue->m_draining = false;
    queue->m_drained();
}

} // namespace korvane
