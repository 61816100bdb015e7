#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace korvane {

class FilesRepository;

// The folders a destination picker offers: those among a folder's children, read page
// by page so a folder with many files still shows every sub-folder.
class FolderLister {
public:
    static constexpr int kPageSize = 100;
    // A bound against a service that never stops saying there is more.
    static constexpr int kMaxPages = 100;

    explicit FolderLister(FilesRepository& files);

    // The folders at the root of the drive, in the service's order. Fails as the
    // repository does.
    QCoro::Task<QList<DriveItem>> rootFolders(QString driveId);
    QCoro::Task<QList<DriveItem>> childFolders(QString driveId, QString folderId);

private:
    FilesRepository& m_files;
};

} // namespace korvane
