#pragma once

#include "features/files/application/item_permission_loaded.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <chrono>
#include <optional>

namespace korvane {

class Clock;

// Resolved item permissions, kept briefly so menus need not ask the service each time
// they open. One for the whole application; UI thread only.
class PermissionCacheService {
public:
    static constexpr std::chrono::milliseconds kLifetime { 60'000 };

    explicit PermissionCacheService(const Clock& clock);

    // The entry when it was fetched less than kLifetime ago; an older one is dropped.
    std::optional<ItemPermissionLoaded> get(const QString& itemId);
    // Stores or replaces the entry of the item.
    void put(const QString& itemId, ItemPermissionLoaded loaded);
    // Unknown ids are ignored.
    void invalidate(const QString& itemId);
    void invalidateMany(const QSet<QString>& itemIds);
    // On a change of the active drive: permissions never carry over to another drive.
    void clear();

private:
    const Clock& m_clock;
    QHash<QString, ItemPermissionLoaded> m_entries;
};

} // namespace korvane
