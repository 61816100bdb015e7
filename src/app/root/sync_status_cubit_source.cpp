/*
 * Turns each state change of the sync status holder into a statusChanged signal carrying its mode;
 * the state already held at construction is not emitted.
 */
#include "app/root/sync_status_cubit_source.h"

#include "features/sync/application/sync_status_cubit.h"

namespace korvane {

SyncStatusCubitSource::SyncStatusCubitSource(SyncStatusCubit& status, QObject* parent)
    : SyncStatusSource(parent)
{
    SyncStatusCubit* holder = &status;
    connect(holder, &StateHolderBase::stateChanged, this, [this, holder] { Q_EMIT statusChanged(holder->state().mode); });
}

} // namespace korvane

#include "moc_sync_status_cubit_source.cpp"
