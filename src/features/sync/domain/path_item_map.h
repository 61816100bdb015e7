#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

namespace korvane {

// Local path to item id, remembering the order in which paths were first added: the
// mirror's "first entry for an item" and the mapping file's member order both follow it.
// Setting an existing path keeps its place.
class PathItemMap {
public:
    using Entry = std::pair<QString, QString>;

    void set(const QString& path, const QString& itemId);
    bool remove(const QString& path);
    void clear();

    std::optional<QString> itemAt(const QString& path) const;
    bool contains(const QString& path) const { return m_items.contains(path); }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // In insertion order.
    QList<Entry> entries() const;
    QList<QString> paths() const;

    // The paths removed since the last call: whatever still lies there stands for no item
    // now, and the mirror's look for unsent files must see it.
    QSet<QString> takeRemoved() { return std::exchange(m_removed, {}); }

    bool operator==(const PathItemMap& other) const { return entries() == other.entries(); }

private:
    void compact() const;

    // Removed paths leave holes in m_order that compact() drops when many pile up.
    mutable QList<QString> m_order;
    QHash<QString, QString> m_items;
    QSet<QString> m_removed;
};

} // namespace korvane
