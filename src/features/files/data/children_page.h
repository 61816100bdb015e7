#pragma once

#include "features/files/data/drive_item_dto.h"

#include <QList>
#include <QString>

namespace korvane {

// An entry of a listing the client could not read: its id when it carries one as text
// (empty otherwise), and the reader's words, which name the member that failed but never
// its value.
struct UnreadableChild {
    QString id;
    QString reason;

    bool operator==(const UnreadableChild&) const = default;
};

// One page of a folder listing, in the order of the response.
struct ChildrenPage {
    QList<DriveItemDto> items;
    qint64 total = 0;
    bool hasMore = false;
    // Entries of the page left out as unreadable: a listing with any does not name every
    // child, so nothing may be taken as gone for its absence.
    qint64 leftOut = 0;
    // Those entries, one by one, where the reader asked for them (the mirror's pull).
    QList<UnreadableChild> unreadable;

    bool operator==(const ChildrenPage&) const = default;
};

} // namespace korvane
