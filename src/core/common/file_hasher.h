#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class QThreadPool;

namespace korvane {

// The SHA-256 of a file's content, or why there is none.
struct FileDigest {
    std::optional<QString> sha256; // lower-case hexadecimal
    QString error; // why the file could not be hashed, when it could not

    bool operator==(const FileDigest&) const = default;
};

// Hashes files (SHA-256, read in pieces). Large files are hashed on a thread of its
// own, one after the other, so that checking a downloaded or mirrored file never holds
// the thread that asks; small ones at once, where the trip would cost more than the
// hash.
class FileHasher {
public:
    // Files of this size and more go to the hasher's thread.
    static constexpr qint64 kOwnThreadFrom = qint64(1) << 20;

    FileHasher();
    ~FileHasher();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    QCoro::Task<FileDigest> sha256(QString path);

    // Blocking: for worker threads.
    static FileDigest sha256Now(const QString& path);

    // Case is ignored, as the service may send either.
    static bool sameSha256(const QString& actual, const QString& expected);

private:
    std::unique_ptr<QThreadPool> m_thread;
};

} // namespace korvane
