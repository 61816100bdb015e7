#include "features/upload/application/folder_upload_service.h"

#include "features/upload/application/upload_error_text.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "features/upload/data/upload_log.h"
#include "shared_models/drive_item.h"
#include "shared_models/files_repository.h"

#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>

namespace korvane {

namespace {

struct FolderTreeEntry {
    QString path; // normal form
    bool isFolder = false;
};

QString normalFormOf(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString parentNormalFormOf(const QString& normalPath)
{
    return QDir::cleanPath(QFileInfo(normalPath).absolutePath());
}

qsizetype depthOf(const QString& normalPath)
{
    return normalPath.split(QLatin1Char('/'), Qt::SkipEmptyParts).size();
}

// Every folder and regular file below root, links and special files left out.
QList<FolderTreeEntry> listFolderTree(const QString& root)
{
    QList<FolderTreeEntry> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        if (info.isDir())
            entries.append(FolderTreeEntry { normalFormOf(info.filePath()), true });
        else if (info.isFile())
            entries.append(FolderTreeEntry { normalFormOf(info.filePath()), false });
    }
    return entries;
}

QCoro::Task<QString> createFolderForUpload(FilesRepository* files, QString driveId, QString parentId, QString name)
{
    const DriveItem folder = co_await files->createFolder(driveId, name, parentId);
    co_return folder.id;
}

} // namespace

FolderUploadService::CreateFolder FolderUploadService::createFolderWith(FilesRepository& files)
{
    FilesRepository* repository = &files;
    return [repository](QString driveId, QString parentId, QString name) {
        return createFolderForUpload(repository, std::move(driveId), std::move(parentId), std::move(name));
    };
}

FolderUploadService::EnqueueFile FolderUploadService::enqueueWith(UploadQueueCubit& queue)
{
    UploadQueueCubit* target = &queue;
    return [target](QString driveId, QString parentId, QString filePath) {
        return target->enqueue(std::move(driveId), std::move(filePath), std::move(parentId));
    };
}

FolderUploadService::FolderUploadService(CreateFolder createFolder, EnqueueFile enqueueFile)
    : m_createFolder(std::move(createFolder))
    , m_enqueueFile(std::move(enqueueFile))
{
}

QCoro::Task<FolderUploadResult> FolderUploadService::upload(QString driveId, QString parentId, QString localDirectory)
{
    // Copies: the coroutine must not need this object after its first suspension.
    const CreateFolder createFolder = m_createFolder;
    const EnqueueFile enqueueFile = m_enqueueFile;
    FolderUploadResult result;

    const QString root = normalFormOf(localDirectory);
    if (!QFileInfo(root).isDir()) {
        result.failedPaths.append(localDirectory);
        co_return result;
    }
    QHash<QString, QString> remoteFolderOf;
    bool topCreated = false;
    try {
        const QString topName = QFileInfo(root).fileName();
        const QString topId = co_await createFolder(driveId, parentId, topName);
        remoteFolderOf.insert(root, topId);
        topCreated = true;
    } catch (...) {
        qCWarning(lcUpload) << "Creation du dossier" << localDirectory
                            << "impossible :" << upload_errors::describe(std::current_exception());
    }
    if (!topCreated) {
        result.failedPaths.append(localDirectory);
        co_return result;
    }
    result.foldersCreated = 1;

    QFuture<QList<FolderTreeEntry>> listing = QtConcurrent::run(listFolderTree, root);
    const QList<FolderTreeEntry> entries = co_await listing;

    QList<FolderTreeEntry> folders;
    for (const FolderTreeEntry& entry : entries) {
        if (entry.isFolder)
            folders.append(entry);
    }
    std::stable_sort(folders.begin(), folders.end(),
        [](const FolderTreeEntry& a, const FolderTreeEntry& b) { return depthOf(a.path) < depthOf(b.path); });
    for (const FolderTreeEntry& folder : std::as_const(folders)) {
        const auto parent = remoteFolderOf.constFind(parentNormalFormOf(folder.path));
        if (parent == remoteFolderOf.cend())
            continue; // below a folder that could not be created: its files say so
        const QString remoteParent = parent.value();
        bool created = false;
        try {
            const QString folderName = QFileInfo(folder.path).fileName();
            const QString id = co_await createFolder(driveId, remoteParent, folderName);
            remoteFolderOf.insert(folder.path, id);
            created = true;
        } catch (...) {
            qCWarning(lcUpload) << "Creation du dossier" << folder.path
                                << "impossible :" << upload_errors::describe(std::current_exception());
        }
        if (created)
            ++result.foldersCreated;
        else
            result.failedPaths.append(folder.path);
    }

    for (const FolderTreeEntry& file : entries) {
        if (file.isFolder)
            continue;
        const auto parent = remoteFolderOf.constFind(parentNormalFormOf(file.path));
        if (parent == remoteFolderOf.cend()) {
            result.failedPaths.append(file.path);
            continue;
        }
        const QString remoteParent = parent.value();
        bool queued = false;
        try {
            co_await enqueueFile(driveId, remoteParent, file.path);
            queued = true;
        } catch (...) {
            qCWarning(lcUpload) << "Mise en file de" << file.path
                                << "impossible :" << upload_errors::describe(std::current_exception());
        }
        if (queued)
            ++result.filesQueued;
        else
            result.failedPaths.append(file.path);
    }
    co_return result;
}

} // namespace korvane
