#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/collaboration/data/item_list_page.h"
#include "features/collaboration/domain/shared_item.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <variant>

namespace korvane {

class SharedWithMeRemoteDatasource;

struct SharedWithMeInitial {
    bool operator==(const SharedWithMeInitial&) const = default;
};
struct SharedWithMeLoading {
    bool operator==(const SharedWithMeLoading&) const = default;
};
struct SharedWithMeLoaded {
    QList<SharedItem> items;
    bool hasMore = false;
    bool loadingMore = false;

    SharedWithMeLoaded withLoadingMore(bool value) const
    {
        SharedWithMeLoaded copy = *this;
        copy.loadingMore = value;
        return copy;
    }
    bool operator==(const SharedWithMeLoaded&) const = default;
};
struct SharedWithMeError {
    Failure failure;
    bool operator==(const SharedWithMeError& other) const { return failure == other.failure; }
};

using SharedWithMeState = std::variant<SharedWithMeInitial, SharedWithMeLoading, SharedWithMeLoaded, SharedWithMeError>;

// One direction of the shared items, in pages numbered from 0. A load started while a
// further page is on its way wins: that page's answer is dropped.
class SharedItemsCubit : public StateHolder<SharedWithMeState> {
    Q_OBJECT
public:
    QCoro::Task<> load();
    // Nothing unless a list is loaded, a further page may exist and none is loading.
    QCoro::Task<> loadMore();

protected:
    explicit SharedItemsCubit(SharedWithMeRemoteDatasource& remote, QObject* parent = nullptr);
    virtual QCoro::Task<ListPage<SharedItem>> fetchPage(int page) = 0;

    SharedWithMeRemoteDatasource& m_remote;

private:
    // The number of the last page received.
    int m_page = 0;
    LifetimeGuard m_loads;
};

// The items other people shared with the user.
class SharedWithMeCubit : public SharedItemsCubit {
    Q_OBJECT
public:
    explicit SharedWithMeCubit(SharedWithMeRemoteDatasource& remote, QObject* parent = nullptr);

protected:
    QCoro::Task<ListPage<SharedItem>> fetchPage(int page) override;
};

// The items the user shared.
class SharedByMeCubit : public SharedItemsCubit {
    Q_OBJECT
public:
    explicit SharedByMeCubit(SharedWithMeRemoteDatasource& remote, QObject* parent = nullptr);

protected:
    QCoro::Task<ListPage<SharedItem>> fetchPage(int page) override;
};

} // namespace korvane
