#include "features/files/application/displayed_items.h"

#include <QChar>
#include <QtAlgorithms>
#include <QtEndian>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace korvane {

namespace {

template <typename T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// What one item is sorted by, kept apart from the items so that comparing touches a few
// bytes rather than a whole DriveItem: its size or date, or its lowered name, and its
// place in the folder.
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

// Writes the name in lower case as QString::toLower gives it and returns whether it
// could: QString::toLower walks the Unicode tables for every character, which made
// lowering most of the cost of sorting a large folder, while ASCII names, by far the
// most, need only A-Z folded. Returns false, having written part of it, for another name.
bool lowerAscii(const QString& name, char16_t* out)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype size = name.size();
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 units;
        std::memcpy(&units, in + i, sizeof units);
        if (anyNonAscii(units))
            return false;
        units = foldAscii(units);
        std::memcpy(out + i, &units, sizeof units);
    }
    for (; i < size; ++i) {
        const char16_t unit = in[i];
        if (unit >= 0x80)
            return false;
        out[i] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    }
    return true;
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
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            const quint32 unit = quint32(qCountTrailingZeroBits(x ^ y)) / 16;
#else
            const quint32 unit = quint32(qCountLeadingZeroBits(x ^ y)) / 16;
#endif
            return a[i + unit] < b[i + unit] ? -1 : 1;
        }
    }
    for (; i < common; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return threeWay(aLength, bLength);
}

// Equal keys keep the folder's own order. A merge sort compares less often than a
// quicksort, and comparing is most of the work. A folder read from the cache comes by
// name already, by bytes: in the order shown for names of one case, and as a few runs in
// that order otherwise (capitalised names first, then the others). Such runs are found in
// one look through the keys and merged, which takes a few comparisons per key where
// sorting takes one per halving; a strictly rising group shown falling is reversed.
template <typename Key, typename Compare> void sortKeys(std::vector<Key>& keys, bool descending, Compare compare)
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
    const auto before = [&compare, descending](const Key& a, const Key& b) {
        const int order = compare(a, b);
        return descending ? order > 0 : order < 0;
    };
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
    // Neighbouring runs merged two by two until one is left; a merge keeps the earlier
    // run's keys before equal keys of the later one.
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

template <typename Key> void appendInOrder(std::vector<quint32>& order, const std::vector<Key>& keys)
{
    for (const Key& key : keys)
        order.push_back(key.index);
}

} // namespace

std::vector<quint32> displayedOrder(
    const QList<DriveItem>& items, const FilesSortState& sort, const FileFilterEngine& filter)
{
    const bool descending = sort.direction == SortDirection::desc;
    const bool filtered = !filter.isEmpty();
    std::vector<quint32> order;
    order.reserve(std::size_t(items.size()));
    // Folders and files are sorted apart, folders first, which spares every comparison
    // the kind and the field.
    if (sort.field == SortField::name) {
        qsizetype total = 0;
        for (const DriveItem& item : items)
            total += item.name.size();
        // The ASCII names lowered, one after the other; the others lowered by Qt. A moved
        // QString keeps its characters where they are, so keys may point into them.
        const auto ascii = std::make_unique_for_overwrite<char16_t[]>(std::size_t(total));
        std::vector<QString> others;
        std::vector<NameKey> folders;
        std::vector<NameKey> files;
        char16_t* next = ascii.get();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const DriveItem& item = items.at(i);
            if (filtered && !filter.matches(item))
                continue;
            const QString& name = item.name;
            NameKey key { next, quint32(name.size()), quint32(i) };
            if (lowerAscii(name, next)) {
                next += name.size();
            } else {
                others.push_back(name.toLower());
                key.name = reinterpret_cast<const char16_t*>(others.back().utf16());
                key.length = quint32(others.back().size());
            }
            (item.isFolder() ? folders : files).push_back(key);
        }
        const auto byName = [](const NameKey& a, const NameKey& b) {
            return compareUnits(a.name, a.length, b.name, b.length);
        };
        sortKeys(folders, descending, byName);
        sortKeys(files, descending, byName);
        appendInOrder(order, folders);
        appendInOrder(order, files);
        return order;
    }
    std::vector<NumberKey> folders;
    std::vector<NumberKey> files;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const DriveItem& item = items.at(i);
        if (filtered && !filter.matches(item))
            continue;
        const qint64 number = sort.field == SortField::sizeBytes ? item.size : item.updatedAt.toMSecsSinceEpoch();
        (item.isFolder() ? folders : files).push_back(NumberKey { number, quint32(i) });
    }
    const auto byNumber = [](const NumberKey& a, const NumberKey& b) { return threeWay(a.number, b.number); };
    sortKeys(folders, descending, byNumber);
    sortKeys(files, descending, byNumber);
    appendInOrder(order, folders);
    appendInOrder(order, files);
    return order;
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
