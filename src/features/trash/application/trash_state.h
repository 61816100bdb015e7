#pragma once

#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QList>
#include <variant>

namespace korvane {

struct TrashInitial {
    bool operator==(const TrashInitial&) const = default;
};
struct TrashLoading {
    bool operator==(const TrashLoading&) const = default;
};
// Every loaded page in the service's order. `busy` is set while an operation started
// from this list runs; the reload that ends it clears it.
struct TrashLoaded {
    QList<DriveItem> items;
    bool hasMore = false;
    bool busy = false;
    bool operator==(const TrashLoaded&) const = default;
};
struct TrashError {
    Failure failure;
    bool operator==(const TrashError& other) const { return failure == other.failure; }
};

using TrashState = std::variant<TrashInitial, TrashLoading, TrashLoaded, TrashError>;

} // namespace korvane
