#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvane {

// A pinned item with its name from the cached drive tree, absent when the tree does not
// hold the item.
struct PinnedItemDetail {
    QString itemId;
    QString driveId;
    bool isFolder = false;
    std::optional<QString> name;
    QDateTime pinnedAt;

    // The name when there is a non-empty one, else the item id.
    QString displayName() const { return name && !name->isEmpty() ? *name : itemId; }
    bool operator==(const PinnedItemDetail&) const = default;
};

} // namespace korvane
