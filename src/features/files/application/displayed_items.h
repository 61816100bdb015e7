#pragma once

#include "features/files/application/files_sort_state.h"
#include "features/files/domain/file_filter_engine.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QtGlobal>
#include <vector>

namespace korvane {

// Where in `items` each row the list shows comes from, in display order: the items the
// filter keeps, sorted by the sort state (sizes as integers, modification times, or names
// in lower case by plain code-unit order; reversed for descending), folders first then
// files. Equal keys keep the folder's own order.
// A large folder is shown without copying its items.
std::vector<quint32> displayedOrder(
    const QList<DriveItem>& items, const FilesSortState& sort, const FileFilterEngine& filter);

// What the list shows of a folder's items, in display order: the items the filter keeps,
// sorted, folders first then files. Equal keys keep the folder's own order.
QList<DriveItem> displayedItems(
    const QList<DriveItem>& items, const FilesSortState& sort, const FileFilterEngine& filter);

} // namespace korvane
