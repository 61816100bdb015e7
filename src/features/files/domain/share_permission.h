#pragma once

namespace korvane {

// The right a user holds on an item through a share, weakest first: the order gates
// which actions are offered.
enum class SharePermission {
    view,
    comment,
    edit,
    manage,
};

} // namespace korvane
