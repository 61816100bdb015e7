#pragma once

#include "features/shell/application/conflict_count_source.h"

namespace korvane {

class ConflictsCountCubit;

// The rail's conflict count, read from the live count of pending conflicts.
class ConflictsCountBadge : public ConflictCountSource {
    Q_OBJECT
public:
    explicit ConflictsCountBadge(ConflictsCountCubit& count, QObject* parent = nullptr);

    int conflictCount() const override;

private:
    ConflictsCountCubit& m_count;
};

} // namespace korvane
