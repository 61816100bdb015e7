/*
 * Keeps an insertion-ordered map from path to item id in flat blocks: nodes in order of first
 * setting, one shared run of UTF-16 text, a list of folder paths, and hash tables whose cells
 * point back to nodes. A look-up hashes the path, walks the cells from the hash's home and reads
 * text only where hashes agree. Setting and removing leave dead text and holes behind, which
 * compaction later squeezes out, renumbering the nodes and refilling the tables. The table by item
 * id is filled at the first search by item and kept in step from then on.
 */
#include "features/sync/domain/path_item_map.h"

#include <QHashFunctions>
#include <QSet>
#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace korvane {

namespace {

constexpr std::uint64_t kPathCellPlace = 0xffff'ffffULL;

std::uint32_t cellHash(std::uint64_t cell)
{
    return std::uint32_t(cell >> 32);
}

// The low half holds the node's place plus one, so that node 0 with hash 0 still gives a cell
// other than 0. An empty cell must be ruled out first: the subtraction would wrap to 0xffffffff.
std::uint32_t nodeOfCell(std::uint64_t cell)
{
    return std::uint32_t((cell & kPathCellPlace) - 1);
}

} // namespace

// "a/b/c.txt" gives "a/b" and "/c.txt"; "c.txt" gives an empty folder and "c.txt". As the
// separator stays with the rest, folder and rest joined give the path back, and "/c.txt" and
// "c.txt" stay distinct though both have an empty folder.
PathItemMap::Split PathItemMap::split(QStringView path)
{
    const qsizetype cut = path.lastIndexOf(u'/');
    if (cut < 0)
        return { QStringView(), path };
    return { path.left(cut), path.mid(cut) };
}

// Folds a 64-bit hash into the 32 bits a cell has room for. The widening before the shift keeps it
// defined where size_t has only 32 bits. The seed belongs to the process, so these values mean
// nothing outside it.
std::uint32_t PathItemMap::hashOf(QStringView path) const
{
    const std::size_t hash = qHash(path, QHashSeed::globalSeed());
    return std::uint32_t(hash ^ (std::uint64_t(hash) >> 32));
}

// With 4 bits, hash 1 gives 0x9E3779B9 >> 28, so cell 9 of 16. cellBits must not be 0, since a
// shift by 32 is undefined; callers therefore rule out an empty table first.
std::size_t PathItemMap::homeOf(std::uint32_t hash, int cellBits)
{
    // Fibonacci hashing: the high bits of the product mix every bit of the hash.
    return std::size_t((hash * 0x9E37'79B9U) >> (32 - cellBits));
}

// The view points into m_text and holds only until the text next grows or is compacted.
QStringView PathItemMap::nameOf(const Node& node) const
{
    return QStringView(m_text.data() + node.name, qsizetype(node.nameLength));
}

QStringView PathItemMap::itemOf(const Node& node) const
{
    return QStringView(m_text.data() + node.item, qsizetype(node.itemLength));
}

QString PathItemMap::pathOf(const Node& node) const
{
    const QString& folder = m_folders[node.folder];
    // Sized once for both parts and filled by the two copies below, so a path costs a single
    // allocation.
    QString path(folder.size() + qsizetype(node.nameLength), Qt::Uninitialized);
    std::copy(folder.cbegin(), folder.cend(), path.begin());
    const QStringView name = nameOf(node);
    std::copy(name.begin(), name.end(), path.begin() + folder.size());
    return path;
}

bool PathItemMap::holds(const Node& node, const Split& path) const
{
    // Cheapest test first: the lengths, then the name, and the folder's text last.
    return qsizetype(node.nameLength) == path.rest.size() && nameOf(node) == path.rest
        && QStringView(m_folders[node.folder]) == path.folder;
}

// Returns the cell rather than the node, because remove() has to empty that very cell; find()
// turns it into a node's place. The walk ends because the table is at most half full, so an empty
// cell is always ahead.
qsizetype PathItemMap::findCell(QStringView path, std::uint32_t hash) const
{
    if (m_cells.empty())
        return -1;
    // Cut only when a cell of the same hash is met: a path not mapped seldom needs it.
    std::optional<Split> parts;
    // The size is a power of two, so the mask wraps the walk: in 16 cells, 15 is followed by 0.
    const std::size_t mask = m_cells.size() - 1;
    for (std::size_t at = homeOf(hash);; at = (at + 1) & mask) {
        const std::uint64_t cell = m_cells[at];
        if (cell == 0)
            return -1;
        if (cellHash(cell) != hash)
            continue;
        if (!parts)
            parts = split(path);
        if (holds(m_nodes[nodeOfCell(cell)], *parts))
            return qsizetype(at);
    }
}

qsizetype PathItemMap::find(QStringView path, std::uint32_t hash) const
{
    const qsizetype cell = findCell(path, hash);
    return cell < 0 ? -1 : qsizetype(nodeOfCell(m_cells[std::size_t(cell)]));
}

void PathItemMap::containsEach(std::span<const QStringView> paths, std::span<bool> found) const
{
    Q_ASSERT(paths.size() == found.size());
    // Without cells m_cellBits is 0, and homeOf() below could not be called.
    if (m_cells.empty()) {
        std::fill(found.begin(), found.end(), false);
        return;
    }
    // Each step asks for the memory of every path of the group before the next step
    // reads it: the cells, then the nodes, then the names.
    constexpr std::size_t kGroup = 16;
    std::array<std::uint32_t, kGroup> hashes {};
    std::array<std::size_t, kGroup> cells {};
    std::array<const Node*, kGroup> candidates {};
    const std::size_t mask = m_cells.size() - 1;
    for (std::size_t start = 0; start < paths.size(); start += kGroup) {
        // The last group may be short: 40 paths go as 16, 16 and 8.
        const std::size_t count = std::min(kGroup, paths.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
            hashes[i] = hashOf(paths[start + i]);
            cells[i] = homeOf(hashes[i]);
            __builtin_prefetch(&m_cells[cells[i]]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Stays null when the walk meets an empty cell before any cell of this hash, which
            // settles the path as not mapped without reading a node or any text.
            candidates[i] = nullptr;
            for (std::size_t at = cells[i];; at = (at + 1) & mask) {
                const std::uint64_t cell = m_cells[at];
                if (cell == 0)
                    break;
                if (cellHash(cell) == hashes[i]) {
                    candidates[i] = &m_nodes[nodeOfCell(cell)];
                    __builtin_prefetch(candidates[i]);
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (candidates[i])
                __builtin_prefetch(m_text.data() + candidates[i]->name);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const QStringView path = paths[start + i];
            // Another path of the same hash before this one: looked for the slow way.
            found[start + i] = candidates[i] && (holds(*candidates[i], split(path)) || find(path, hashes[i]) >= 0);
        }
    }
}

// Takes the first empty cell from the hash's home on and does not look for an equal entry. The
// path table relies on set() having searched before; the item table needs the repeats, one cell
// for each path of an item. There must be an empty cell, or the loop would not end.
void PathItemMap::placeIn(Cells& cells, int cellBits, std::uint32_t hash, std::uint32_t node)
{
    const std::size_t mask = cells.size() - 1;
    std::size_t at = homeOf(hash, cellBits);
    while (cells[at] != 0)
        at = (at + 1) & mask;
    cells[at] = (std::uint64_t(hash) << 32) | (std::uint64_t(node) + 1);
}

// The node must already be in m_nodes with its text appended, since the item's hash is worked out
// from there. Both tables share m_cellBits and so must have the same size.
void PathItemMap::place(std::uint32_t hash, std::uint32_t node)
{
    placeIn(m_cells, m_cellBits, hash, node);
    if (!m_itemCells.empty())
        placeIn(m_itemCells, m_cellBits, hashOf(itemOf(m_nodes[node])), node);
}

// Makes at least 16 cells and at least twice the count: 100 entries get 256, as 128 is less than
// 200. Path hashes come from the nodes, so no path is hashed again.
void PathItemMap::rebuildCells(std::size_t count)
{
    int bits = 4;
    while ((std::size_t(1) << bits) < 2 * count)
        ++bits;
    // An item table already made is resized along with the other; one not yet made stays unmade,
    // and place() then skips it.
    const bool itemsIndexed = !m_itemCells.empty();
    m_cellBits = bits;
    m_cells.assign(std::size_t(1) << bits, 0);
    if (itemsIndexed)
        m_itemCells.assign(std::size_t(1) << bits, 0);
    for (std::size_t node = 0; node < m_nodes.size(); ++node) {
        if (m_nodes[node].live)
            place(m_nodes[node].hash, std::uint32_t(node));
    }
}

// Does nothing once the table is there, because set(), remove() and rebuildCells() keep it
// current. It is const for the sake of pathsOf(), and fills a mutable member.
void PathItemMap::indexItems() const
{
    if (!m_itemCells.empty() || m_cells.empty())
        return;
    m_itemCells.assign(m_cells.size(), 0);
    for (std::size_t node = 0; node < m_nodes.size(); ++node) {
        if (m_nodes[node].live)
            placeIn(m_itemCells, m_cellBits, hashOf(itemOf(m_nodes[node])), std::uint32_t(node));
    }
}

void PathItemMap::reserve(qsizetype count)
{
    m_nodes.reserve(std::size_t(count));
    // A name and an item id of a usual length each.
    m_text.reserve(std::size_t(count) * 64);
    // Only ever enlarges the table: room for 1000 entries means 2048 cells, unless there are that
    // many already.
    if (std::size_t(2 * count) > m_cells.size())
        rebuildCells(std::size_t(count));
}

std::uint32_t PathItemMap::folderOf(QStringView folder)
{
    // Entries come folder by folder, most often: the last folder is tried first.
    if (m_lastFolder < m_folders.size() && QStringView(m_folders[m_lastFolder]) == folder)
        return m_lastFolder;
    // A string is made only when the folder changes from one entry to the next. The list and the
    // hash then share its text, as QString copies do.
    const QString key = folder.toString();
    const auto known = m_folderPlaces.constFind(key);
    if (known != m_folderPlaces.constEnd()) {
        m_lastFolder = known.value();
        return m_lastFolder;
    }
    // The number is the folder's index in m_folders. It stays good until clear(), since neither
    // remove() nor compact() drops a folder.
    m_lastFolder = std::uint32_t(m_folders.size());
    m_folders.push_back(key);
    m_folderPlaces.insert(key, m_lastFolder);
    return m_lastFolder;
}

// Returns where the text starts, counted in UTF-16 units. Nodes store offsets in 32 bits, so text
// that would end past 4294967295 is refused before anything is written.
std::uint32_t PathItemMap::append(QStringView text)
{
    const std::size_t at = m_text.size();
    if (at + std::size_t(text.size()) > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("path map text too long");
    m_text.insert(m_text.end(), text.utf16(), text.utf16() + text.size());
    return std::uint32_t(at);
}

void PathItemMap::set(QStringView path, QStringView itemId)
{
    set(path, itemId, hashOf(path));
}

// A path given twice ends with its later id, at the place of its first entry.
void PathItemMap::setAll(std::span<const std::pair<QStringView, QStringView>> entries)
{
    constexpr std::size_t kGroup = 16;
    std::array<std::uint32_t, kGroup> hashes {};
    for (std::size_t start = 0; start < entries.size(); start += kGroup) {
        const std::size_t count = std::min(kGroup, entries.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
            hashes[i] = hashOf(entries[start + i].first);
            // Only a hint: if a set() of this group rebuilds the table, the address fetched is out
            // of date, but set() works out the cell anew.
            if (!m_cells.empty())
                __builtin_prefetch(&m_cells[homeOf(hashes[i])]);
        }
        for (std::size_t i = 0; i < count; ++i)
            set(entries[start + i].first, entries[start + i].second, hashes[i]);
    }
}

void PathItemMap::set(QStringView path, QStringView itemId, std::uint32_t hash)
{
    const qsizetype existing = find(path, hash);
    if (existing >= 0) {
        Node& node = m_nodes[std::size_t(existing)];
        // An unchanged id costs no text and leaves both tables alone.
        if (itemOf(node) == itemId)
            return;
        // Must come before the node gets its new id, as removeItemCell() finds the cell by hashing
        // the old one.
        if (!m_itemCells.empty())
            removeItemCell(std::uint32_t(existing));
        m_deadText += node.itemLength;
        node.item = append(itemId);
        node.itemLength = std::uint32_t(itemId.size());
        if (!m_itemCells.empty())
            placeIn(m_itemCells, m_cellBits, hashOf(itemId), std::uint32_t(existing));
        // Last, because compacting may renumber the nodes and refills both tables; neither the
        // reference nor the place found above may be used after it.
        if (manyDead())
            compact();
        return;
    }
    const Split parts = split(path);
    Node node;
    node.folder = folderOf(parts.folder);
    node.hash = hash;
    node.name = append(parts.rest);
    node.nameLength = std::uint32_t(parts.rest.size());
    node.item = append(itemId);
    node.itemLength = std::uint32_t(itemId.size());
    node.live = true;
    // Pushed before the cells are touched: both branches below read the node from m_nodes, and a
    // rebuild places it along with the others.
    m_nodes.push_back(node);
    ++m_live;
    // Grows once more than half full, to at most a quarter full: the ninth entry in 16 cells makes
    // 18 > 16, and rebuildCells(18) gives 64.
    if (std::size_t(2 * m_live) > m_cells.size())
        rebuildCells(std::size_t(2 * m_live));
    else
        place(hash, std::uint32_t(m_nodes.size() - 1));
}

void PathItemMap::removeCell(Cells& cells, int cellBits, std::size_t cell)
{
    // Backward shift: each cell after the hole that may move closer to its home fills
    // it, so that no look-up stops at the hole short of what it looks for.
    const std::size_t mask = cells.size() - 1;
    // Example with 16 cells: 14, 15 and 0 hold entries whose homes are 14, 14 and 15. Emptying 14
    // moves the entry of 15 there, then that of 0 into 15, and 0 ends up empty. Had the entry in 0
    // its home there, it would stay and 15 would be emptied.
    std::size_t hole = cell;
    for (std::size_t at = (hole + 1) & mask; cells[at] != 0; at = (at + 1) & mask) {
        const std::size_t home = homeOf(cellHash(cells[at]), cellBits);
        // Whether home lies cyclically in (hole, at]: then the cell stays.
        const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (!stays) {
            cells[hole] = cells[at];
            hole = at;
        }
    }
    cells[hole] = 0;
}

// Looks for the whole cell, hash and node, because other paths of the same item have cells with
// the same hash. The node must still name the id it was placed under.
void PathItemMap::removeItemCell(std::uint32_t node)
{
    const std::uint32_t hash = hashOf(itemOf(m_nodes[node]));
    const std::uint64_t wanted = (std::uint64_t(hash) << 32) | (std::uint64_t(node) + 1);
    const std::size_t mask = m_itemCells.size() - 1;
    for (std::size_t at = homeOf(hash);; at = (at + 1) & mask) {
        if (m_itemCells[at] == wanted) {
            removeCell(m_itemCells, m_cellBits, at);
            return;
        }
        Q_ASSERT(m_itemCells[at] != 0);
    }
}

QList<QString> PathItemMap::pathsOf(const QString& itemId) const
{
    QList<QString> found;
    indexItems();
    if (m_itemCells.empty())
        return found;
    const std::uint32_t hash = hashOf(itemId);
    const std::size_t mask = m_itemCells.size() - 1;
    std::vector<std::uint32_t> nodes;
    // Goes on past a match up to the first empty cell, since each path of the item has a cell of
    // its own.
    for (std::size_t at = homeOf(hash); m_itemCells[at] != 0; at = (at + 1) & mask) {
        const std::uint64_t cell = m_itemCells[at];
        const std::uint32_t node = nodeOfCell(cell);
        if (cellHash(cell) == hash && itemOf(m_nodes[node]) == itemId)
            nodes.push_back(node);
    }
    // Cells come in probing order; ascending node places are insertion order.
    std::sort(nodes.begin(), nodes.end());
    found.reserve(qsizetype(nodes.size()));
    for (const std::uint32_t node : nodes)
        found.append(pathOf(m_nodes[node]));
    return found;
}

bool PathItemMap::remove(const QString& path)
{
    const qsizetype cell = findCell(path, hashOf(path));
    if (cell < 0)
        return false;
    // Read before the cell is emptied, as the shift may put another entry's cell there.
    const std::uint32_t place = nodeOfCell(m_cells[std::size_t(cell)]);
    removeCell(m_cells, m_cellBits, std::size_t(cell));
    // Needs the node's item text, so it comes before the node is reset below.
    if (!m_itemCells.empty())
        removeItemCell(place);
    m_removed.insert(path);
    Node& node = m_nodes[place];
    m_deadText += node.nameLength + node.itemLength;
    node = Node {};
    // Lowered before the test below: with 10 entries left, compaction starts once there are more
    // than 36 nodes. The 16 spares small maps from compacting at nearly every removal.
    --m_live;
    // Holes are dropped in bulk, which moves every node and so rebuilds the cells.
    if (qsizetype(m_nodes.size()) > 2 * m_live + 16 || manyDead())
        compact();
    return true;
}

// Also forgets the removed paths, so takeRemoved() returns none from before. m_cellBits goes back
// to 0 together with the emptied tables.
void PathItemMap::clear()
{
    m_nodes.clear();
    m_text.clear();
    m_deadText = 0;
    m_folders.clear();
    m_folderPlaces.clear();
    m_lastFolder = 0;
    m_cells.clear();
    m_itemCells.clear();
    m_cellBits = 0;
    m_live = 0;
    m_removed.clear();
}

std::optional<QString> PathItemMap::itemAt(QStringView path) const
{
    const qsizetype node = find(path, hashOf(path));
    if (node < 0)
        return std::nullopt;
    // Copied out, because a view into m_text would not outlast the next change of the map.
    return itemOf(m_nodes[std::size_t(node)]).toString();
}

// Needs more than 4096 dead units and more than half of the text: of 10000 units, 5001 dead are
// enough and 5000 are not.
bool PathItemMap::manyDead() const
{
    return m_deadText > 4096 && 2 * m_deadText > m_text.size();
}

void PathItemMap::compact()
{
    // Keeps the order of the remaining nodes, and with it the insertion order, but shifts their
    // places; the cells are wrong from here until the rebuild at the end.
    std::erase_if(m_nodes, [](const Node& node) { return !node.live; });
    // The text of the entries left, in their order; ids replaced and entries removed go.
    Block<char16_t> text;
    text.reserve(m_text.size() - m_deadText);
    for (Node& node : m_nodes) {
        const std::size_t name = text.size();
        text.insert(text.end(), m_text.begin() + node.name, m_text.begin() + node.name + node.nameLength);
        const std::size_t item = text.size();
        text.insert(text.end(), m_text.begin() + node.item, m_text.begin() + node.item + node.itemLength);
        node.name = std::uint32_t(name);
        node.item = std::uint32_t(item);
    }
    // Has to precede the rebuild: the nodes already hold offsets into the new text, and refilling
    // the item table reads ids through them.
    m_text = std::move(text);
    m_deadText = 0;
    // May also shrink the table, as its size follows the entries left.
    rebuildCells(m_nodes.size());
}

QList<QString> PathItemMap::paths() const
{
    QList<QString> list;
    list.reserve(m_live);
    for (const Node& node : m_nodes) {
        if (node.live)
            list.append(pathOf(node));
    }
    return list;
}

// Equality of two maps compares these lists, so the order of insertion counts there as well as the
// content.
QList<PathItemMap::Entry> PathItemMap::entries() const
{
    QList<Entry> list;
    list.reserve(m_live);
    for (const Node& node : m_nodes) {
        if (node.live)
            list.append({ pathOf(node), itemOf(node).toString() });
    }
    return list;
}

} // namespace korvane
