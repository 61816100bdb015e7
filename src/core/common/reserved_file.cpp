/*
 * Writes a file in two stages, so that the final name holds either an empty placeholder or the
 * whole content. reserveFreeFile creates the placeholder and an empty ".part" beside it; its
 * result goes to fillReservedFile, which lets a coroutine write the ".part" and then renames it
 * over the placeholder. Between the two calls both files exist on disk and hold the name.
 */
#include "core/common/reserved_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace korvane {

namespace {

std::filesystem::path reservedFsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

ReservedFile reserveFreeFile(const QString& folder, const std::function<QString(int counter)>& nameAt, int maxCounter)
{
    const QDir dir(folder);
    for (int counter = 0; counter <= maxCounter; ++counter) {
        const QString finalPath = dir.filePath(nameAt(counter));
        // With the folder "/a/b", the names "../x" and "sub/x" give the parents "/a" and
        // "/a/b/sub", so both throw before anything is created. The comparison is textual:
        // `folder` must be absolute, with no trailing slash.
        if (QFileInfo(finalPath).absolutePath() != folder)
            throw std::runtime_error("file name outside its folder: " + folder.toStdString());
        QFile placeholder(finalPath);
        if (!placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue; // taken, or a link or a folder: never written through
        placeholder.close();
        const QString partPath = finalPath + QStringLiteral(".part");
        // A ".part" without its reserved name is the leftover of a crash: ours to replace.
        if (QFileInfo(partPath).isFile() && !QFileInfo(partPath).isSymLink())
            QFile::remove(partPath);
        QFile part(partPath);
        if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Gives back the placeholder made in this round, which would otherwise stay as an
            // empty file while the next counter is tried.
            QFile::remove(finalPath);
            continue;
        }
        part.close();
        return { finalPath, partPath };
    }
    throw std::runtime_error("no free file name in " + folder.toStdString());
}

QCoro::Task<QString> fillReservedFile(ReservedFile files, std::function<QCoro::Task<>(QFile*)> fill, QString what)
{
    const std::string name = what.toStdString();
    QFile part(files.partPath);
    std::exception_ptr error;
    try {
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the " + name + ": " + part.errorString().toStdString());
        co_await fill(&part);
        // Buffered bytes can fail as late as the flush or the close, so both are checked before
        // the rename.
        if (!part.flush() || part.error() != QFileDevice::NoError)
            throw std::runtime_error("cannot write the " + name + ": " + part.errorString().toStdString());
        part.close();
        if (part.error() != QFileDevice::NoError)
            throw std::runtime_error("cannot write the " + name + ": " + part.errorString().toStdString());
        // Replaces the empty placeholder this writer created, in one step.
        std::error_code renameError;
        std::filesystem::rename(reservedFsPath(files.partPath), reservedFsPath(files.finalPath), renameError);
        if (renameError)
            throw std::runtime_error("cannot finish the " + name + ": " + renameError.message());
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // Closed first because Windows does not remove an open file, and `fill` may have thrown
        // with it open.
        part.close();
        QFile::remove(files.partPath);
        QFile::remove(files.finalPath);
        std::rethrow_exception(error);
    }
    co_return files.finalPath;
}

} // namespace korvane
