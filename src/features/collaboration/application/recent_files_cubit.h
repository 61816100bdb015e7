#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <variant>

namespace korvane {

class DeletionBroadcaster;
struct DeletionEvent;
class RecentRemoteDatasource;

struct RecentFilesInitial {
    bool operator==(const RecentFilesInitial&) const = default;
};
struct RecentFilesLoading {
    bool operator==(const RecentFilesLoading&) const = default;
};
struct RecentFilesLoaded {
    QList<DriveItem> items;
    bool hasMore = false;
    bool operator==(const RecentFilesLoaded&) const = default;
};
struct RecentFilesError {
    Failure failure;
    bool operator==(const RecentFilesError& other) const { return failure == other.failure; }
};

using RecentFilesState = std::variant<RecentFilesInitial, RecentFilesLoading, RecentFilesLoaded, RecentFilesError>;

// The user's recent items by offset, pruned at once of the items trashed or deleted
// anywhere in the application.
class RecentFilesCubit : public StateHolder<RecentFilesState> {
    Q_OBJECT
public:
    RecentFilesCubit(RecentRemoteDatasource& remote, DeletionBroadcaster& deletions, QObject* parent = nullptr);
    ~RecentFilesCubit() override;

    QCoro::Task<> load();
    // Nothing unless a list is loaded and a further page may exist, or while a further
    // page is on its way (two quick presses never fetch the same offset twice).
    QCoro::Task<> loadMore();
    bool isLoadingMore() const { return m_loadingMore; }

    void close() override;

private:
    void prune(const DeletionEvent& event);

    RecentRemoteDatasource& m_remote;
    QMetaObject::Connection m_deletionSub;
    // The number of items received since the last load.
    int m_offset = 0;
    bool m_loadingMore = false;
    LifetimeGuard m_loads;
};

} // namespace korvane
