#include "features/files/application/displayed_items.h"

#include <QChar>
#include <QtEndian>
#include <QtAlgorithms>
#include <algorithm>
#include <utility>
#include <vector>

namespace korvane {

namespace {

template <typename T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareKeys(const DriveItem& a, const QString& aLower, const DriveItem& b, const QString& bLower, SortField field)
{
    switch (field) {
    case SortField::sizeBytes:
        return threeWay(a.size, b.size);
    case SortField::updatedAt:
        return threeWay(a.updatedAt.toMSecsSinceEpoch(), b.updatedAt.toMSecsSinceEpoch());
    case SortField::name:
        return QString::compare(aLower, bLower, Qt::CaseSensitive);
    }
    return 0;
}

// What one item is sorted by, kept apart from the items so that comparing touches a few
// bytes rather than a whole DriveItem: its place in the folder, whether it is a folder,
// and its size, date, or the offset and length of its lowered name in one buffer.
struct SortKey {
    qint64 number = 0;
    quint32 nameOffset = 0;
    quint32 nameLength = 0;
    quint32 index = 0;
    bool folder = false;
};

// Writes the name in lower case at the buffer's end, as QString::toLower gives it. That
// walks the Unicode tables for every character, which made lowering most of the cost of
// sorting a large folder; ASCII names, by far the most, need only A-Z folded.
void appendLowered(std::vector<char16_t>& buffer, const QString& name)
{
    const std::size_t start = buffer.size();
    buffer.resize(start + std::size_t(name.size()));
    char16_t* out = buffer.data() + start;
    char16_t seen = 0;
    for (const QChar c : name) {
        const char16_t unit = c.unicode();
        seen |= unit;
        *out++ = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    }
    if (seen < 0x80)
        return;
    const QString lowered = name.toLower();
    buffer.resize(start);
    buffer.insert(buffer.end(), lowered.utf16(), lowered.utf16() + lowered.size());
}

// Code-unit order, four units at a time while they are equal.
int compareUnits(const char16_t* a, qsizetype aLength, const char16_t* b, qsizetype bLength)
{
    const qsizetype common = std::min(aLength, bLength);
    qsizetype i = 0;
    for (; i + 4 <= common; i += 4) {
        const quint64 x = qFromUnaligned<quint64>(a + i);
        const quint64 y = qFromUnaligned<quint64>(b + i);
        if (x != y) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            const qsizetype unit = qCountTrailingZeroBits(x ^ y) / 16;
#else
            const qsizetype unit = qCountLeadingZeroBits(x ^ y) / 16;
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

} // namespace

int compareForSort(const DriveItem& a, const DriveItem& b, const FilesSortState& sort)
{
    const int order = compareKeys(a, a.name.toLower(), b, b.name.toLower(), sort.field);
    return sort.direction == SortDirection::desc ? -order : order;
}

QList<DriveItem> displayedItems(
    const QList<DriveItem>& items, const FilesSortState& sort, const FileFilterEngine& filter)
{
    const QList<DriveItem> kept = filter.apply(items);
    std::vector<SortKey> keys(std::size_t(kept.size()));
    std::vector<char16_t> names;
    if (sort.field == SortField::name) {
        qsizetype total = 0;
        for (const DriveItem& item : kept)
            total += item.name.size();
        names.reserve(std::size_t(total));
    }
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const DriveItem& item = kept.at(i);
        SortKey& key = keys[std::size_t(i)];
        key.index = quint32(i);
        key.folder = item.isFolder();
        switch (sort.field) {
        case SortField::sizeBytes:
            key.number = item.size;
            break;
        case SortField::updatedAt:
            key.number = item.updatedAt.toMSecsSinceEpoch();
            break;
        case SortField::name:
            key.nameOffset = quint32(names.size());
            appendLowered(names, item.name);
            key.nameLength = quint32(names.size() - key.nameOffset);
            break;
        }
    }
    // Folders first; then each part sorted on its own, which spares every comparison the
    // kind and the field. Equal keys keep the folder's own order. A merge sort compares
    // less often than a quicksort, and comparing is most of the work.
    const auto files = std::stable_partition(keys.begin(), keys.end(), [](const SortKey& key) { return key.folder; });
    const char16_t* const lowered = names.data();
    const auto byName = [lowered](const SortKey& a, const SortKey& b) {
        return compareUnits(lowered + a.nameOffset, a.nameLength, lowered + b.nameOffset, b.nameLength);
    };
    const auto byNumber = [](const SortKey& a, const SortKey& b) { return threeWay(a.number, b.number); };
    const auto sortPart = [&sort](auto first, auto last, auto compare) {
        if (sort.direction == SortDirection::desc)
            std::stable_sort(first, last, [&compare](const SortKey& a, const SortKey& b) { return compare(a, b) > 0; });
        else
            std::stable_sort(first, last, [&compare](const SortKey& a, const SortKey& b) { return compare(a, b) < 0; });
    };
    for (const auto& [first, last] : { std::pair(keys.begin(), files), std::pair(files, keys.end()) }) {
        if (sort.field == SortField::name)
            sortPart(first, last, byName);
        else
            sortPart(first, last, byNumber);
    }
    QList<DriveItem> result;
    result.reserve(kept.size());
    for (const SortKey& key : keys)
        result.append(kept.at(key.index));
    return result;
}

} // namespace korvane
