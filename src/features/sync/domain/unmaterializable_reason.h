#pragma once

namespace korvane {

// Why a server item is left out of the sync folder.
enum class UnmaterializableReason {
    illegalName, // the name cannot exist in a Windows folder
    caseCollision, // another item of the same folder has the same name up to letter case
};

} // namespace korvane
