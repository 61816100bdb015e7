/*
 * Holds item permissions by item id and judges their age against the given clock when they are
 * read. No timer clears expired entries: one stays until a late get(), a replacement, an
 * invalidation or clear().
 */
#include "features/files/application/permission_cache_service.h"

#include "core/common/clock.h"

namespace korvane {

PermissionCacheService::PermissionCacheService(const Clock& clock)
    : m_clock(clock)
{
}

std::optional<ItemPermissionLoaded> PermissionCacheService::get(const QString& itemId)
{
    const auto it = m_entries.constFind(itemId);
    if (it == m_entries.constEnd())
        return std::nullopt;
    const qint64 ageMs = it->fetchedAt.msecsTo(m_clock.nowUtc());
    // The bound is exclusive: an entry aged 59,999 ms is served, one aged 60,000 ms is erased.
    if (ageMs >= kLifetime.count()) {
        m_entries.erase(it);
        return std::nullopt;
    }
    return *it;
}

void PermissionCacheService::put(const QString& itemId, ItemPermissionLoaded loaded)
{
    m_entries.insert(itemId, std::move(loaded));
}

void PermissionCacheService::invalidate(const QString& itemId)
{
    m_entries.remove(itemId);
}

void PermissionCacheService::invalidateMany(const QSet<QString>& itemIds)
{
    for (const QString& id : itemIds)
        m_entries.remove(id);
}

void PermissionCacheService::clear()
{
    m_entries.clear();
}

} // namespace korvane
