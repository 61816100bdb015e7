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
    std::size_t homeOf(std::uint32_t hash) const;
    // The node's place, or -1.
    qsizetype find(QStringView path, std::uint32_t hash) const;
    qsizetype findCell(QStringView path, std::uint32_t hash) const;
    void place(std::uint32_t hash, std::uint32_t node);
    void removeCell(std::size_t cell);
    void rebuildCells(std::size_t count);
    void compact();

    // In insertion order, holes included.
    std::vector<Node> m_nodes;
    // Open addressing, linear probing, never more than half full: a cell holds the hash
    // in its high half and 1 + the node's place in its low half, 0 when empty.
    std::vector<std::uint64_t> m_cells;
    int m_cellBits = 0;
    qsizetype m_live = 0;
    QSet<QString> m_removed;
};

} // namespace korvane
