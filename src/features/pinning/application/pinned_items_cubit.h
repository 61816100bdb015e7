#pragma once

#include "core/common/state_holder.h"
#include "data_engine/live_query.h"
#include "data_engine/table_types.h"

#include <QSet>
#include <QString>
#include <memory>
#include <vector>

namespace korvane {

class PinningService;

// The ids of every pinned item, for the whole application (the file browser marks and
// counts them). Follows the pins from the moment it is made.
class PinnedItemsCubit : public StateHolder<QSet<QString>> {
    Q_OBJECT
public:
    explicit PinnedItemsCubit(PinningService& service, QObject* parent = nullptr);
    ~PinnedItemsCubit() override;

    // Stops following the pins, then publishes nothing more.
    void close() override;

private:
    std::unique_ptr<LiveQuery<std::vector<PinnedItemRow>>> m_pins;
};

} // namespace korvane
