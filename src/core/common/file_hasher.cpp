/*
 * Computes SHA-256 digests of files and compares them. sha256 chooses by size: small files go
 * straight through sha256Now, larger ones run the same function on a one-thread pool while the
 * coroutine awaits the result. Either way, a read failure comes back as text in the FileDigest.
 */
#include "core/common/file_hasher.h"

#include "core/common/sha256_stream.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace korvane {

namespace {

constexpr qint64 kFileHashReadBytes = qint64(1) << 20;

} // namespace

FileHasher::FileHasher()
    : m_thread(std::make_unique<QThreadPool>())
{
    m_thread->setMaxThreadCount(1);
}

FileHasher::~FileHasher()
{
    // Blocks until the running and queued hashes have finished.
    m_thread->waitForDone();
}

QCoro::Task<FileDigest> FileHasher::sha256(QString path)
{
    // A missing file has size 0, so it takes the direct way and returns the open error. A file of
    // exactly 1,048,576 bytes goes to the thread.
    if (QFileInfo(path).size() < kOwnThreadFrom)
        co_return sha256Now(path);
    QFuture<FileDigest> hashing = QtConcurrent::run(m_thread.get(), &FileHasher::sha256Now, path);
    const FileDigest digest = co_await hashing;
    co_return digest;
}

FileDigest FileHasher::sha256Now(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileDigest { std::nullopt, file.errorString() };
    // The digest's failures are thrown; they end here, as the result of a worker thread.
    try {
        Sha256Stream sha256;
        QByteArray piece(kFileHashReadBytes, Qt::Uninitialized);
        for (;;) {
            const qint64 read = file.read(piece.data(), piece.size());
            if (read < 0)
                return FileDigest { std::nullopt, file.errorString() };
            // Zero means the end of the file; an empty one gets here without any update and still
            // yields a digest.
            if (read == 0)
                break;
            sha256.update(piece.constData(), std::size_t(read));
        }
        return FileDigest { QString::fromLatin1(sha256.finishHex()), QString() };
    } catch (const std::exception& error) {
        return FileDigest { std::nullopt, QString::fromUtf8(error.what()) };
    }
}

bool FileHasher::sameSha256(const QString& actual, const QString& expected)
{
    return actual.compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace korvane
