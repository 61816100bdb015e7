#pragma once

#include <QString>
#include <memory>
#include <variant>

namespace korvane {

// One sync engine per user and data folder. The lock is an exclusive flock on a file in
// the data folder; the kernel drops it when the process ends in any way, kill -9
// included, so a crash never blocks the next start. Unlike the single-instance port it
// cannot be held by a process of another user, and it follows the data folder rather
// than the user name.
class InstanceLock {
public:
    static inline const QString fileName = QStringLiteral("instance.lock");

    // Another process holds the lock on this data folder.
    struct Held {
    };
    // The lock file could not be made or locked; what went wrong, for the user and the log.
    struct Failed {
        QString reason;
    };
    using Outcome = std::variant<std::unique_ptr<InstanceLock>, Held, Failed>;

    // Creates the folder (0700) when it is missing and the lock file (0600) in it, then
    // tries the lock without waiting.
    static Outcome acquire(const QString& folder);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    const QString& filePath() const { return m_filePath; }

private:
    InstanceLock(int fd, QString filePath);

    int m_fd;
    QString m_filePath;
};

} // namespace korvane
