#pragma once

#include "core/common/state_holder.h"
#include "features/files/domain/deletion_event.h"
#include "features/trash/application/trash_state.h"
#include "shared_models/batch_delete_result.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <optional>

namespace korvane {

class DeletionBroadcaster;
class LocalDriveRepository;
class TrashRemoteDatasource;
class TrashRestoreService;

struct TrashRestoreCounts {
    int failed = 0;
    int restored = 0;
    bool operator==(const TrashRestoreCounts&) const = default;
};

// The trash of the drive shown: its pages, and restore, delete for good, empty and
// restore everything listed, each ending with a reload of the first page. Events the
// holder published itself do not reload it; every other deletion event does.
class TrashCubit : public StateHolder<TrashState> {
    Q_OBJECT
public:
    static constexpr int kRestoreChunk = 100;
    // Restoring everything stops after this many passes even if the service keeps
    // restoring: a service that answers "restored" for ids it lists again cannot loop it.
    static constexpr int kMaxRestorePasses = 50;

    TrashCubit(TrashRemoteDatasource& remote, DeletionBroadcaster& deletions, LocalDriveRepository& local,
        TrashRestoreService& restorer, QObject* parent = nullptr);
    ~TrashCubit() override;

    QCoro::Task<> load(QString driveId);
    QCoro::Task<> loadMore();
    // True when the item was restored.
    QCoro::Task<bool> restore(DriveItem item);
    QCoro::Task<> remove(DriveItem item);
    // Nothing without a drive or when the request failed (the state tells why).
    QCoro::Task<std::optional<BatchDeleteResult>> emptyTrash();
    // Nothing when nothing was listed or a request failed.
    QCoro::Task<std::optional<TrashRestoreCounts>> restoreAllListed();
    void close() override;

    const std::optional<QString>& driveId() const { return m_driveId; }

private:
    void markBusy();
    void markSelfEmitted(const DeletionEvent& event);
    void publishOwn(const DeletionEvent& event);
    void onDeletion(const DeletionEvent& event);
    void fail(const Failure& failure);
    QCoro::Task<> reload();
    QCoro::Task<int> restorePass(QString driveId, QList<DriveItem> candidates, QSet<QString>* failedIds, int* failures,
        QSet<QString>* restoredIds);

    TrashRemoteDatasource& m_remote;
    DeletionBroadcaster& m_deletions;
    LocalDriveRepository& m_local;
    TrashRestoreService& m_restorer;
    std::optional<QString> m_driveId;
    int m_page = 1;
    // The broadcaster hands listeners copies, so own events are recognised by value,
    // each published one consumed by the first equal event that comes back.
    QList<DeletionEvent> m_ownEvents;
    QMetaObject::Connection m_deletionSub;
};

} // namespace korvane
