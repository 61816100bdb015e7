/*
 * Pure functions over browser states and item lists: they choose a tab, decide whether the panel
 * closes, and compute the totals and French texts for a selection.
 */
#include "features/files/application/details_panel_rules.h"

#include <algorithm>
#include <limits>

namespace korvane {

namespace details_panel {

namespace {

bool lists(const FilesBrowserLoaded& state, const QString& itemId)
{
    return std::any_of(
        state.items.cbegin(), state.items.cend(), [&itemId](const DriveItem& item) { return item.id == itemId; });
}

} // namespace

int clampTab(int index)
{
    // With seven tabs the range is 0 to 6, so -3 gives 0 and 9 gives 6.
    return std::clamp(index, 0, kTabCount - 1);
}

bool shouldClose(const FilesBrowserState& previous, const FilesBrowserState& next, const QString& itemId)
{
    const auto* before = std::get_if<FilesBrowserLoaded>(&previous);
    const auto* after = std::get_if<FilesBrowserLoaded>(&next);
    if (!before || !after)
        return false;
    if (before->driveId != after->driveId || before->current.id != after->current.id)
        return false;
    // An item that was not listed before cannot have left, so it does not close the panel.
    return lists(*before, itemId) && !lists(*after, itemId);
}

QString selectionCountText(const QList<DriveItem>& items)
{
    return QStringLiteral("%1 elements selectionnes").arg(items.size());
}

SelectionTotals selectionTotals(const QList<DriveItem>& items)
{
    SelectionTotals totals;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    for (const DriveItem& item : items) {
        if (item.isFolder()) {
            ++totals.folders;
            continue;
        }
        const qint64 size = std::max<qint64>(0, item.size);
        // Compares with the room left before adding, because a signed overflow would be undefined.
        // With 10 bytes of room left, a file of 25 sets the total to the maximum, and every later
        // file leaves it there.
        totals.fileBytes = size > kMax - totals.fileBytes ? kMax : totals.fileBytes + size;
    }
    return totals;
}

QString foldersLeftOutText(qsizetype folders)
{
    // Zero or a negative count gives an empty text, which can be appended without a test.
    if (folders < 1)
        return QString();
    return QStringLiteral(" (hors %1 dossier%2)").arg(folders).arg(folders >= 2 ? QStringLiteral("s") : QString());
}

} // namespace details_panel

} // namespace korvane
