#include "features/sync/domain/path_item_map.h"

#include <QHashFunctions>
#include <QSet>
#include <algorithm>
#include <array>

namespace korvane {

namespace {

constexpr std::uint64_t kPathCellPlace = 0xffff'ffffULL;

std::uint32_t cellHash(std::uint64_t cell)
{
    return std::uint32_t(cell >> 32);
}

} // namespace

std::uint32_t PathItemMap::hashOf(QStringView path) const
{
    const std::size_t hash = qHash(path, QHashSeed::globalSeed());
    return std::uint32_t(hash ^ (std::uint64_t(hash) >> 32));
}

std::size_t PathItemMap::homeOf(std::uint32_t hash, int cellBits)
{
    // Fibonacci hashing: the high bits of the product mix every bit of the hash.
    return std::size_t((hash * 0x9E37'79B9U) >> (32 - cellBits));
}

qsizetype PathItemMap::findCell(QStringView path, std::uint32_t hash) const
{
    if (m_cells.empty())
        return -1;
    const std::size_t mask = m_cells.size() - 1;
    for (std::size_t at = homeOf(hash);; at = (at + 1) & mask) {
        const std::uint64_t cell = m_cells[at];
        if (cell == 0)
            return -1;
        if (cellHash(cell) == hash && m_nodes[(cell & kPathCellPlace) - 1].path == path)
            return qsizetype(at);
    }
}

qsizetype PathItemMap::find(QStringView path, std::uint32_t hash) const
{
    const qsizetype cell = findCell(path, hash);
    return cell < 0 ? -1 : qsizetype(m_cells[std::size_t(cell)] & kPathCellPlace) - 1;
}

void PathItemMap::containsEach(std::span<const QStringView> paths, std::span<bool> found) const
{
    Q_ASSERT(paths.size() == found.size());
    if (m_cells.empty()) {
        std::fill(found.begin(), found.end(), false);
        return;
    }
    // Each step asks for the memory of every path of the group before the next step
    // reads it: the cells, then the nodes, then the paths' characters.
    constexpr std::size_t kGroup = 16;
    std::array<std::uint32_t, kGroup> hashes {};
    std::array<std::size_t, kGroup> cells {};
    std::array<const Node*, kGroup> candidates {};
    const std::size_t mask = m_cells.size() - 1;
    for (std::size_t start = 0; start < paths.size(); start += kGroup) {
        const std::size_t count = std::min(kGroup, paths.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
            hashes[i] = hashOf(paths[start + i]);
            cells[i] = homeOf(hashes[i]);
            __builtin_prefetch(&m_cells[cells[i]]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            candidates[i] = nullptr;
            for (std::size_t at = cells[i];; at = (at + 1) & mask) {
                const std::uint64_t cell = m_cells[at];
                if (cell == 0)
                    break;
                if (cellHash(cell) == hashes[i]) {
                    candidates[i] = &m_nodes[(cell & kPathCellPlace) - 1];
                    __builtin_prefetch(candidates[i]);
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (candidates[i])
                __builtin_prefetch(candidates[i]->path.constData());
        }
        for (std::size_t i = 0; i < count; ++i) {
            const QStringView path = paths[start + i];
            // Another path of the same hash before this one: looked for the slow way.
            found[start + i] = candidates[i] && (candidates[i]->path == path || find(path, hashes[i]) >= 0);
        }
    }
}

void PathItemMap::placeIn(std::vector<std::uint64_t>& cells, int cellBits, std::uint32_t hash, std::uint32_t node)
{
    const std::size_t mask = cells.size() - 1;
    std::size_t at = homeOf(hash, cellBits);
    while (cells[at] != 0)
        at = (at + 1) & mask;
    cells[at] = (std::uint64_t(hash) << 32) | (std::uint64_t(node) + 1);
}

void PathItemMap::place(std::uint32_t hash, std::uint32_t node)
{
    placeIn(m_cells, m_cellBits, hash, node);
    placeIn(m_itemCells, m_cellBits, hashOf(m_nodes[node].itemId), node);
}

void PathItemMap::rebuildCells(std::size_t count)
{
    int bits = 4;
    while ((std::size_t(1) << bits) < 2 * count)
        ++bits;
    m_cellBits = bits;
    m_cells.assign(std::size_t(1) << bits, 0);
    m_itemCells.assign(std::size_t(1) << bits, 0);
    for (std::size_t node = 0; node < m_nodes.size(); ++node) {
        if (m_nodes[node].live)
            place(m_nodes[node].hash, std::uint32_t(node));
    }
}

void PathItemMap::set(const QString& path, const QString& itemId)
{
    const std::uint32_t hash = hashOf(path);
    const qsizetype existing = find(path, hash);
    if (existing >= 0) {
        Node& node = m_nodes[std::size_t(existing)];
        if (node.itemId != itemId) {
            removeItemCell(node.itemId, std::uint32_t(existing));
            node.itemId = itemId;
            placeIn(m_itemCells, m_cellBits, hashOf(itemId), std::uint32_t(existing));
        }
        return;
    }
    m_nodes.push_back(Node { path, itemId, hash, true });
    ++m_live;
    if (std::size_t(2 * m_live) > m_cells.size())
        rebuildCells(std::size_t(2 * m_live));
    else
        place(hash, std::uint32_t(m_nodes.size() - 1));
}

void PathItemMap::removeCell(std::vector<std::uint64_t>& cells, int cellBits, std::size_t cell)
{
    // Backward shift: each cell after the hole that may move closer to its home fills
    // it, so that no look-up stops at the hole short of what it looks for.
    const std::size_t mask = cells.size() - 1;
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

void PathItemMap::removeItemCell(const QString& itemId, std::uint32_t node)
{
    const std::uint32_t hash = hashOf(itemId);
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
    if (m_itemCells.empty())
        return found;
    const std::uint32_t hash = hashOf(itemId);
    const std::size_t mask = m_itemCells.size() - 1;
    std::vector<std::uint32_t> nodes;
    for (std::size_t at = homeOf(hash); m_itemCells[at] != 0; at = (at + 1) & mask) {
        const std::uint64_t cell = m_itemCells[at];
        const auto node = std::uint32_t((cell & kPathCellPlace) - 1);
        if (cellHash(cell) == hash && m_nodes[node].itemId == itemId)
            nodes.push_back(node);
    }
    std::sort(nodes.begin(), nodes.end());
    found.reserve(qsizetype(nodes.size()));
    for (const std::uint32_t node : nodes)
        found.append(m_nodes[node].path);
    return found;
}

bool PathItemMap::remove(const QString& path)
{
    const qsizetype cell = findCell(path, hashOf(path));
    if (cell < 0)
        return false;
    const auto place = std::uint32_t((m_cells[std::size_t(cell)] & kPathCellPlace) - 1);
    Node& node = m_nodes[place];
    removeCell(m_cells, m_cellBits, std::size_t(cell));
    removeItemCell(node.itemId, place);
    m_removed.insert(node.path);
    node = Node {};
    --m_live;
    // Holes are dropped in bulk, which moves every node and so rebuilds the cells.
    if (qsizetype(m_nodes.size()) > 2 * m_live + 16)
        compact();
    return true;
}

void PathItemMap::clear()
{
    m_nodes.clear();
    m_cells.clear();
    m_itemCells.clear();
    m_cellBits = 0;
    m_live = 0;
    m_removed.clear();
}

std::optional<QString> PathItemMap::itemAt(const QString& path) const
{
    const qsizetype node = find(path, hashOf(path));
    if (node < 0)
        return std::nullopt;
    return m_nodes[std::size_t(node)].itemId;
}

void PathItemMap::compact()
{
    std::erase_if(m_nodes, [](const Node& node) { return !node.live; });
    rebuildCells(m_nodes.size());
}

QList<QString> PathItemMap::paths() const
{
    QList<QString> list;
    list.reserve(m_live);
    for (const Node& node : m_nodes) {
        if (node.live)
            list.append(node.path);
    }
    return list;
}

QList<PathItemMap::Entry> PathItemMap::entries() const
{
    QList<Entry> list;
    list.reserve(m_live);
    for (const Node& node : m_nodes) {
        if (node.live)
            list.append({ node.path, node.itemId });
    }
    return list;
}

} // namespace korvane
