/*
 * Remembers which item ids are shared, in memory and in the preferences. The set answers look-ups
 * and the list keeps the order that is saved; both must hold the same ids, so each change touches
 * the two together, after ensureLoaded has filled them.
 */
#include "services/explorer/shared_items_store.h"

#include "platform_adapter/preferences.h"
#include "services/explorer/explorer_log.h"

namespace korvane {

SharedItemsStore::SharedItemsStore(Preferences& preferences)
    : m_preferences(preferences)
{
}

void SharedItemsStore::ensureLoaded()
{
    if (m_loaded)
        return;
    m_order.clear();
    m_ids.clear();
    const QStringList stored = m_preferences.getStringList(preferenceKey).value_or(QStringList());
    for (const QString& id : stored) {
        // A stored a, b, a loads as a, b; with the repeat kept, removeOne would leave one a behind
        // in the saved list.
        if (!m_ids.contains(id)) {
            m_ids.insert(id);
            m_order.append(id);
        }
    }
    m_loaded = true;
}

bool SharedItemsStore::applyListing(const QList<DriveItem>& items)
{
    ensureLoaded();
    bool changed = false;
    for (const DriveItem& item : items) {
        if (item.shared && !m_ids.contains(item.id)) {
            m_ids.insert(item.id);
            m_order.append(item.id);
            changed = true;
        } else if (!item.shared && m_ids.remove(item.id)) {
            // Reached only when the set really held the id, which spares a list search for the
            // other unshared items.
            m_order.removeOne(item.id);
            changed = true;
        }
    }
    if (!changed)
        return true;
    try {
        m_preferences.setStringList(preferenceKey, m_order);
        return true;
    } catch (const PreferencesError& error) {
        qCWarning(lcExplorer) << "shared item ids not saved:" << error.what();
        return false;
    }
}

bool SharedItemsStore::contains(const QString& itemId)
{
    ensureLoaded();
    return m_ids.contains(itemId);
}

} // namespace korvane
