#pragma once

#include "core/common/lifetime_guard.h"
#include "features/upload/application/conflict_aware_enqueue.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace korvane {

class ActiveDriveCubit;
class FilesBrowserBloc;
class FilesRepository;
class UploadQueueCubit;
struct DriveItem;

// How the browser page feeds the upload queue: files picked with Ctrl+U, a folder
// picked with "Importer un dossier", and files and folders dropped on the page or on a
// folder row. Picked and dropped files whose name already exists in the open folder
// are asked about one by one before anything is queued.
class FilesBrowserUploads : public QObject {
    Q_OBJECT
public:
    // A picker calls back with the chosen paths, nothing when cancelled.
    using PickFiles = std::function<void(QWidget* parent, std::function<void(QStringList)> chosen)>;
    using PickFolder = std::function<void(QWidget* parent, std::function<void(QString)> chosen)>;
    // The folder row under a global position, if any.
    using FolderAt = std::function<std::optional<DriveItem>(const QPoint& globalPosition)>;

    struct Dependencies {
        FilesBrowserBloc& browser;
        ActiveDriveCubit& activeDrive;
        UploadQueueCubit& queue;
        // Without it a dropped or picked folder cannot be recreated and is refused.
        FilesRepository* files = nullptr;
    };

    FilesBrowserUploads(Dependencies deps, QWidget* page, FolderAt folderAt);

    // The system pickers unless replaced.
    void setPickers(PickFiles pickFiles, PickFolder pickFolder);

    void uploadFiles();
    void uploadFolder();
    // Local paths of a drop; files are named after their local path, folders go to the
    // folder upload.
    void enqueueDropped(const QStringList& paths, std::optional<QPoint> globalPosition);

Q_SIGNALS:
    // Once a batch of files has gone through its questions and into the queue.
    void filesHandled(const korvane::ConflictAwareEnqueueResult& result);
    // Once a folder upload has queued its files.
    void folderHandled();

private:
    struct Target {
        QString driveId;
        QString parentId;
        QSet<QString> existingNames;
    };
    std::optional<Target> currentTarget() const;
    void enqueuePicked(const QStringList& paths);
    void startFiles(const Target& target, const QList<UploadCandidate>& candidates);
    void startFolder(const Target& target, const QString& localFolder);

    Dependencies m_deps;
    QPointer<QWidget> m_page;
    FolderAt m_folderAt;
    PickFiles m_pickFiles;
    PickFolder m_pickFolder;
    // Pickers and uploads answer after a wait, when this object may have gone.
    LifetimeGuard m_guard;
};

} // namespace korvane
