/*
 * Relays the count of a holder it does not own, keeping no copy: reads and change signals both
 * take the holder's current value.
 */
#include "app/root/conflicts_count_badge.h"

#include "core/common/state_holder.h"
#include "features/sync/application/conflicts_count_cubit.h"

namespace korvane {

ConflictsCountBadge::ConflictsCountBadge(ConflictsCountCubit& count, QObject* parent)
    : ConflictCountSource(parent)
    , m_count(count)
{
    // With this as context, the connection ends when the badge is destroyed.
    connect(&m_count, &StateHolderBase::stateChanged, this, [this] { Q_EMIT conflictCountChanged(m_count.value()); });
}

int ConflictsCountBadge::conflictCount() const
{
    return m_count.value();
}

} // namespace korvane

#include "moc_conflicts_count_badge.cpp"
