#pragma once

#include "features/files/data/drive_item_dto.h"

#include <QList>

namespace korvane {

// One page of a folder listing, in the order of the response.
struct ChildrenPage {
    QList<DriveItemDto> items;
    qint64 total = 0;
    bool hasMore = false;
    // Entries of the page left out as unreadable: a listing with any does not name every
    // child, so nothing may be taken as gone for its absence.
    qint64 leftOut = 0;

    bool operator==(const ChildrenPage&) const = default;
};

} // namespace korvane
