/*
 * Adds up the changes blocked by quota and by permission and names the causes that apply; with a
 * total below 1 the banner stays hidden.
 */
#include "features/sync/presentation/push_blocked_banner.h"

#include "features/sync/application/sync_status_state.h"

#include <QStringList>

namespace korvane {

PushBlockedBanner::PushBlockedBanner(StateHolder<SyncStatusState>& status, QWidget* parent)
    : SyncBanner(status, AppIconGlyph::CloudUpload, &PushBlockedBanner::textFor, parent)
{
    setObjectName(QStringLiteral("pushBlockedBanner"));
}

std::optional<QString> PushBlockedBanner::textFor(const SyncStatusState& state)
{
    const int quota = state.quotaBlockedCount;
    const int permission = state.permissionBlockedCount;
    const int total = quota + permission;
    if (total < 1)
        return std::nullopt;
    QStringList parts;
    if (quota > 0)
        parts << QStringLiteral("stockage plein");
    if (permission > 0)
        parts << QStringLiteral("accès refusé");
    const QString s = total >= 2 ? QStringLiteral("s") : QString();
    // With 2 blocked by quota and 1 by permission this gives "3 modifications non téléversées :
    // stockage plein, accès refusé". %2 appears twice, so one plural ending serves both words.
    return QStringLiteral("%1 modification%2 non téléversée%2 : %3")
        .arg(total)
        .arg(s, parts.join(QStringLiteral(", ")));
}

} // namespace korvane

#include "moc_push_blocked_banner.cpp"
