#include "features/files/application/displayed_items.h"

#include <QChar>
#include <QString>
#include <QtAlgorithms>
#include <QtEndian>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace korvane {

namespace {

template <typename T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// What one item is sorted by, kept apart from the items so that comparing touches a few
// bytes rather than a whole DriveItem: its size or date, or where its name's characters
// are, and its place in the folder.
struct NumberKey {
    qint64 number;
    quint32 index;
};

struct NameKey {
    const char16_t* name;
    quint32 length;
    quint32 index;
};

// Four UTF-16 units at once: whether any is outside ASCII, and A-Z folded to a-z in
// lanes that all are ASCII (each lane tests its unit against 'A' and 'Z' by carrying
// into its 0x80 bit, which no ASCII unit sets).
constexpr quint64 kLanes = 0x0001000100010001ULL;

bool anyNonAscii(quint64 units)
{
    return units & (0xFF80 * kLanes);
}

quint64 foldAscii(quint64 units)
{
    const quint64 atLeastA = units + (0x80 - u'A') * kLanes;
    const quint64 pastZ = units + (0x80 - u'Z' - 1) * kLanes;
    const quint64 upper = atLeastA & ~pastZ & (0x80 * kLanes);
    return units + (upper >> 2);
}

char16_t foldUnit(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

// The first of four units that differ, in the order of the text.
quint32 firstDifferingUnit(quint64 x, quint64 y)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return quint32(qCountTrailingZeroBits(x ^ y)) / 16;
#else
    return quint32(qCountLeadingZeroBits(x ^ y)) / 16;
#endif
}

// Code-unit order, four units at a time while they are equal.
int compareUnits(const char16_t* a, quint32 aLength, const char16_t* b, quint32 bLength)
{
    const quint32 common = std::min(aLength, bLength);
    quint32 i = 0;
    for (; i + 4 <= common; i += 4) {
        const quint64 x = qFromUnaligned<quint64>(a + i);
        const quint64 y = qFromUnaligned<quint64>(b + i);
        if (x != y) {
            const quint32 unit = firstDifferingUnit(x, y);
            return a[i + unit] < b[i + unit] ? -1 : 1;
        }
    }
    for (; i < common; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return threeWay(aLength, bLength);
}

// Names in the order of their QString::toLower() forms, by code units, without writing
// those forms: ASCII names, by far the most, are folded four units at a time as they are
// read (QString::toLower walks the Unicode tables for each character, which made lowering
// most of the cost of sorting a large folder). A name with a unit outside ASCII is lowered
// by Qt the first time a comparison reaches that unit, and kept. Qt lowers each character
// on its own, so a name lowered is its ASCII start lowered followed by the rest lowered:
// comparing the ASCII start folded and then the whole names lowered gives the same order.
class NameOrder {
public:
    explicit NameOrder(const QList<DriveItem>& items)
        : m_items(items)
    {
    }

    int operator()(const NameKey& a, const NameKey& b) const
    {
        const quint32 common = std::min(a.length, b.length);
        quint32 i = 0;
        for (; i + 4 <= common; i += 4) {
            quint64 x = qFromUnaligned<quint64>(a.name + i);
            quint64 y = qFromUnaligned<quint64>(b.name + i);
            if (anyNonAscii(x | y))
                return lowered(a, b);
            if (x == y)
                continue;
            x = foldAscii(x);
            y = foldAscii(y);
            if (x != y) {
                const quint32 unit = firstDifferingUnit(x, y);
                return foldUnit(a.name[i + unit]) < foldUnit(b.name[i + unit]) ? -1 : 1;
            }
        }
        for (; i < common; ++i) {
            if (a.name[i] >= 0x80 || b.name[i] >= 0x80)
                return lowered(a, b);
            const char16_t x = foldUnit(a.name[i]);
            const char16_t y = foldUnit(b.name[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
        return threeWay(a.length, b.length);
    }

private:
    int lowered(const NameKey& a, const NameKey& b) const
    {
        const QString& x = loweredName(a.index);
        const QString& y = loweredName(b.index);
        return compareUnits(reinterpret_cast<const char16_t*>(x.constData()), quint32(x.size()),
            reinterpret_cast<const char16_t*>(y.constData()), quint32(y.size()));
    }
    const QString& loweredName(quint32 index) const
    {
        if (m_lowered.empty())
            m_lowered.resize(std::size_t(m_items.size()));
        QString& lowered = m_lowered[index];
        // Only names holding a unit outside ASCII come here, never an empty one.
        if (lowered.isNull())
            lowered = m_items.at(index).name.toLower();
        return lowered;
    }

    const QList<DriveItem>& m_items;
    mutable std::vector<QString> m_lowered;
};

// Before in the order shown: by key, reversed for descending, equal keys by their place
// in the folder whichever the direction. That is a total order, so the rows do not depend
// on how the keys were moved about before.
template <typename Compare> auto beforeOf(const Compare& compare, bool descending)
{
    return [&compare, descending](const auto& a, const auto& b) {
        const int order = compare(a, b);
        if (order != 0)
            return descending ? order > 0 : order < 0;
        return a.index < b.index;
    };
}

// A merge sort compares less often than a quicksort, and comparing is most of the work. A
// folder read from the cache comes by name already, by bytes: in the order shown for names
// of one case, and as a few runs in that order otherwise (capitalised names first, then
// the others). Such runs are found in one look through the keys and merged, which takes a
// few comparisons per key where sorting takes one per halving; a strictly rising group
// shown falling is reversed.
template <typename Key, typename Compare> void sortKeys(std::vector<Key>& keys, bool descending, const Compare& compare)
{
    const auto strictlyRising = [&keys, &compare] {
        return std::adjacent_find(keys.begin(), keys.end(), [&compare](const Key& a, const Key& b) {
            return compare(a, b) >= 0;
        }) == keys.end();
    };
    if (descending && strictlyRising()) {
        std::reverse(keys.begin(), keys.end());
        return;
    }
    const auto before = beforeOf(compare, descending);
    constexpr std::size_t kFewRuns = 16;
    std::vector<std::size_t> runStarts { 0 };
    for (std::size_t i = 1; i < keys.size() && runStarts.size() <= kFewRuns; ++i) {
        if (before(keys[i], keys[i - 1]))
            runStarts.push_back(i);
    }
    if (runStarts.size() > kFewRuns) {
        std::stable_sort(keys.begin(), keys.end(), before);
        return;
    }
    // Neighbouring runs merged two by two until one is left.
    runStarts.push_back(keys.size());
    while (runStarts.size() > 2) {
        std::vector<std::size_t> merged;
        for (std::size_t run = 0; run + 1 < runStarts.size(); run += 2) {
            merged.push_back(runStarts[run]);
            if (run + 2 < runStarts.size())
                std::inplace_merge(keys.begin() + std::ptrdiff_t(runStarts[run]),
                    keys.begin() + std::ptrdiff_t(runStarts[run + 1]), keys.begin() + std::ptrdiff_t(runStarts[run + 2]),
                    before);
        }
        merged.push_back(keys.size());
        runStarts = std::move(merged);
    }
}

void prefetchKey(const NameKey& key)
{
    __builtin_prefetch(key.name);
}

void prefetchKey(const NumberKey&)
{
}

// The first `count` keys in order at the front, the others behind them in no particular
// order, in one look through the keys: each is compared with the last of the first ones
// found so far, and most stop there. Keys already in order stay where they are.
template <typename Key, typename Compare>
void selectFirst(std::vector<Key>& keys, std::size_t count, bool descending, const Compare& compare)
{
    if (count == 0)
        return;
    const auto before = beforeOf(compare, descending);
    const auto front = keys.begin();
    const auto back = front + std::ptrdiff_t(count);
    std::make_heap(front, back, before);
    // The names of the keys a few steps ahead asked for now: in a folder that comes in no
    // order they lie all over memory.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = count; i < keys.size(); ++i) {
        if (i + kAhead < keys.size())
            prefetchKey(keys[i + kAhead]);
        if (before(keys[i], *front)) {
            std::pop_heap(front, back, before);
            std::swap(*(back - 1), keys[i]);
            std::push_heap(front, back, before);
        }
    }
    std::sort_heap(front, back, before);
}

} // namespace

// The keys of the items the filter keeps, folders and files apart, and how far each is in
// order: wholly, or its first keys only.
struct DisplayedOrder::Pending {
    QList<DriveItem> items;
    bool byName = true;
    bool descending = false;
    std::vector<NameKey> nameFolders;
    std::vector<NameKey> nameFiles;
    std::vector<NumberKey> numberFolders;
    std::vector<NumberKey> numberFiles;
    bool foldersSorted = false;
    bool filesSorted = false;

    std::size_t folderCount() const { return byName ? nameFolders.size() : numberFolders.size(); }

    // Puts the first `wanted` rows in order (every row when they are fewer) and writes them
    // to `rows`; answers how many it wrote.
    std::size_t placeFirst(std::size_t wanted, std::vector<quint32>& rows)
    {
        if (byName) {
            const NameOrder compare(items);
            return placeFirst(nameFolders, nameFiles, wanted, compare, rows);
        }
        const auto compare = [](const NumberKey& a, const NumberKey& b) { return threeWay(a.number, b.number); };
        return placeFirst(numberFolders, numberFiles, wanted, compare, rows);
    }

    template <typename Key, typename Compare>
    std::size_t placeFirst(std::vector<Key>& folders, std::vector<Key>& files, std::size_t wanted,
        const Compare& compare, std::vector<quint32>& rows)
    {
        const std::size_t total = folders.size() + files.size();
        wanted = std::min(wanted, total);
        if (wanted >= total) {
            sortWhole(folders, foldersSorted, compare);
            sortWhole(files, filesSorted, compare);
        } else if (wanted <= folders.size()) {
            selectFirst(folders, wanted, descending, compare);
        } else {
            sortWhole(folders, foldersSorted, compare);
            selectFirst(files, wanted - folders.size(), descending, compare);
        }
        std::size_t row = 0;
        for (std::size_t i = 0; i < folders.size() && row < wanted; ++i)
            rows[row++] = folders[i].index;
        for (std::size_t i = 0; i < files.size() && row < wanted; ++i)
            rows[row++] = files[i].index;
        return row;
    }

    template <typename Key, typename Compare>
    void sortWhole(std::vector<Key>& keys, bool& sorted, const Compare& compare)
    {
        if (!sorted)
            sortKeys(keys, descending, compare);
        sorted = true;
    }
};

DisplayedOrder::DisplayedOrder() = default;
DisplayedOrder::DisplayedOrder(DisplayedOrder&&) noexcept = default;
DisplayedOrder& DisplayedOrder::operator=(DisplayedOrder&&) noexcept = default;
DisplayedOrder::~DisplayedOrder() = default;

DisplayedOrder::DisplayedOrder(std::vector<quint32> rows)
    : m_rows(std::move(rows))
    , m_ready(m_rows.size())
{
}

DisplayedOrder::DisplayedOrder(
    QList<DriveItem> items, const FilesSortState& sort, const FileFilterEngine& filter, std::size_t firstRows)
{
    auto pending = std::make_unique<Pending>();
    pending->items = std::move(items);
    pending->byName = sort.field == SortField::name;
    pending->descending = sort.direction == SortDirection::desc;
    const bool filtered = !filter.isEmpty();
    const QList<DriveItem>& all = pending->items;
    // Folders and files are sorted apart, folders first, which spares every comparison
    // the kind and the field. A name's key only points at its characters, which stay where
    // they are as long as the items are kept.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const DriveItem& item = all.at(i);
        if (filtered && !filter.matches(item))
            continue;
        if (pending->byName) {
            const NameKey key { reinterpret_cast<const char16_t*>(item.name.constData()), quint32(item.name.size()),
                quint32(i) };
            (item.isFolder() ? pending->nameFolders : pending->nameFiles).push_back(key);
        } else {
            const qint64 number = sort.field == SortField::sizeBytes ? item.size : item.updatedAt.toMSecsSinceEpoch();
            (item.isFolder() ? pending->numberFolders : pending->numberFiles).push_back(NumberKey { number, quint32(i) });
        }
    }
    const std::size_t total = pending->byName ? pending->nameFolders.size() + pending->nameFiles.size()
                                              : pending->numberFolders.size() + pending->numberFiles.size();
    m_rows.resize(total);
    m_ready = pending->placeFirst(firstRows, m_rows);
    if (m_ready < total)
        m_pending = std::move(pending);
}

void DisplayedOrder::complete() const
{
    if (!m_pending)
        return;
    m_ready = m_pending->placeFirst(std::numeric_limits<std::size_t>::max(), m_rows);
    m_pending.reset();
}

std::vector<quint32> displayedOrder(
    const QList<DriveItem>& items, const FilesSortState& sort, const FileFilterEngine& filter)
{
    DisplayedOrder order(items, sort, filter, std::numeric_limits<std::size_t>::max());
    order.complete();
    std::vector<quint32> rows = order.rows();
    return rows;
}

QList<DriveItem> displayedItems(
    const QList<DriveItem>& items, const FilesSortState& sort, const FileFilterEngine& filter)
{
    const std::vector<quint32> order = displayedOrder(items, sort, filter);
    QList<DriveItem> result;
    result.reserve(qsizetype(order.size()));
    for (const quint32 index : order)
        result.append(items.at(index));
    return result;
}

} // namespace korvane
