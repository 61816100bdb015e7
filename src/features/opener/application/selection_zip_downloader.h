#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace korvane {

class Clock;
class FilesRemoteDatasource;
class PlatformPaths;

// Saves a selection of items as one ZIP archive in "korvane/archives" of the documents
// folder. The archive is streamed into "<name>.zip.part" beside a placeholder that
// reserves "<name>.zip" (or "<name> (n).zip"), created exclusively: an earlier archive,
// or one another download is writing, is never overwritten. A failed download leaves
// neither file behind.
class SelectionZipDownloader {
public:
    static inline const QString kEmptySelection = QStringLiteral("Selection vide.");
    static constexpr int kMaxCounter = 9999;

    SelectionZipDownloader(FilesRemoteDatasource& remote, const PlatformPaths& paths, const Clock& clock);

    // "korvane/archives" inside the documents folder.
    QString archivesFolder() const;

    // The full path of the saved archive. An empty list fails with a ValidationFailure;
    // failures of the service and of the disk reach the caller.
    QCoro::Task<QString> download(QString driveId, QList<DriveItem> items);

private:
    FilesRemoteDatasource& m_remote;
    const PlatformPaths& m_paths;
    const Clock& m_clock;
};

} // namespace korvane
