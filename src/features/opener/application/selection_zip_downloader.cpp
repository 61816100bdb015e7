#include "features/opener/application/selection_zip_downloader.h"

#include "core/common/clock.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/opener/domain/selection_archive_names.h"
#include "platform_adapter/platform_paths.h"
#include "shared_models/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace korvane {

namespace {

// The reserved final file and its partial sibling, both created by this download.
struct ArchiveFiles {
    QString finalPath;
    QString partPath;
};

// True when `path` names an entry directly inside `folder` (both absolute, the folder
// resolved): nothing in a name may lead elsewhere.
bool liesDirectlyIn(const QString& path, const QString& folder)
{
    return QFileInfo(path).absolutePath() == folder;
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

void removeQuietly(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

// Reserves the first free name by creating it exclusively, then its ".part" beside it.
ArchiveFiles reserveArchive(const QString& folder, const QString& archiveName)
{
    const QDir dir(folder);
    for (int counter = 0; counter <= SelectionZipDownloader::kMaxCounter; ++counter) {
        const QString finalPath = dir.filePath(SelectionArchiveNames::fileName(archiveName, counter));
        if (!liesDirectlyIn(finalPath, folder))
            throw std::runtime_error("archive name outside the archives folder");
        QFile placeholder(finalPath);
        if (!placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue; // taken (or a link, a folder): never written through
        placeholder.close();
        const QString partPath = finalPath + QStringLiteral(".part");
        // A ".part" without its reserved name is the leftover of a crash: ours to replace.
        if (QFileInfo(partPath).isFile() && !QFileInfo(partPath).isSymLink())
            QFile::remove(partPath);
        QFile part(partPath);
        if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            QFile::remove(finalPath);
            continue;
        }
        part.close();
        return { finalPath, partPath };
    }
    throw std::runtime_error("no free archive name");
}

} // namespace

SelectionZipDownloader::SelectionZipDownloader(
    FilesRemoteDatasource& remote, const PlatformPaths& paths, const Clock& clock)
    : m_remote(remote)
    , m_paths(paths)
    , m_clock(clock)
{
}

QString SelectionZipDownloader::archivesFolder() const
{
    return QDir(m_paths.documentsDir()).filePath(QStringLiteral("korvane/archives"));
}

QCoro::Task<QString> SelectionZipDownloader::download(QString driveId, QList<DriveItem> items)
{
    if (items.isEmpty())
        throw ValidationFailure(kEmptySelection);
    const QString name = SelectionArchiveNames::archiveName(items, m_clock.nowUtc().toSecsSinceEpoch());
    QStringList ids;
    ids.reserve(items.size());
    for (const DriveItem& item : items)
        ids.append(item.id);

    const QString wanted = archivesFolder();
    if (!QDir().mkpath(wanted))
        throw std::runtime_error("cannot create the archives folder: " + wanted.toStdString());
    const QString folder = QFileInfo(wanted).canonicalFilePath();
    const ArchiveFiles files = reserveArchive(folder, name);

    QFile part(files.partPath);
    std::exception_ptr error;
    try {
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the archive: " + part.errorString().toStdString());
        co_await m_remote.downloadSelectionZip(driveId, name, ids, &part);
        if (!part.flush() || part.error() != QFileDevice::NoError)
            throw std::runtime_error("cannot write the archive: " + part.errorString().toStdString());
        part.close();
        if (part.error() != QFileDevice::NoError)
            throw std::runtime_error("cannot write the archive: " + part.errorString().toStdString());
        // Replaces the empty placeholder this download created, in one step.
        std::error_code renameError;
        std::filesystem::rename(fsPath(files.partPath), fsPath(files.finalPath), renameError);
        if (renameError)
            throw std::runtime_error("cannot finish the archive: " + renameError.message());
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        part.close();
        removeQuietly(files.partPath);
        removeQuietly(files.finalPath);
        std::rethrow_exception(error);
    }
    co_return files.finalPath;
}

} // namespace korvane
