#pragma once

#include "features/files/application/files_sort_state.h"
#include "features/files/domain/file_filter_engine.h"
#include "shared_models/drive_item.h"

#include <QList>

namespace korvane {

// The comparison of the sort state: sizes as integers, modification times, or names in
// lower case by plain code-unit order; negated for descending. Negative, zero or positive.
int compareForSort(const DriveItem& a, const DriveItem& b, const FilesSortState& sort);

// What the list shows of a folder's items, in display order: the items the filter keeps,
// sorted, folders first then files. Equal keys keep the folder's own order.
QList<DriveItem> displayedItems(
    const QList<DriveItem>& items, const FilesSortState& sort, const FileFilterEngine& filter);

} // namespace korvane
