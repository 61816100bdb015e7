/*
 * Mirrors the manager's tasks as a published list and passes the user's cancel and retry requests
 * back to the manager. Reports arrive through taskChanged and are merged by id; a change builds a
 * new list and publishes it whole. Removals and clears only filter that list and make no call to
 * the manager. close() cuts the signal and revokes the guard that retryAllFailed() checks between
 * tasks.
 */
#include "features/download/application/download_queue_cubit.h"

#include "data_engine/download_request.h"
#include "features/download/application/download_manager.h"

#include <QStringList>
#include <algorithm>

namespace korvane {

DownloadQueueCubit::DownloadQueueCubit(DownloadManager& manager, QObject* parent)
    : StateHolder<QList<DownloadTask>>({}, parent)
    , m_manager(manager)
{
    connect(&m_manager, &DownloadManager::taskChanged, this, &DownloadQueueCubit::onTaskChanged);
}

void DownloadQueueCubit::onTaskChanged(const DownloadTask& task)
{
    QList<DownloadTask> next = state();
    const auto at
        = std::find_if(next.begin(), next.end(), [&task](const DownloadTask& listed) { return listed.id == task.id; });
    // A task asked for again keeps its place; a new one goes on top.
    if (at != next.end())
        *at = task;
    else if (task.state == DownloadState::Canceled)
        return; // a task never listed that ends canceled (at sign-out) is of no interest
    else
        next.prepend(task);
    publish(std::move(next));
}

const DownloadTask* DownloadQueueCubit::find(const QString& taskId) const
{
    for (const DownloadTask& task : state()) {
        if (task.id == taskId)
            return &task;
    }
    return nullptr;
}

QCoro::Task<> DownloadQueueCubit::cancel(QString taskId)
{
    if (!find(taskId))
        co_return;
    // The list is not edited here: the entry changes when the manager reports the task through
    // onTaskChanged().
    co_await m_manager.cancel(std::move(taskId));
}

QCoro::Task<> DownloadQueueCubit::retry(QString taskId)
{
    const DownloadTask* task = find(taskId);
    if (!task)
        co_return;
    // Filled before the co_await, and task is not used after it: it points into the published
    // list, which a report during the wait can replace.
    DownloadRequest request { task->driveId, task->itemId, task->fileName, task->totalBytes };
    const QString queued = co_await m_manager.enqueue(std::move(request));
    Q_UNUSED(queued);
}

void DownloadQueueCubit::remove(const QString& taskId)
{
    keepOnly([&taskId](const DownloadTask& task) { return task.id != taskId; });
}

QCoro::Task<> DownloadQueueCubit::retryAllFailed()
{
    // The ids are copied out first because retry() suspends, and a publish in the meantime would
    // invalidate an iteration over state().
    const LifetimeGuard::Watch alive = m_guard.watch();
    QStringList failed;
    for (const DownloadTask& task : state()) {
        if (task.state == DownloadState::Failed)
            failed.append(task.id);
    }
    for (const QString& id : failed) {
        co_await retry(id);
        // Once close() has run during the wait, the remaining ids are not queued.
        if (!alive)
            co_return;
    }
}

void DownloadQueueCubit::clearCompleted()
{
    // Failed tasks stay, as do those still under way: of Done, Failed and Canceled, only Failed is
    // left.
    keepOnly([](const DownloadTask& task) {
        return task.state != DownloadState::Done && task.state != DownloadState::Canceled;
    });
}

void DownloadQueueCubit::clearFailed()
{
    keepOnly([](const DownloadTask& task) { return task.state != DownloadState::Failed; });
}

void DownloadQueueCubit::clearAll()
{
    publish({});
}

template <typename Keep> void DownloadQueueCubit::keepOnly(Keep keep)
{
    QList<DownloadTask> next;
    for (const DownloadTask& task : state()) {
        if (keep(task))
            next.append(task);
    }
    publish(std::move(next));
}

void DownloadQueueCubit::close()
{
    // Cut first, so that a late report cannot publish into a holder that is closing.
    disconnect(&m_manager, nullptr, this, nullptr);
    m_guard.revoke();
    StateHolder::close();
}

} // namespace korvane

#include "moc_download_queue_cubit.cpp"
