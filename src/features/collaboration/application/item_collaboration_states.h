/*
 * Value types for what the comments, tags, lock and versions holders publish. Each state is a
 * variant with one alternative at a time, so a loaded list and a failure cannot be present
 * together. Equality is defined on each alternative, which lets two whole states be compared.
 */
#pragma once

#include "features/collaboration/domain/item_collaboration.h"
#include "shared_models/failure.h"

#include <QList>
#include <optional>
#include <variant>

namespace korvane {

// First in its variant, so a default-constructed ItemCommentsState is already loading; the other
// three variants begin with an Initial alternative instead.
struct ItemCommentsLoading {
    bool operator==(const ItemCommentsLoading&) const = default;
};
struct ItemCommentsLoaded {
    // Compared element by element, so the same comments in another order make a different state.
    QList<FileComment> comments; // in the order received
    bool busy = false; // a change is on its way
    bool operator==(const ItemCommentsLoaded&) const = default;
};
struct ItemCommentsError {
    Failure failure;
    // Written by hand, so a field added to this struct must be added here too; the defaulted
    // comparisons pick up new fields by themselves.
    bool operator==(const ItemCommentsError& other) const { return failure == other.failure; }
};
using ItemCommentsState = std::variant<ItemCommentsLoading, ItemCommentsLoaded, ItemCommentsError>;

struct ItemTagsInitial {
    bool operator==(const ItemTagsInitial&) const = default;
};
struct ItemTagsLoading {
    bool operator==(const ItemTagsLoading&) const = default;
};
struct ItemTagsLoaded {
    QList<FileTag> tags;
    bool mutating = false;
    bool operator==(const ItemTagsLoaded&) const = default;
};
struct ItemTagsError {
    Failure failure;
    bool operator==(const ItemTagsError& other) const { return failure == other.failure; }
};
using ItemTagsState = std::variant<ItemTagsInitial, ItemTagsLoading, ItemTagsLoaded, ItemTagsError>;

struct ItemLockInitial {
    bool operator==(const ItemLockInitial&) const = default;
};
struct ItemLockLoading {
    bool operator==(const ItemLockLoading&) const = default;
};
struct ItemLockLoaded {
    std::optional<FileLock> lock; // none: the item is not locked
    bool isMine = false;
    bool busy = false;
    bool operator==(const ItemLockLoaded&) const = default;
};
struct ItemLockError {
    Failure failure;
    bool operator==(const ItemLockError& other) const { return failure == other.failure; }
};
using ItemLockState = std::variant<ItemLockInitial, ItemLockLoading, ItemLockLoaded, ItemLockError>;

struct VersionsInitial {
    bool operator==(const VersionsInitial&) const = default;
};
struct VersionsLoading {
    bool operator==(const VersionsLoading&) const = default;
};
struct VersionsLoaded {
    QList<FileVersion> versions; // in the service's order
    bool operator==(const VersionsLoaded&) const = default;
};
struct VersionsError {
    Failure failure;
    bool operator==(const VersionsError& other) const { return failure == other.failure; }
};
using VersionsState = std::variant<VersionsInitial, VersionsLoading, VersionsLoaded, VersionsError>;

} // namespace korvane
