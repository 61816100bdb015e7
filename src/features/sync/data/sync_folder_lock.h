#pragma once

#include <QString>
#include <memory>
#include <variant>

namespace korvane {

// One sync engine per sync folder, whatever profile, data folder or user name started
// it: an exclusive flock on the folder itself. Held in the folder's own inode, it follows
// the folder rather than any configuration, puts no file in it that could be mirrored,
// and the kernel drops it when the process ends in any way, so a crash never blocks the
// next start.
class SyncFolderLock {
public:
    // Another engine mirrors this folder.
    struct Held {
    };
    // The folder could not be opened or locked (missing, not a folder); why, for the log.
    struct Failed {
        QString reason;
    };
    using Outcome = std::variant<std::unique_ptr<SyncFolderLock>, Held, Failed>;

    static Outcome acquire(const QString& folder);

    ~SyncFolderLock();
    SyncFolderLock(const SyncFolderLock&) = delete;
    SyncFolderLock& operator=(const SyncFolderLock&) = delete;

    const QString& folder() const { return m_folder; }
    // Whether the path still names the folder this lock was taken on: a folder deleted
    // and made again under the same path is another inode, which the lock does not hold.
    bool holdsFolderAt(const QString& path) const;

private:
    SyncFolderLock(int fd, QString folder);

    int m_fd;
    QString m_folder;
};

} // namespace korvane
