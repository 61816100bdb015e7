#pragma once

#include "core/common/state_holder.h"
#include "features/files/application/item_permission_state.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QList>

namespace korvane {

class Clock;
class HttpClient;
class PermissionCacheService;

// The weakest right over a multi-selection, for the selection menu. Items are asked one
// after the other and the walk stops at the first that grants nothing.
class SelectionPermissionCubit : public StateHolder<SelectionPermissionState> {
    Q_OBJECT
public:
    SelectionPermissionCubit(
        HttpClient& client, PermissionCacheService& cache, const Clock& clock, QObject* parent = nullptr);

    QCoro::Task<> resolveAll(QString driveId, QList<DriveItem> items);

private:
    HttpClient& m_client;
    PermissionCacheService& m_cache;
    const Clock& m_clock;
};

} // namespace korvane
