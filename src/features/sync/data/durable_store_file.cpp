/*
 * Replaces or removes a file so that the result outlasts a power cut, reporting each completed
 * step to an optional observer. A replacement goes through a temporary file that is written,
 * flushed and closed before the rename; the folder is flushed last.
 */
#include "features/sync/data/durable_store_file.h"

#include "core/common/durable_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace korvane::DurableStoreFile {

namespace {

StepObserver& observer()
{
    static StepObserver instance;
    return instance;
}

void observe(Step step, const QString& path)
{
    if (observer())
        observer()(step, path);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    // write() may take only part of the bytes: with 10 to write and 4 taken, the next call starts
    // at byte 4 with 6 left. Empty input succeeds without a call.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool flushDescriptor(int fd)
{
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // A file system that cannot flush at all is left as the kernel keeps it.
    return result == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == EOPNOTSUPP;
}

void flushFolder(const QString& path)
{
    DurableFile::flushFolderOf(path);
    observe(Step::folderFlushed, QFileInfo(path).absolutePath());
}

} // namespace

bool replace(const QString& path, const QByteArray& bytes)
{
    // The temporary file sits beside the target because rename() can't cross file systems.
    const QString temporary = path + QStringLiteral(".tmp");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // O_TRUNC clears whatever an interrupted save left under this name.
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool flushed = writeAll(fd, bytes) && flushDescriptor(fd);
    // Closed whether or not the write succeeded, so the descriptor is never leaked; close() can
    // itself report a write error.
    const bool closed = ::close(fd) == 0;
    if (!flushed || !closed) {
        ::unlink(temporaryName.constData());
        return false;
    }
    observe(Step::fileFlushed, temporary);
    // rename() replaces the file in one step: a crash leaves the old file or the new one.
    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporaryName.constData());
        return false;
    }
    observe(Step::renamed, path);
    flushFolder(path);
    return true;
}

bool remove(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a broken one, so the link itself is tested as well
    // and still gets removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!QFile::remove(path))
        return false;
    observe(Step::removed, path);
    flushFolder(path);
    return true;
}

void setStepObserver(StepObserver stepObserver)
{
    // An empty function turns reporting off again, as observe() tests for one.
    observer() = std::move(stepObserver);
}

} // namespace korvane::DurableStoreFile
