/*
 * Splits a row's width into columns by giving the fixed parts their room first and sharing the
 * rest by weight.
 */
#include "features/files/presentation/file_list_columns.h"

#include <QtGlobal>

namespace korvane {

FileListColumns FileListColumns::compute(int width, bool showOwner, bool showSize)
{
    // Weights are 4 for the name, 2 for owner, 2 for date and 1 for size. With all shown, 900 free
    // pixels give 400, 200, 200 and 100.
    const int shares = 4 + (showOwner ? 2 : 0) + 2 + (showSize ? 1 : 0);
    const int fixed = 2 * kPadding + kLeadSide + kNameGap + kCellGap + kCellGap + kActionsWidth;
    const qreal share = qMax(0, width - fixed) / qreal(shares);
    FileListColumns columns;
    columns.lead = kPadding;
    columns.nameLeft = columns.lead + kLeadSide + kNameGap;
    columns.nameWidth = int(share * 4);
    int x = columns.nameLeft + columns.nameWidth + kCellGap;
    if (showOwner) {
        columns.ownerLeft = x;
        columns.ownerWidth = int(share * 2);
        x += columns.ownerWidth;
    }
    columns.dateLeft = x;
    columns.dateWidth = int(share * 2);
    x += columns.dateWidth + kCellGap;
    if (showSize) {
        columns.sizeLeft = x;
        columns.sizeWidth = int(share);
    }
    // Placed from the right edge, so rounding down the widths above does not shift it.
    columns.actionsLeft = width - kPadding - kActionsWidth;
    return columns;
}

} // namespace korvane
