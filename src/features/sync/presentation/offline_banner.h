#pragma once

#include "features/sync/presentation/sync_banner.h"

namespace korvane {

// The sync banner for no network.
class OfflineBanner final : public SyncBanner {
    Q_OBJECT
public:
    explicit OfflineBanner(StateHolder<SyncStatusState>& status, QWidget* parent = nullptr);

    static std::optional<QString> textFor(const SyncStatusState& state);
};

} // namespace korvane
