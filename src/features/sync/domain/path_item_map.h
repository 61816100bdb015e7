#pragma once

#include "core/common/large_page_allocator.h"

#include <QHash>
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
// look every entry up. Each folder's path is kept once; an entry holds its folder's number
// and its own name and item id, written one after the other into one block of text, so
// that the map holds no string of its own per entry (about half the memory of a string for
// each path and each id) and building it allocates nothing per entry. Entries are found
// through a table of small cells (a part of the path's hash and the entry's place), so that
// a look-up that misses touches no text, and many look-ups at once wait on memory together.
// A second table finds the paths of an item; it is made the first time it is asked for.
class PathItemMap {
public:
    using Entry = std::pair<QString, QString>;

    void set(QStringView path, QStringView itemId);
    // The entries set one after the other, as set() would; the look-ups of each group wait
    // on memory together (a mapping read from its file goes in this way).
    void setAll(std::span<const std::pair<QStringView, QStringView>> entries);
    bool remove(const QString& path);
    void clear();
    // Room for that many entries without growing.
    void reserve(qsizetype count);

    std::optional<QString> itemAt(QStringView path) const;
    bool contains(QStringView path) const { return find(path, hashOf(path)) >= 0; }
    // Whether each path is mapped, found[i] for paths[i] (the same size).
    void containsEach(std::span<const QStringView> paths, std::span<bool> found) const;
    qsizetype size() const { return m_live; }
    bool isEmpty() const { return m_live == 0; }
    // In insertion order.
    QList<Entry> entries() const;
    QList<QString> paths() const;
    // The paths mapped to the item, in insertion order, without a walk of the whole map.
    QList<QString> pathsOf(const QString& itemId) const;

    // The paths removed since the last call: whatever still lies there stands for no item
    // now, and the mirror's look for unsent files must see it.
    QSet<QString> takeRemoved() { return std::exchange(m_removed, {}); }

    bool operator==(const PathItemMap& other) const { return entries() == other.entries(); }

private:
    // An entry: its folder (a place in m_folders), its path's hash, and where its name
    // (from its folder's path on: the separator, then the name) and its item id lie in
    // m_text. A removed entry stays as a hole until the holes are many.
    struct Node {
        std::uint32_t folder = 0;
        std::uint32_t hash = 0;
        std::uint32_t name = 0;
        std::uint32_t nameLength = 0;
        std::uint32_t item = 0;
        std::uint32_t itemLength = 0;
        bool live = false;
    };
    // The large blocks: a map read from a sync folder's mapping file fills tens of MiB at once.
    template <typename T>
    using Block = std::vector<T, LargePageAllocator<T>>;
    using Cells = Block<std::uint64_t>;
    // A path cut after its folder: everything before its last '/', and the rest.
    struct Split {
        QStringView folder;
        QStringView rest;
    };

    static Split split(QStringView path);
    std::uint32_t hashOf(QStringView path) const;
    static std::size_t homeOf(std::uint32_t hash, int cellBits);
    std::size_t homeOf(std::uint32_t hash) const { return homeOf(hash, m_cellBits); }
    QStringView nameOf(const Node& node) const;
    QStringView itemOf(const Node& node) const;
    QString pathOf(const Node& node) const;
    bool holds(const Node& node, const Split& path) const;
    // The node's place, or -1.
    qsizetype find(QStringView path, std::uint32_t hash) const;
    qsizetype findCell(QStringView path, std::uint32_t hash) const;
    void set(QStringView path, QStringView itemId, std::uint32_t hash);
    std::uint32_t folderOf(QStringView folder);
    std::uint32_t append(QStringView text);
    void place(std::uint32_t hash, std::uint32_t node);
    static void removeCell(Cells& cells, int cellBits, std::size_t cell);
    static void placeIn(Cells& cells, int cellBits, std::uint32_t hash, std::uint32_t node);
    void removeItemCell(std::uint32_t node);
    void indexItems() const;
    void rebuildCells(std::size_t count);
    // Text of removed entries and replaced ids is half of it or more.
    bool manyDead() const;
    void compact();

    // In insertion order, holes included.
    Block<Node> m_nodes;
    // The entries' names and item ids, one after the other; text of removed entries and of
    // replaced ids stays until the next compaction.
    Block<char16_t> m_text;
    std::size_t m_deadText = 0;
    // Each folder's path once; entries name theirs by its place here.
    std::vector<QString> m_folders;
    QHash<QString, std::uint32_t> m_folderPlaces;
    std::uint32_t m_lastFolder = 0;
    // Open addressing, linear probing, never more than half full: a cell holds the hash
    // in its high half and 1 + the node's place in its low half, 0 when empty.
    Cells m_cells;
    // The same for the item ids, of the same size once made: a cell per node, items of
    // several paths in several cells.
    mutable Cells m_itemCells;
    int m_cellBits = 0;
    qsizetype m_live = 0;
    QSet<QString> m_removed;
};

} // namespace korvane
