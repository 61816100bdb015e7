#pragma once

#include "core/common/state_holder.h"
#include "features/files/application/item_permission_state.h"

#include <QCoroTask>

namespace korvane {

class Clock;
class HttpClient;
class PermissionCacheService;

// The right of the signed-in user on one item, for one menu or screen: served from the
// shared cache while fresh, else asked of the service. Made for one resolve() and closed
// with its menu.
class ItemPermissionCubit : public StateHolder<ItemPermissionState> {
    Q_OBJECT
public:
    ItemPermissionCubit(
        HttpClient& client, PermissionCacheService& cache, const Clock& clock, QObject* parent = nullptr);

    // Completes once the final state is published. Every failure, an unreadable answer
    // included, ends in ItemPermissionError: a menu never stays in its loading form.
    QCoro::Task<> resolve(QString driveId, QString itemId);

private:
    HttpClient& m_client;
    PermissionCacheService& m_cache;
    const Clock& m_clock;
};

} // namespace korvane
