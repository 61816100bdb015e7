#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/files/application/files_browser_event.h"
#include "features/files/application/files_browser_state.h"
#include "features/files/application/undoable_action.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvane {

class DeletionBroadcaster;
class FilesRepository;
class LiveQueryBase;
class LocalDriveRepository;
class NavigationHistoryCubit;
template <typename T> class LiveQuery;

// The file browser's state holder. A folder opens local-first: its cached children are
// shown at once, the service's listing is pulled into the local database in the
// background, and the listing then follows the database.
//
// Each event's handler starts as it arrives and handlers may overlap. Navigations
// (root, folder, crumb, back, forward) are numbered: only the newest one the user asked
// for may publish, so a slow answer for an earlier folder or an earlier drive never
// replaces a later one. A folder opened while a root is still loading waits for that
// root instead of being dropped.
//
// The four notification signals are one-way streams without replay: a listener sees
// only what is published after it connected, and nothing is published once closed.
class FilesBrowserBloc : public StateHolder<FilesBrowserState> {
    Q_OBJECT
public:
    // How many children one background page asks the service for.
    static constexpr int kRefreshPageSize = 200;
    // How many ids one batch delete request carries.
    static constexpr int kDeleteChunkSize = 100;
    // Appended to the name of a duplicate, before the extension.
    static inline const QString kCopySuffix = QStringLiteral(" (copie)");

    // "budget.xlsx" gives "budget (copie).xlsx"; a folder, a name without an extension
    // or with a leading dot only gets the suffix at the end.
    static QString duplicateName(const DriveItem& item);

    FilesBrowserBloc(FilesRepository& files, LocalDriveRepository& local, NavigationHistoryCubit& history,
        DeletionBroadcaster& deletions, QObject* parent = nullptr);
    ~FilesBrowserBloc() override;

    void add(const FilesBrowserEvent& event);
    // The drive of the newest OpenRoot, loaded or not; empty before the first.
    const QString& requestedDriveId() const { return m_requestedDriveId; }

    // Stops following the open folder; later results of running handlers are dropped.
    void close() override;

Q_SIGNALS:
    void undoableDeletions(const QList<korvane::DriveItem>& items);
    void undoableActions(const korvane::UndoableAction& action);
    void actionErrors(const korvane::Failure& failure);
    void documentCreated(const korvane::DriveItem& item);

private:
    struct ResolvedRoot {
        std::optional<DriveItem> root;
        // Why the service could not give the root, when it could not.
        std::optional<Failure> failure;
    };

    void start(QCoro::Task<> handler, const char* what);
    quint64 beginNavigation() { return ++m_navigation; }
    bool isCurrent(quint64 ticket) const { return !isClosed() && ticket == m_navigation; }

    QCoro::Task<> onOpenRoot(OpenRoot event);
    QCoro::Task<> onOpenFolder(OpenFolder event);
    QCoro::Task<> onNavigateToBreadcrumb(NavigateToBreadcrumb event);
    QCoro::Task<> onRefreshCurrent();
    QCoro::Task<> onHistoryStep(bool forward);
    void onNavigateUp();
    void onFolderItemsUpdated(const QList<DriveItem>& items);
    QCoro::Task<> onCreateFolder(CreateFolderRequested event);
    QCoro::Task<> onCreateDocument(CreateDocumentRequested event);
    // Publishes the open folder with actionPending set; the snapshot the action works on.
    std::optional<FilesBrowserLoaded> beginAction();

    QCoro::Task<> onRename(RenameRequested event);
    QCoro::Task<> onMove(MoveRequested event);
    QCoro::Task<> onDuplicate(DuplicateRequested event);
    QCoro::Task<> onCopyTo(CopyToRequested event);
    QCoro::Task<> onDelete(DeleteRequested event);
    QCoro::Task<> onDeleteMany(DeleteManyRequested event);
    QCoro::Task<> onMoveMany(MoveManyRequested event);
    QCoro::Task<> onCopyMany(CopyManyRequested event);
    // Clears the pending flag of the state current now and reports the failure.
    void failAction(const Failure& failure);
    // Puts items back into the listing current now, after the ones it shows; items the
    // listing already holds again are not doubled.
    void restoreItems(const QList<DriveItem>& items, std::optional<qsizetype> position = std::nullopt);
    bool publishPending(const FilesBrowserLoaded& snapshot);

    QCoro::Task<ResolvedRoot> resolveRoot(QString driveId);
    QCoro::Task<std::optional<DriveItem>> resolveItem(QString driveId, QString itemId);
    QCoro::Task<QList<Breadcrumb>> trailTo(QString driveId, DriveItem folder, QList<Breadcrumb> known);
    void follow(const QString& driveId, const QString& folderId);
    void refreshInBackground(const QString& driveId, const QString& folderId);
    void runQueuedFolder(const QString& loadedDriveId);

    FilesRepository& m_files;
    LocalDriveRepository& m_local;
    NavigationHistoryCubit& m_history;
    DeletionBroadcaster& m_deletions;
    std::unique_ptr<LiveQuery<QList<DriveItem>>> m_watch;
    QString m_requestedDriveId;
    std::optional<DriveItem> m_queuedFolder;
    quint64 m_navigation = 0;
    LifetimeGuard m_guard;
};

} // namespace korvane
