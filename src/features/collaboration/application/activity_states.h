/*
 * Two parallel families of states, one for the whole feed and one for a single item's history.
 * Each variant holds exactly one of its four states, so entries and a failure are never present
 * together. Both start from their Initial state, which the cubits pass at construction.
 */
#pragma once

#include "features/collaboration/domain/activity_entry.h"
#include "shared_models/failure.h"

#include <QList>
#include <variant>

namespace korvane {

struct ActivityFeedInitial {
    bool operator==(const ActivityFeedInitial&) const = default;
};
struct ActivityFeedLoading {
    bool operator==(const ActivityFeedLoading&) const = default;
};
struct ActivityFeedLoaded {
    // In the order received.
    QList<ActivityEntry> entries;
    bool operator==(const ActivityFeedLoaded&) const = default;
};
struct ActivityFeedError {
    Failure failure;
    // Two errors are equal when their failures are, by Failure's own comparison.
    bool operator==(const ActivityFeedError& other) const { return failure == other.failure; }
};
using ActivityFeedState = std::variant<ActivityFeedInitial, ActivityFeedLoading, ActivityFeedLoaded, ActivityFeedError>;

struct ItemActivityInitial {
    bool operator==(const ItemActivityInitial&) const = default;
};
struct ItemActivityLoading {
    bool operator==(const ItemActivityLoading&) const = default;
};
struct ItemActivityLoaded {
    // ItemActivityCubit puts at most ten entries here.
    QList<ActivityEntry> entries;
    bool operator==(const ItemActivityLoaded&) const = default;
};
struct ItemActivityError {
    Failure failure;
    bool operator==(const ItemActivityError& other) const { return failure == other.failure; }
};
using ItemActivityState = std::variant<ItemActivityInitial, ItemActivityLoading, ItemActivityLoaded, ItemActivityError>;

} // namespace korvane
