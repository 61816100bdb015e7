#include "features/files/application/displayed_items.h"

#include <algorithm>
#include <numeric>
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
    // Names are lowered once per item, not once per comparison.
    std::vector<QString> lowered;
    if (sort.field == SortField::name) {
        lowered.reserve(std::size_t(kept.size()));
        for (const DriveItem& item : kept)
            lowered.push_back(item.name.toLower());
    }
    std::vector<qsizetype> order(std::size_t(kept.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    const QString none;
    const auto lowerOf
        = [&](qsizetype i) -> const QString& { return lowered.empty() ? none : lowered[std::size_t(i)]; };
    std::stable_sort(order.begin(), order.end(), [&](qsizetype i, qsizetype j) {
        const DriveItem& a = kept.at(i);
        const DriveItem& b = kept.at(j);
        if (a.isFolder() != b.isFolder())
            return a.isFolder();
        const int cmp = compareKeys(a, lowerOf(i), b, lowerOf(j), sort.field);
        return sort.direction == SortDirection::desc ? cmp > 0 : cmp < 0;
    });
    QList<DriveItem> result;
    result.reserve(kept.size());
    for (qsizetype i : order)
        result.append(kept.at(i));
    return result;
}

} // namespace korvane
