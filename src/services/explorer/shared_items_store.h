#pragma once

#include "shared_models/drive_item.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace korvane {

class Preferences;

// The ids of the items the service reported as shared, kept in listing order and
// persisted as a list under "shell.shared_item_ids". The stored list is read once, at
// the first use; the preferences store answers synchronously on the UI thread, so no
// second load can start while the first runs and overwrite ids added after it.
class SharedItemsStore {
public:
    static inline const QString preferenceKey = QStringLiteral("shell.shared_item_ids");

    explicit SharedItemsStore(Preferences& preferences);

    // Adds the id of each shared item and removes the id of each item that is not, in
    // the list's order; when the set changed, writes it back whole. False when that
    // write failed (the set in memory keeps the change and the next change writes it).
    bool applyListing(const QList<DriveItem>& items);
    bool contains(const QString& itemId);

private:
    void ensureLoaded();

    Preferences& m_preferences;
    QStringList m_order;
    QSet<QString> m_ids;
    bool m_loaded = false;
};

} // namespace korvane
