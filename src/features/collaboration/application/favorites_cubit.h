#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <variant>

namespace korvane {

class FavoritesRemoteDatasource;

struct FavoritesInitial {
    bool operator==(const FavoritesInitial&) const = default;
};
struct FavoritesLoading {
    bool operator==(const FavoritesLoading&) const = default;
};
struct FavoritesLoaded {
    QList<DriveItem> items;
    // An unstar is being sent: the page blocks input meanwhile.
    bool mutating = false;
    bool operator==(const FavoritesLoaded&) const = default;
};
struct FavoritesError {
    Failure failure;
    bool operator==(const FavoritesError& other) const { return failure == other.failure; }
};

using FavoritesState = std::variant<FavoritesInitial, FavoritesLoading, FavoritesLoaded, FavoritesError>;

// The favorites page's starred items (the first ones only) and the optimistic unstar.
class FavoritesCubit : public StateHolder<FavoritesState> {
    Q_OBJECT
public:
    explicit FavoritesCubit(FavoritesRemoteDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load();
    // The item leaves the list at once; a refusal brings back the service's list.
    QCoro::Task<> unstar(DriveItem item);

private:
    FavoritesRemoteDatasource& m_remote;
    LifetimeGuard m_loads;
};

} // namespace korvane
