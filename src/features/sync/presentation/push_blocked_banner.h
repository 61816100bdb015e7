#pragma once

#include "features/sync/presentation/sync_banner.h"

namespace korvane {

// The sync banner for local changes the service refuses: a full quota or a refused
// permission. It has no action.
class PushBlockedBanner final : public SyncBanner {
    Q_OBJECT
public:
    explicit PushBlockedBanner(StateHolder<SyncStatusState>& status, QWidget* parent = nullptr);

    static std::optional<QString> textFor(const SyncStatusState& state);
};

} // namespace korvane
