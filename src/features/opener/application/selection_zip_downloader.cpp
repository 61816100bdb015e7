/*
 * Streams a selection of drive items from the service into one new ZIP file. download() derives a
 * name from the items, makes the folder, reserves a free file name in it and only then has the
 * service fill the reserved file. The datasource, paths and clock are kept as references and must
 * outlive the downloader.
 */
#include "features/opener/application/selection_zip_downloader.h"

#include "core/common/clock.h"
#include "core/common/reserved_file.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/opener/domain/selection_archive_names.h"
#include "platform_adapter/platform_paths.h"
#include "shared_models/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <utility>

namespace korvane {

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
    // Checked before anything touches the disk, so an empty selection creates neither the folder
    // nor a placeholder.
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
    // Must come after mkpath(): the canonical path of a folder that does not exist is an empty
    // string.
    const QString folder = QFileInfo(wanted).canonicalFilePath();
    ReservedFile files = reserveFreeFile(
        folder, [&name](int counter) { return SelectionArchiveNames::fileName(name, counter); }, kMaxCounter);
    // The lambda captures this pointer and copies of its values rather than the downloader, so
    // filling the file relies only on the datasource staying alive.
    FilesRemoteDatasource* remote = &m_remote;
    // Bound to locals: temporaries inside a co_await expression may be freed too early.
    std::function<QCoro::Task<>(QFile*)> fill
        = [remote, driveId, name, ids](QFile* part) { return remote->downloadSelectionZip(driveId, name, ids, part); };
    const QString what = QStringLiteral("archive");
    const QString saved = co_await fillReservedFile(std::move(files), std::move(fill), what);
    co_return saved;
}

} // namespace korvane
