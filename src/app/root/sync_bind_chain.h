#pragma once

#include <QCoroTask>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

namespace korvane {

// Binding and unbinding the local sync folder to the signed-in account, one step at a
// time in the order asked: a sign-out that arrives while a bind still runs leaves its
// unbind behind that bind. A failed step is logged ("bind/unbind sync en echec
// (best-effort): ") and never stops the steps after it. Steps already asked for run to
// their end even when the chain's owner goes away.
class SyncBindChain : public QObject {
    Q_OBJECT
public:
    // Must not be a coroutine lambda with captures: it is called once and its task
    // awaited, so the task may not rely on the callable staying alive.
    using Step = std::function<QCoro::Task<>()>;

    explicit SyncBindChain(QObject* parent = nullptr);
    ~SyncBindChain() override;

    void enqueue(Step step);
    // No step running or waiting.
    bool isIdle() const;

Q_SIGNALS:
    // The last step asked for has finished.
    void drained();

public:
    struct Queue;

private:
    std::shared_ptr<Queue> m_queue;
};

} // namespace korvane
