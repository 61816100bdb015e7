#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/download/domain/download_task.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace korvane {

class DownloadManager;

// The downloads of this session, newest first, as the transfers panel lists them: every
// task the manager reports from the moment the holder is made, kept until the user
// clears it. Clearing only takes a task off the list: the queue row stays, since it
// records where the cached copy lies.
class DownloadQueueCubit : public StateHolder<QList<DownloadTask>> {
    Q_OBJECT
public:
    explicit DownloadQueueCubit(DownloadManager& manager, QObject* parent = nullptr);

    // The actions of the transfers panel; an id that is not listed does nothing.
    QCoro::Task<> cancel(QString taskId);
    // Queues the item again (a failed or canceled task runs again only that way).
    QCoro::Task<> retry(QString taskId);
    void remove(const QString& taskId);
    QCoro::Task<> retryAllFailed();
    // Takes done and canceled tasks off the list.
    void clearCompleted();
    void clearFailed();
    // At sign-out: the list empties; the manager's cancels that follow are not listed.
    void clearAll();

    void close() override;

private:
    void onTaskChanged(const DownloadTask& task);
    const DownloadTask* find(const QString& taskId) const;
    template <typename Keep> void keepOnly(Keep keep);

    DownloadManager& m_manager;
    // Revoked by close(): a closed queue stops retrying.
    LifetimeGuard m_guard;
};

} // namespace korvane
