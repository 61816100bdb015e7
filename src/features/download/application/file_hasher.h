#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

class QThreadPool;

namespace korvane {

// Hashes files on a thread of its own, so that a large download's check never holds
// the UI thread. Jobs run one after the other.
class FileHasher {
public:
    FileHasher();
    ~FileHasher();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    // The SHA-256 of the file's content in lower-case hexadecimal, read in blocks.
    // Throws DownloadFileError when the file cannot be read.
    QCoro::Task<QString> sha256Hex(QString path);

private:
    std::unique_ptr<QThreadPool> m_thread;
};

} // namespace korvane
