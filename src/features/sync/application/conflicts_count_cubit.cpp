/*
 * Mirrors the detector's live count into an int state; a failed update is only logged, so the last
 * count stays published.
 */
#include "features/sync/application/conflicts_count_cubit.h"

#include "data_engine/live_query.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/domain/sync_log.h"

namespace korvane {

ConflictsCountCubit::ConflictsCountCubit(ConflictDetector& detector, QObject* parent)
    : StateHolder(0, parent)
    , m_pending(detector.watchPendingCount())
{
    LiveQuery<qint64>* pending = m_pending.get();
    connect(pending, &LiveQueryBase::updated, this, [this, pending] { publish(int(pending->value())); });
    connect(pending, &LiveQueryBase::failed, this,
        [](const QString& message) { qCWarning(lcLocalSync) << "Conflict count not updated:" << message; });
}

// Defined here because the unique_ptr needs the complete LiveQuery type, which the header only
// declares.
ConflictsCountCubit::~ConflictsCountCubit() = default;

} // namespace korvane

#include "moc_conflicts_count_cubit.cpp"
