/*
 * Supplies the sync banner's text for offline mode and nothing for the other modes, so the base
 * class shows the banner only while the state is offline.
 */
#include "features/sync/presentation/offline_banner.h"

#include "features/sync/application/sync_status_state.h"

namespace korvane {

OfflineBanner::OfflineBanner(StateHolder<SyncStatusState>& status, QWidget* parent)
    : SyncBanner(status, AppIconGlyph::WifiOff, &OfflineBanner::textFor, parent)
{
    setObjectName(QStringLiteral("offlineBanner"));
}

std::optional<QString> OfflineBanner::textFor(const SyncStatusState& state)
{
    if (state.mode != SyncMode::offline)
        return std::nullopt;
    return QStringLiteral("Hors-ligne — vous voyez la dernière version connue");
}

} // namespace korvane

#include "moc_offline_banner.cpp"
