#pragma once

#include "features/files/application/files_browser_event.h"
#include "features/files/application/files_browser_state.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace korvane {

class DeletionBroadcaster;
class FilesBrowserBloc;
class FilesRepository;
class Failure;
class LocalDriveRepository;

// The browser's item actions: create, rename, move, duplicate, copy and delete, one
// item or a selection. Each follows the optimistic sequence of OptimisticAction on the
// listing of the FilesBrowserBloc it belongs to, and reports through that holder's
// signals. Handlers may overlap, and with navigations too: a failure takes its effect
// back on whatever listing is current then.
class FilesItemActions {
public:
    FilesItemActions(
        FilesBrowserBloc& browser, FilesRepository& files, LocalDriveRepository& local, DeletionBroadcaster& deletions);

    QCoro::Task<> onCreateFolder(CreateFolderRequested event);
    QCoro::Task<> onCreateDocument(CreateDocumentRequested event);
    QCoro::Task<> onRename(RenameRequested event);
    QCoro::Task<> onMove(MoveRequested event);
    QCoro::Task<> onDuplicate(DuplicateRequested event);
    QCoro::Task<> onCopyTo(CopyToRequested event);
    QCoro::Task<> onDelete(DeleteRequested event);
    QCoro::Task<> onDeleteMany(DeleteManyRequested event);
    QCoro::Task<> onMoveMany(MoveManyRequested event);
    QCoro::Task<> onCopyMany(CopyManyRequested event);

private:
    // The listing shows the action as running; a failure clears that and reports.
    struct PendingEffect {
        FilesItemActions* actions;
        std::optional<FilesBrowserLoaded> show();
        void takeBack(const Failure& failure);
    };
    // Items leave the listing at once; a failure puts them back and reports. In place: a
    // single item goes back where it was, and nothing happens when the listing lacks it.
    struct HidingEffect {
        FilesItemActions* actions;
        // The items to hide; show() keeps those the listing holds, in its order.
        QList<DriveItem> hidden;
        bool inPlace = false;
        // The folder they were hidden from: they go back only while it is still shown.
        QString folderId;
        std::optional<qsizetype> position = std::nullopt;
        std::optional<FilesBrowserLoaded> show();
        void takeBack(const Failure& failure);
    };

    // Clears the pending flag of the state current now and reports the failure.
    void failAction(const Failure& failure);
    // Clears the pending flag of the state current now, when it is set.
    void settlePending();
    // Puts items back into the listing current now, after the ones it shows; items the
    // listing already holds again are not doubled.
    void restoreItems(
        const QList<DriveItem>& items, const QString& folderId, std::optional<qsizetype> position = std::nullopt);

    FilesBrowserBloc& m_browser;
    FilesRepository& m_files;
    LocalDriveRepository& m_local;
    DeletionBroadcaster& m_deletions;
};

} // namespace korvane
