#pragma once

#include "data_engine/pinned_item_detail.h"

#include <QString>
#include <variant>
#include <vector>

namespace korvane {

struct PinnedLoading {
    bool operator==(const PinnedLoading&) const = default;
};
// Every pinned item, newest pin first.
struct PinnedLoaded {
    std::vector<PinnedItemDetail> items;
    bool operator==(const PinnedLoaded&) const = default;
};

// The pins could not be read (the local database failed) before any list arrived; the
// watch goes on, so a later change of the pins may still bring the list.
struct PinnedError {
    QString message;
    bool operator==(const PinnedError&) const = default;
};

using PinnedState = std::variant<PinnedLoading, PinnedLoaded, PinnedError>;

} // namespace korvane
