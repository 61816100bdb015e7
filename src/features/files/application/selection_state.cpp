/*
 * Builds the ordered item list and its id index together, so each id maps to the position of its
 * first occurrence.
 */
#include "features/files/application/selection_state.h"

namespace korvane {

SelectionState::SelectionState(QList<DriveItem> items)
{
    m_items.reserve(items.size());
    m_index.reserve(items.size());
    for (DriveItem& item : items) {
        if (m_index.contains(item.id))
            continue;
        m_index.insert(item.id, m_items.size());
        m_items.append(std::move(item));
    }
}

} // namespace korvane
