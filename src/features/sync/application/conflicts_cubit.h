#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/sync/application/conflict_view.h"

#include <QCoroTask>

namespace korvane {

class Clock;
class ConflictRecordStore;

// The conflicts screen's state: the pending conflicts, newest first, and the user's
// three choices for each.
class ConflictsCubit : public StateHolder<ConflictsState> {
    Q_OBJECT
public:
    ConflictsCubit(ConflictRecordStore& records, const Clock& clock, QObject* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> keepLocal(qint64 id);
    QCoro::Task<> keepRemote(qint64 id);
    QCoro::Task<> keepBoth(qint64 id);

private:
    // A conflict is marked resolved in the same transaction that applies the choice, so
    // a failed resolution leaves it pending, and its error reaches the screen.
    QCoro::Task<> resolve(qint64 id, QString resolution);

    ConflictRecordStore& m_records;
    const Clock& m_clock;
    // The screen owns this holder: a load or resolution still running when the screen
    // closes must not touch it afterwards.
    LifetimeGuard m_guard;
};

} // namespace korvane
