/*
 * Computes the rectangles of a card grid and finds the next card for a navigation key. of() walks
 * down the content with a running y, placing headers and rows, and appends cells in item order, so
 * a cell's position in the list equals its index. neighbour() relies on that order for left and
 * right, and on the rectangles alone for up and down.
 */
#include "features/files/presentation/files_grid_layout.h"

#include <Qt>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace korvane {

FilesGridLayout FilesGridLayout::of(const QList<DriveItem>& shown, bool atRoot, int columns, int width)
{
    FilesGridLayout layout;
    const int available = std::max(1, width - 2 * kMargin);
    // Width 500 with 3 columns leaves 476 between the margins and (476 - 24) / 3 = 150.67 for each
    // card. The column count must be at least 1.
    const qreal cellWidth = std::max<qreal>(1, (available - (columns - 1) * kSpacing) / qreal(columns));
    int y = kMargin;
    const auto placeGrid = [&](qsizetype from, qsizetype to, ItemCardDensity density) {
        const int cellHeight = density == ItemCardDensity::compact ? int(std::round(cellWidth / kCompactRatio))
                                                                   : int(std::round(cellWidth));
        for (qsizetype i = from; i < to; ++i) {
            const qsizetype slot = i - from;
            const int column = int(slot % columns);
            const int row = int(slot / columns);
            // Both edges are rounded from exact positions, so rounding errors do not add up. At
            // width 500 the three cards span 12 to 163, 175 to 325 and 337 to 488, ending exactly
            // at the right margin.
            const int left = kMargin + int(std::round(column * (cellWidth + kSpacing)));
            const int right = kMargin + int(std::round(column * (cellWidth + kSpacing) + cellWidth));
            layout.cells.append(
                { i, QRect(left, y + row * (cellHeight + kSpacing), right - left, cellHeight), density });
        }
        const qsizetype count = to - from;
        if (count > 0) {
            // Division rounded up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows.
            const qsizetype rows = (count + columns - 1) / columns;
            y += int(rows * cellHeight + (rows - 1) * kSpacing) + kMargin;
        }
    };
    // This count is also the index of the first file, which holds only when folders come first in
    // the list.
    const qsizetype folderCount
        = std::count_if(shown.cbegin(), shown.cend(), [](const DriveItem& item) { return item.isFolder(); });
    if (atRoot) {
        placeGrid(0, shown.size(), ItemCardDensity::compact);
    } else {
        if (folderCount > 0) {
            // The header takes over the margin above it: the first one starts at 0 and its cards
            // at 12 + 44 - 12 = 44.
            layout.sections.append({ QStringLiteral("Dossiers"), QRect(0, y - kMargin, width, kHeaderHeight), false });
            y += kHeaderHeight - kMargin;
            placeGrid(0, folderCount, ItemCardDensity::compact);
        }
        if (folderCount < shown.size()) {
            layout.sections.append({ QStringLiteral("Fichiers"), QRect(0, y - kMargin, width, kHeaderHeight), true });
            y += kHeaderHeight - kMargin;
            placeGrid(folderCount, shown.size(), ItemCardDensity::comfortable);
        }
    }
    layout.contentHeight = y;
    return layout;
}

// The result points into `cells` and is valid only until that list changes.
const FilesGridLayout::Cell* FilesGridLayout::neighbour(const Cell& from, int key) const
{
    switch (key) {
    case Qt::Key_Left:
        return from.index > 0 ? &cells.at(from.index - 1) : nullptr;
    case Qt::Key_Right:
        return from.index + 1 < cells.size() ? &cells.at(from.index + 1) : nullptr;
    case Qt::Key_Home:
        return cells.isEmpty() ? nullptr : &cells.first();
    case Qt::Key_End:
        return cells.isEmpty() ? nullptr : &cells.last();
    default:
        break;
    }
    // Any key other than Up that gets this far is treated as Down.
    const bool up = key == Qt::Key_Up;
    std::optional<int> rowTop;
    // The first pass finds the nearest row top beyond the card, the second the card in that row
    // closest by centre. With rows at 44, 107 and 170, Up from 170 picks 107.
    for (const Cell& cell : cells) {
        const bool beyond = up ? cell.rect.top() < from.rect.top() : cell.rect.top() > from.rect.top();
        if (beyond && (!rowTop || (up ? cell.rect.top() > *rowTop : cell.rect.top() < *rowTop)))
            rowTop = cell.rect.top();
    }
    if (!rowTop)
        return nullptr;
    const Cell* best = nullptr;
    int bestDistance = 0;
    for (const Cell& cell : cells) {
        if (cell.rect.top() != *rowTop)
            continue;
        const int distance = std::abs(cell.rect.center().x() - from.rect.center().x());
        // The strict comparison keeps the left card when two are equally near.
        if (!best || distance < bestDistance) {
            best = &cell;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace korvane
