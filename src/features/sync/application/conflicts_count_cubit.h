#pragma once

#include "core/common/state_holder.h"

#include <memory>

namespace korvane {

class ConflictDetector;
template <typename T> class LiveQuery;

// The live number of pending conflicts, for badges: 0 at first, then every new count
// as conflicts are recorded and resolved. value() and stateChanged() are all a badge
// needs.
class ConflictsCountCubit : public StateHolder<int> {
    Q_OBJECT
public:
    explicit ConflictsCountCubit(ConflictDetector& detector, QObject* parent = nullptr);
    ~ConflictsCountCubit() override;

    int value() const { return state(); }

private:
    std::unique_ptr<LiveQuery<qint64>> m_pending;
};

} // namespace korvane
