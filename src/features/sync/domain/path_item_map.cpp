#include "features/sync/domain/path_item_map.h"

#include <QSet>
#include <algorithm>

namespace korvane {

void PathItemMap::set(const QString& path, const QString& itemId)
{
    auto it = m_items.find(path);
    if (it != m_items.end()) {
        it.value() = itemId;
        return;
    }
    m_items.insert(path, itemId);
    m_order.append(path);
}

bool PathItemMap::remove(const QString& path)
{
    if (!m_items.remove(path))
        return false;
    m_removed.insert(path);
    // Removing from the middle of the order list is linear; holes are dropped in bulk.
    if (m_order.size() > 2 * m_items.size() + 16)
        compact();
    return true;
}

void PathItemMap::clear()
{
    m_items.clear();
    m_order.clear();
    m_removed.clear();
}

std::optional<QString> PathItemMap::itemAt(const QString& path) const
{
    const auto it = m_items.constFind(path);
    if (it == m_items.constEnd())
        return std::nullopt;
    return it.value();
}

void PathItemMap::compact() const
{
    // Every mapped path is in the order list, so equal sizes mean no holes.
    if (m_order.size() == m_items.size())
        return;
    // A path removed and added again appears twice; its later place counts.
    QList<QString> kept;
    kept.reserve(m_items.size());
    QSet<QString> taken;
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it) {
        if (m_items.contains(*it) && !taken.contains(*it)) {
            taken.insert(*it);
            kept.append(*it);
        }
    }
    std::reverse(kept.begin(), kept.end());
    m_order = std::move(kept);
}

QList<QString> PathItemMap::paths() const
{
    compact();
    return m_order;
}

QList<PathItemMap::Entry> PathItemMap::entries() const
{
    QList<Entry> list;
    list.reserve(m_items.size());
    for (const QString& path : paths())
        list.append({ path, m_items.value(path) });
    return list;
}

} // namespace korvane
