#pragma once

#include <QString>
#include <optional>

namespace korvane {

// Why the mirror of a drive stopped on its own: its sync folder cannot stand for the
// drive any more, and taking the folder's state for the user's would delete the drive
// on the service.
enum class SyncFolderTrouble {
    // Nothing at the folder's path (deleted, renamed, or on a disk not mounted).
    missing,
    // Something that is not a folder stands at its path.
    notFolder,
    // The folder is there but every mapped file and folder has left it.
    emptied,
};

QString syncFolderTroubleName(SyncFolderTrouble trouble);
std::optional<SyncFolderTrouble> syncFolderTroubleFromName(const QString& name);

// Whether the mirror runs, as the engine decides it; the tray, the rail, the status bar
// and the banners read this one state.
struct MirrorPauseState {
    // The user paused it (the tray's item); kept across sign-out and sign-in.
    bool userPaused = false;
    std::optional<SyncFolderTrouble> folderTrouble;
    // Local deletions held until the user answers: mapped items they take with them.
    int heldDeletionCount = 0;
    // The sync folder concerned.
    QString syncFolder;

    bool paused() const { return userPaused || folderTrouble.has_value(); }
    bool operator==(const MirrorPauseState&) const = default;
};

} // namespace korvane
