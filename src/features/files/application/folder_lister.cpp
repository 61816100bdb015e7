/*
 * Collects the sub-folders of a folder, or of a drive's root, by walking the repository's pages
 * and keeping only folders. Both coroutines hold the repository in a local reference across their
 * waits, so it must outlive them, while the FolderLister itself need not.
 */
#include "features/files/application/folder_lister.h"

#include "shared_models/files_repository.h"

namespace korvane {

FolderLister::FolderLister(FilesRepository& files)
    : m_files(files)
{
}

QCoro::Task<QList<DriveItem>> FolderLister::rootFolders(QString driveId)
{
    FilesRepository& files = m_files;
    const DriveItem root = co_await files.getRoot(driveId);
    FolderLister lister(files);
    QList<DriveItem> folders = co_await lister.childFolders(driveId, root.id);
    co_return folders;
}

QCoro::Task<QList<DriveItem>> FolderLister::childFolders(QString driveId, QString folderId)
{
    FilesRepository& files = m_files;
    QList<DriveItem> folders;
    // Pages count from 1: 250 children take three requests. At most 100 pages of 100 are asked
    // for, and the result is then returned as it stands.
    for (int page = 1; page <= kMaxPages; ++page) {
        const ChildrenResult result = co_await files.listChildren(driveId, folderId, kPageSize, page);
        for (const DriveItem& item : result.items) {
            if (item.isFolder())
                folders.append(item);
        }
        // An empty page ends the walk even when hasMore is set.
        if (!result.hasMore || result.items.isEmpty())
            break;
    }
    co_return folders;
}

} // namespace korvane
