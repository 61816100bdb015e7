#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace korvane {

// Which folder a path names: its device and inode, as the folder lock tells folders
// apart, with the inode's generation and birth time where the file system gives them
// (0 otherwise). A sync folder deleted and made again under the same path is another
// folder, and what the mirror wrote into the old one is not missing from it by the
// user's hand. The file system may hand the freed inode number to the new folder at
// once: its generation and birth time still differ.
struct SyncFolderIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 generation = 0;
    // Nanoseconds since the epoch.
    quint64 birth = 0;

    // The folder at the path, links followed; none when nothing is there to read.
    static std::optional<SyncFolderIdentity> of(const QString& path);

    bool operator==(const SyncFolderIdentity&) const = default;
    // Whether this folder is the one recorded. The device number is not the folder's
    // own: a reboot or a remount may give the same disk another one (subvolumes, USB
    // disks, network and user-space file systems). Where the file system tells the inode
    // apart by its generation or birth time, the same inode, generation and birth time
    // on another device is the same folder; without either, another device is another
    // folder.
    bool isSameFolderAs(const SyncFolderIdentity& recorded) const;
};

} // namespace korvane
