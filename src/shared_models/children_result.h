#pragma once

#include "shared_models/drive_item.h"

#include <QList>

namespace korvane {

// One page of a folder listing.
struct ChildrenResult {
    QList<DriveItem> items;
    // The service reported a page number below its page count.
    bool hasMore = false;
    // The service's total, else the number of items received.
    qint64 totalElements = 0;
    // Entries of the page the client could not read and left out: a listing with any
    // does not name every child, so no child may be taken as gone for its absence.
    qint64 leftOut = 0;

    bool operator==(const ChildrenResult&) const = default;
};

} // namespace korvane
