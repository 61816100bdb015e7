/*
 * Defines the requests the browser accepts as small structs gathered in one std::variant, which
 * FilesBrowserBloc::add() visits to choose a handler. Each struct holds its payload by value, so a
 * handler can keep a copy while it waits. A new event needs both a place in the variant and a
 * branch in add(), which does not compile without it.
 */
#pragma once

#include "shared_models/blank_document_type.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QString>
#include <variant>

namespace korvane {

// What the file browser page, the shell and other features ask of the browser's state
// holder. Plain values, equal when their payloads are.
struct OpenRoot {
    QString driveId;
    bool operator==(const OpenRoot&) const = default;
};
struct OpenFolder {
    // Carried whole, since the handler stores it and shows it as the current folder without
    // fetching it. An item that is not a folder is ignored, and an empty driveId is taken as the
    // open drive.
    DriveItem folder;
    bool operator==(const OpenFolder&) const = default;
};
struct NavigateUp {
    bool operator==(const NavigateUp&) const = default;
};
// 0 is the root.
struct NavigateToBreadcrumb {
    // With the crumbs Root, A, B, index 1 goes to A; an index outside the list is ignored.
    int index = 0;
    bool operator==(const NavigateToBreadcrumb&) const = default;
};
// The folder to refresh is read from the loaded state; in any other state nothing happens.
struct RefreshCurrent {
    bool operator==(const RefreshCurrent&) const = default;
};
struct CreateFolderRequested {
    QString name;
    bool operator==(const CreateFolderRequested&) const = default;
};
struct CreateDocumentRequested {
    QString name;
    BlankDocumentType type = BlankDocumentType::Word;
    bool operator==(const CreateDocumentRequested&) const = default;
};
struct RenameRequested {
    DriveItem item;
    QString newName;
    bool operator==(const RenameRequested&) const = default;
};
struct DeleteRequested {
    DriveItem item;
    bool operator==(const DeleteRequested&) const = default;
};
struct DeleteManyRequested {
    QList<DriveItem> items;
    bool operator==(const DeleteManyRequested&) const = default;
};
struct MoveRequested {
    DriveItem item;
    QString targetParentId;
    bool operator==(const MoveRequested&) const = default;
};
struct MoveManyRequested {
    QList<DriveItem> items;
    QString targetParentId;
    bool operator==(const MoveManyRequested&) const = default;
};
struct DuplicateRequested {
    DriveItem item;
    bool operator==(const DuplicateRequested&) const = default;
};
struct CopyToRequested {
    DriveItem item;
    QString targetParentId;
    bool operator==(const CopyToRequested&) const = default;
};
struct CopyManyRequested {
    QList<DriveItem> items;
    QString targetParentId;
    bool operator==(const CopyManyRequested&) const = default;
};
// Follows the folders visited, where NavigateUp follows the crumbs.
struct NavBackRequested {
    bool operator==(const NavBackRequested&) const = default;
};
struct NavForwardRequested {
    bool operator==(const NavForwardRequested&) const = default;
};
struct LoadMoreRequested {
    bool operator==(const LoadMoreRequested&) const = default;
};

using FilesBrowserEvent = std::variant<OpenRoot, OpenFolder, NavigateUp, NavigateToBreadcrumb, RefreshCurrent,
    CreateFolderRequested, CreateDocumentRequested, RenameRequested, DeleteRequested, DeleteManyRequested,
    MoveRequested, MoveManyRequested, DuplicateRequested, CopyToRequested, CopyManyRequested, NavBackRequested,
    NavForwardRequested, LoadMoreRequested>;

} // namespace korvane
