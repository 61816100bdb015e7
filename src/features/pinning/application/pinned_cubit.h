#pragma once

#include "core/common/state_holder.h"
#include "data_engine/live_query.h"
#include "features/pinning/domain/pinned_state.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <vector>

namespace korvane {

class PinningService;

// Feeds the screen of pinned items: loading, then every pin with its name, again after
// each change of the pins or of a pinned item in the cached tree.
class PinnedCubit : public StateHolder<PinnedState> {
    Q_OBJECT
public:
    explicit PinnedCubit(PinningService& service, QObject* parent = nullptr);
    ~PinnedCubit() override;

    QCoro::Task<> unpin(QString itemId);
    void close() override;

private:
    PinningService& m_service;
    std::unique_ptr<LiveQuery<std::vector<PinnedItemDetail>>> m_pins;
};

} // namespace korvane
