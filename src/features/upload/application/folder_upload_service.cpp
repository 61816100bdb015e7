/*
 * Recreates a local folder tree remotely, then hands its files to the queue. The top folder comes
 * first, since nothing below it has a place to go without it. The tree is then listed on a worker
 * thread, its folders are created parents before children, and the files go out in a single call.
 * A map from normalised local path to remote id ties these steps together: each entry finds its
 * remote parent by looking up its own parent path. Below the top, a folder that cannot be created
 * or a file that is refused is recorded and the rest goes on.
 */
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
#include <vector>

namespace korvane {

namespace {

struct FolderTreeEntry {
    QString path; // normal form
    bool isFolder = false;
};

// Keys and lookups in remoteFolderOf must share this form, or a parent would not be found:
// "/a/./b/" and "/a/b" both give "/a/b".
QString normalFormOf(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Gives the key a parent folder is stored under: "/a/b/c.txt" gives "/a/b".
QString parentNormalFormOf(const QString& normalPath)
{
    return QDir::cleanPath(QFileInfo(normalPath).absolutePath());
}

// "/a/b" counts 2 and "/a/b/c" counts 3, so a child is always deeper than its parent.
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
        // isDir() and isFile() follow links, so a link reaching them would pass for its target.
        if (info.isSymLink())
            continue;
        if (info.isDir())
            entries.append(FolderTreeEntry { normalFormOf(info.filePath()), true });
        else if (info.isFile())
            entries.append(FolderTreeEntry { normalFormOf(info.filePath()), false });
    }
    return entries;
}

// The strings are taken by value so that they live in the coroutine frame across the wait. The
// repository is a bare pointer and must stay valid until the task ends.
QCoro::Task<QString> createFolderForUpload(FilesRepository* files, QString driveId, QString parentId, QString name)
{
    const DriveItem folder = co_await files->createFolder(driveId, name, parentId);
    co_return folder.id;
}

} // namespace

FolderUploadService::CreateFolder FolderUploadService::createFolderWith(FilesRepository& files)
{
    FilesRepository* repository = &files;
    // A plain lambda that returns another function's task, not a coroutine itself: the running
    // task then never reads a capture from a closure that may be gone.
    return [repository](QString driveId, QString parentId, QString name) {
        return createFolderForUpload(repository, std::move(driveId), std::move(parentId), std::move(name));
    };
}

EnqueueUploads FolderUploadService::enqueueWith(UploadQueueCubit& queue)
{
    UploadQueueCubit* target = &queue;
    return [target](std::vector<UploadRequest> files) { return target->enqueueAll(std::move(files)); };
}

FolderUploadService::FolderUploadService(CreateFolder createFolder, EnqueueUploads enqueueFiles)
    : m_createFolder(std::move(createFolder))
    , m_enqueueFiles(std::move(enqueueFiles))
{
}

QCoro::Task<FolderUploadResult> FolderUploadService::upload(QString driveId, QString parentId, QString localDirectory)
{
    // Copies: the coroutine must not need this object after its first suspension.
    const CreateFolder createFolder = m_createFolder;
    const EnqueueUploads enqueueFiles = m_enqueueFiles;
    FolderUploadResult result;

    const QString root = normalFormOf(localDirectory);
    if (!QFileInfo(root).isDir()) {
        result.failedPaths.append(localDirectory);
        co_return result;
    }
    QHash<QString, QString> remoteFolderOf;
    bool topCreated = false;
    try {
        // The normal form has no trailing slash, so "/home/Photos/" still yields "Photos" and not
        // an empty name.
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

    // Walking a large tree can be slow, so it runs on a pool thread while this coroutine waits.
    QFuture<QList<FolderTreeEntry>> listing = QtConcurrent::run(listFolderTree, root);
    const QList<FolderTreeEntry> entries = co_await listing;

    QList<FolderTreeEntry> folders;
    for (const FolderTreeEntry& entry : entries) {
        if (entry.isFolder)
            folders.append(entry);
    }
    // A folder handled before its parent would find no remote id and be passed over, hence
    // shallowest first.
    std::stable_sort(folders.begin(), folders.end(),
        [](const FolderTreeEntry& a, const FolderTreeEntry& b) { return depthOf(a.path) < depthOf(b.path); });
    for (const FolderTreeEntry& folder : std::as_const(folders)) {
        // A failed folder never enters the map: if /r/a is refused, /r/a/b is passed over, and
        // /r/a/b/c in turn.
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

    // In one go: a folder of thousands of files is one write to the queue, not one each.
    std::vector<UploadRequest> files;
    for (const FolderTreeEntry& file : entries) {
        if (file.isFolder)
            continue;
        const auto parent = remoteFolderOf.constFind(parentNormalFormOf(file.path));
        if (parent == remoteFolderOf.cend()) {
            result.failedPaths.append(file.path);
            continue;
        }
        // The conflict mode and the name are not given here and keep their defaults.
        files.push_back(UploadRequest { driveId, file.path, parent.value() });
    }
    if (files.empty())
        co_return result;
    std::vector<std::exception_ptr> errors;
    try {
        QCoro::Task<std::vector<std::exception_ptr>> queueing = enqueueFiles(files);
        errors = co_await std::move(queueing);
    } catch (...) {
        // If the call itself throws, each file gets the same error; the folders already created
        // stay counted.
        errors.assign(files.size(), std::current_exception());
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Matched by position: a null entry, or none because the list is shorter, counts the file
        // as queued.
        const std::exception_ptr error = i < errors.size() ? errors[i] : nullptr;
        if (!error) {
            ++result.filesQueued;
            continue;
        }
        qCWarning(lcUpload) << "Mise en file de" << files[i].localPath
                            << "impossible :" << upload_errors::describe(error);
        result.failedPaths.append(files[i].localPath);
    }
    co_return result;
}

} // namespace korvane
