#pragma once

#include "shared_models/share_permission.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvane {

struct DriveItem;

// What the user can do with one item, in the order of the vocabulary.
enum class ItemAction {
    open,
    select,
    rename,
    remove, // "delete" in the vocabulary; a keyword in C++
    versions,
    share,
    publicLink,
    editDocs,
    pin,
    unpin,
    transferOwnership,
    move,
    duplicate,
    copyTo,
    star,
    revealInFolder,
    showDetails,
    showActivity,
    createShortcut,
};

// One entry of the item menu, before its right is checked.
struct ItemMenuEntry {
    ItemAction action = ItemAction::open;
    QString label;
    bool destructive = false;

    bool operator==(const ItemMenuEntry&) const = default;
};

// The right an action of the item menu needs; none: offered to everybody.
std::optional<SharePermission> requiredPermissionFor(ItemAction action);

// Office documents, which the document editor opens: the MIME type, in any case,
// contains one of the office families' markers.
bool isOfficeMime(const std::optional<QString>& mimeType);

// The item menu's entries for an item, in menu order.
QList<ItemMenuEntry> itemMenuEntriesFor(const DriveItem& item, bool isPinned);

// What the selection menu can run.
enum class SelectionAction { showDetails, move, copyTo, copyToClipboard, downloadZip, remove, clearSelection };

struct SelectionMenuEntry {
    SelectionAction action = SelectionAction::showDetails;
    QString label;
    std::optional<SharePermission> required;
    bool destructive = false;

    bool operator==(const SelectionMenuEntry&) const = default;
};

// The selection menu's entries for `count` selected items, in menu order.
QList<SelectionMenuEntry> selectionMenuEntriesFor(qsizetype count);

} // namespace korvane
