#pragma once

namespace korvane {

// Why a server item is left out of the sync folder, or a local entry out of the drive.
enum class UnmaterializableReason {
    illegalName, // the name cannot exist in a Windows folder
    caseCollision, // another item of the same folder has the same name up to letter case
    nameTooLong, // the name, or the whole path, is longer than the local file system takes
    symbolicLink, // a link in the sync folder, which the mirror neither follows nor sends
    securityBlocked, // the service reports the file infected, or blocked by the data-loss rules
    unreadable, // the service's entry for the item cannot be read, or it refuses to list the folder
    unreadableHere, // a local file or folder this account may not read: nothing of it can be sent
    moveBlocked, // the service moved the item and this side cannot follow (a read-only folder, say)
};

} // namespace korvane
