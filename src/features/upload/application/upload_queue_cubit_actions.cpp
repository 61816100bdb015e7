// What the user asks of tasks from the transfers panel: cancel, retry, remove, clear.
#include "features/upload/application/upload_queue_cubit.h"

#include "data_engine/upload_task_store.h"
#include "features/upload/domain/upload_status.h"

#include <QList>
#include <optional>

namespace korvane {

// Works on a waiting or a running task: the request in flight is aborted first, then an uploading
// task's session is closed on the service, and the row is marked canceled last, whatever the
// service answered.
QCoro::Task<> UploadQueueCubit::cancel(QString taskId)
{
    const std::optional<UploadTask> task = findTask(taskId);
    // The runner's own record is asked as well as the published state; either one is enough to go
    // on.
    const bool running = isRunning(taskId);
    if (!task && !running)
        co_return;
    if (running)
        m_runningCancellation.cancel(); // aborts the request in flight
    // Taken before the first suspension: the cubit may be destroyed while the service answers, and
    // its members must not be touched after that.
    const LifetimeGuard::Watch alive = m_guard.watch();
    const bool uploading = running || (task && task->status == UploadStatus::uploading);
    if (uploading && task && task->sessionId && !task->sessionId->isEmpty()) {
        try {
            co_await m_repository.cancel(*task->sessionId);
        } catch (...) {
            // The session expires on the service anyway; the task is canceled here.
        }
        if (!alive)
            co_return;
    }
    co_await m_store.setState(taskId, upload_state::canceled);
}

QCoro::Task<> UploadQueueCubit::retry(QString taskId)
{
    const std::optional<UploadTask> task = findTask(taskId);
    // A task already queued or running is left alone, so a repeated retry cannot put it back in
    // the queue while it is being sent.
    if (!task || isRunning(taskId) || task->status == UploadStatus::uploading || task->status == UploadStatus::queued)
        co_return;
    const LifetimeGuard::Watch alive = m_guard.watch();
    co_await m_store.setState(taskId, upload_state::queued);
    if (!alive)
        co_return;
    // Started after the write: a runner looking at the table earlier could find nothing to take.
    startRunner();
}

QCoro::Task<> UploadQueueCubit::remove(QString taskId)
{
    const std::optional<UploadTask> task = findTask(taskId);
    const bool running = isRunning(taskId);
    if (!task && !running)
        co_return;
    const LifetimeGuard::Watch alive = m_guard.watch();
    if (running || (task && task->status == UploadStatus::uploading)) {
        if (running)
            m_runningCancellation.cancel();
        // Written before the service is asked, so the row already reads canceled while the session
        // is being closed.
        co_await m_store.setState(taskId, upload_state::canceled);
        if (!alive)
            co_return;
        if (task && task->sessionId && !task->sessionId->isEmpty()) {
            try {
                co_await m_repository.cancel(*task->sessionId);
            } catch (...) {
                // As for cancel: the row goes whatever the service says.
            }
            if (!alive)
                co_return;
        }
    }
    const int removed = co_await m_store.deleteTask(taskId);
    Q_UNUSED(removed);
}

QCoro::Task<> UploadQueueCubit::retryAllFailed()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // A copy, because the published list can be replaced while a write is awaited inside the loop.
    const QList<UploadTask> tasks = state();
    for (const UploadTask& task : tasks) {
        if (task.status != UploadStatus::failed)
            continue;
        co_await m_store.setState(task.id, upload_state::queued);
        if (!alive)
            co_return;
    }
    // One start, once the rows are queued, is enough: the runner takes them in turn.
    startRunner();
}

QCoro::Task<> UploadQueueCubit::clearCompleted()
{
    const int removed = co_await m_store.clearTerminal();
    Q_UNUSED(removed);
}

QCoro::Task<> UploadQueueCubit::clearFailed()
{
    const int removed = co_await m_store.clearFailed();
    Q_UNUSED(removed);
}

} // namespace korvane
