#pragma once

#include "features/upload/application/folder_upload_result.h"
#include "features/upload/application/upload_request.h"

#include <QCoroTask>
#include <QString>
#include <functional>

namespace korvane {

class FilesRepository;
class UploadQueueCubit;

// Uploads a local folder: recreates it and every sub-folder on the service, one after
// another and parents first, then queues every file of the tree at once, each under its
// remote folder (without conflict mode or name). It sends no file itself and does not
// wait for the uploads. Links are neither folders nor files here: they are skipped
// without a word.
class FolderUploadService {
public:
    // Creates a folder and gives its id; fails when it cannot.
    using CreateFolder = std::function<QCoro::Task<QString>(QString driveId, QString parentId, QString name)>;

    FolderUploadService(CreateFolder createFolder, EnqueueUploads enqueueFiles);

    // The operations of the file browser: folders made by the files repository, files
    // queued in the upload queue. Both must outlive the operations.
    static CreateFolder createFolderWith(FilesRepository& files);
    static EnqueueUploads enqueueWith(UploadQueueCubit& queue);

    // Never fails: every problem ends up in failedPaths. The tree is listed on a worker
    // thread.
    QCoro::Task<FolderUploadResult> upload(QString driveId, QString parentId, QString localDirectory);

private:
    CreateFolder m_createFolder;
    EnqueueUploads m_enqueueFiles;
};

} // namespace korvane
