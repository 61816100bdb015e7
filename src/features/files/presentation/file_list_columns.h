#pragma once

#include <QRect>

namespace korvane {

// Where the cells of a table row and the titles of the table header sit, from the
// width of the table: a 40 px lead, the name (4 shares), the owner (2, optional), the
// modification date (2), the size (1, optional) and the 104 px actions, inside 16 px
// of horizontal padding. Header and rows use the same arithmetic so they line up.
struct FileListColumns {
    static constexpr int kPadding = 16;
    static constexpr int kLeadSide = 40;
    static constexpr int kNameGap = 12;
    static constexpr int kCellGap = 8;
    static constexpr int kActionsWidth = 104;

    int lead = 0;
    int nameLeft = 0;
    int nameWidth = 0;
    int ownerLeft = 0;
    int ownerWidth = 0; // 0 when the owner column is hidden
    int dateLeft = 0;
    int dateWidth = 0;
    int sizeLeft = 0;
    int sizeWidth = 0; // 0 when the size column is hidden
    int actionsLeft = 0;

    static FileListColumns compute(int width, bool showOwner, bool showSize);
};

} // namespace korvane
