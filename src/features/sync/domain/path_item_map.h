#pragma once

#include <QHash>
#include <QList>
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

    bool operator==(const PathItemMap& other) const { return entries() == other.entries(); }

private:
    void compact() const;

    // Removed paths leave holes in m_order that compact() drops when many pile up.
    mutable QList<QString> m_order;
    QHash<QString, QString> m_items;
};

} // namespace korvane
