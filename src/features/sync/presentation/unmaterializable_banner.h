#pragma once

#include "features/sync/presentation/sync_banner.h"

namespace korvane {

// The sync banner for server items the sync folder cannot hold, and for the links in it
// that the mirror skips.
class UnmaterializableBanner final : public SyncBanner {
    Q_OBJECT
public:
    explicit UnmaterializableBanner(StateHolder<SyncStatusState>& status, QWidget* parent = nullptr);

    static std::optional<QString> textFor(const SyncStatusState& state);
};

} // namespace korvane
