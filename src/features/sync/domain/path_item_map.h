#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace korvane {

// Local path to item id, remembering the order in which paths were first added: the
// mirror's "first entry for an item" and the mapping file's member order both follow it.
// Setting an existing path keeps its place.
//
// A sync folder maps every one of its entries, often hundreds of thousands, and its walks
// look every entry up: the paths are held in order in one array, found through a table
// of small cells (a part of the path's hash and the entry's place), so that a look-up
// that misses touches no path, and many look-ups at once wait on memory together.
class PathItemMap {
public:
    using Entry = std::pair<QString, QString>;

    void set(const QString& path, const QString& itemId);
    bool remove(const QString& path);
    void clear();

    std::optional<QString> itemAt(const QString& path) const;
    bool contains(QStringView path) const { return find(path, hashOf(path)) >= 0; }
    // Whether each path is mapped, found[i] for paths[i] (the same size).
    void containsEach(std::span<const QStringView> paths, std::span<bool> found) const;
    qsizetype size() const { return m_live; }
    bool isEmpty() const { return m_live == 0; }
    // In insertion order.
    QList<Entry> entries() const;
    QList<QString> paths() const;
    // The paths mapped to the item, in insertion order; found through a table of the
    // items' own, so that asking for each item of a drive is no walk of the whole map.
    QList<QString> pathsOf(const QString& itemId) const;

    // The paths removed since the last call: whatever still lies there stands for no item
    // now, and the mirror's look for unsent files must see it.
    QSet<QString> takeRemoved() { return std::exchange(m_removed, {}); }

    bool operator==(const PathItemMap& other) const { return entries() == other.entries(); }

private:
    struct Node {
        QString path;
        QString itemId;
        std::uint32_t hash = 0;
        // A removed entry stays as a hole until the holes are many.
        bool live = false;
    };

    std::uint32_t hashOf(QStringView path) const;
    // The cell where a path of this hash is looked for first.
    static std::size_t homeOf(std::uint32_t hash, int cellBits);
    std::size_t homeOf(std::uint32_t hash) const { return homeOf(hash, m_cellBits); }
    // The node's place, or -1.
    qsizetype find(QStringView path, std::uint32_t hash) const;
    qsizetype findCell(QStringView path, std::uint32_t hash) const;
    void place(std::uint32_t hash, std::uint32_t node);
    static void removeCell(std::vector<std::uint64_t>& cells, int cellBits, std::size_t cell);
    static void placeIn(std::vector<std::uint64_t>& cells, int cellBits, std::uint32_t hash, std::uint32_t node);
    void removeItemCell(const QString& itemId, std::uint32_t node);
    void rebuildCells(std::size_t count);
    void compact();

    // In insertion order, holes included.
    std::vector<Node> m_nodes;
    // Open addressing, linear probing, never more than half full: a cell holds the hash
    // in its high half and 1 + the node's place in its low half, 0 when empty.
    std::vector<std::uint64_t> m_cells;
    // The same for the item ids, of the same size: a cell per node, items of several paths
    // in several cells.
    std::vector<std::uint64_t> m_itemCells;
    int m_cellBits = 0;
    qsizetype m_live = 0;
    QSet<QString> m_removed;
};

} // namespace korvane
