#pragma once

#include "core/common/lifetime_guard.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <deque>
#include <functional>

namespace korvane {

// Runs the sync folder's operations one at a time, in the order they were handed over,
// so that a folder is created once even when its files arrive with it. Counts, by path,
// the changes handed over and not yet started: while one operation runs, those behind
// it are as much under way as the one running.
class LocalChangeQueue {
public:
    using Operation = std::function<QCoro::Task<>()>;

    // drained runs each time the last operation has ended.
    explicit LocalChangeQueue(std::function<void()> drained);

    void enqueue(Operation operation);
    // Enqueued, with the path counted as queued until the operation starts.
    void enqueueFor(const QString& path, Operation operation);
    // Drops what waits and its counts; an operation under way runs on.
    void clear();
    // Nothing waits and nothing runs.
    bool isEmpty() const { return m_operations.empty() && !m_draining; }
    bool holds(const QString& path) const { return m_queuedChanges.contains(path); }

private:
    static QCoro::Task<> drain(LifetimeGuard::Watch alive, LocalChangeQueue* queue);
    void leave(const QString& path);

    std::function<void()> m_drained;
    std::deque<Operation> m_operations;
    bool m_draining = false;
    QHash<QString, int> m_queuedChanges;
    // Renewed by clear(): a count taken before went with the queue.
    LifetimeGuard m_contents;
    LifetimeGuard m_lifetime;
};

} // namespace korvane
